#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "toolkit/shown_text.h"
#include "toolkit/utf8.h"

namespace zev::keyboard {

namespace {

// A typed line keeps at most this many bytes; the rest of it is dropped as
// the terminal's own editor would drop it.
constexpr size_t kLineCapacity = ShortString::kMaxLength;

// Ctrl-L: the screen drawn again.
constexpr int kRedrawKey = 12;

// The terminal mode: `saved_mode` is the mode the terminal had before key
// mode was entered. All three flags are read by signal handlers.
struct termios saved_mode;
volatile sig_atomic_t keys_wanted = 0;  // the run reads keys one by one
volatile sig_atomic_t keys_active = 0;  // the terminal is in key mode now

// Plain input (a pipe, a file, or a terminal that edits lines itself) is
// read in blocks.
char block[64 * 1024];
size_t block_next = 0;
size_t block_end = 0;

// The typed line that ReadTypedChar hands out, with its CR and LF.
std::string typed;
size_t typed_next = 0;
bool input_ended = false;

// Where keys come from: standard input, or the controlling terminal when
// standard input is the run's input file. Read by signal handlers.
volatile sig_atomic_t keys_fd = STDIN_FILENO;

// True when the terminal shows what is typed: not so in an editor's shell
// window, which shows the line itself and sends it whole.
bool TerminalEchoes() {
  if (keys_active) return (saved_mode.c_lflag & ECHO) != 0;
  struct termios mode;
  return ::tcgetattr(keys_fd, &mode) == 0 && (mode.c_lflag & ECHO) != 0 &&
         (mode.c_lflag & ICANON) != 0;
}

// Keys are read one by one when the keyboard is a terminal and the console
// draws on one, the box or plain lines; plain lines in a window that edits
// the line itself are left to it.
bool KeysFromTerminal() {
  if (::isatty(keys_fd) != 1) return false;
  if (console::IsTerminal()) return true;
  return console::PlainOnTerminal() && TerminalEchoes();
}

bool InForeground() { return ::tcgetpgrp(keys_fd) == ::getpgrp(); }

// Async-signal-safe. A process in the background leaves the mode alone: the
// terminal would stop it for trying.
void EnterKeyMode() {
  if (keys_active || !InForeground()) return;
  if (::tcgetattr(keys_fd, &saved_mode) != 0) return;
  struct termios keys = saved_mode;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  // TCSANOW: keys typed ahead stay for whoever reads next.
  if (::tcsetattr(keys_fd, TCSANOW, &keys) == 0) keys_active = 1;
}

// Async-signal-safe.
void LeaveKeyMode() {
  if (!keys_active) return;
  ::tcsetattr(keys_fd, TCSANOW, &saved_mode);
  keys_active = 0;
}

// A byte read too far (it was not part of the key before it), handed out
// first.
int pushed_back = -1;

// One key byte from the terminal; -1 at the end of the input or, with
// `now`, when no byte has arrived yet. The bytes a terminal sends for one
// key (an escape sequence, a UTF-8 character) arrive together, so the rest
// of a key is there already; a key typed by hand comes later. A wait for a
// key draws the screen again at once when the terminal is resized.
int ReadKey(bool now) {
  if (pushed_back >= 0) {
    const int c = pushed_back;
    pushed_back = -1;
    return c;
  }
  for (;;) {
    // The wait lets a resize in (SIGWINCH is held back otherwise), so that
    // the screen is drawn again at once.
    sigset_t waiting;
    ::sigprocmask(SIG_BLOCK, nullptr, &waiting);
    sigdelset(&waiting, SIGWINCH);
    fd_set keys;
    FD_ZERO(&keys);
    FD_SET(keys_fd, &keys);
    struct timespec no_time = {0, 0};
    int ready = ::pselect(keys_fd + 1, &keys, nullptr, nullptr, now ? &no_time : nullptr, &waiting);
    if (ready < 0 && errno == EINTR) {
      if (console::Resized()) console::TakeResize();
      continue;
    }
    if (ready <= 0) return -1;
    unsigned char c;
    ssize_t got = ::read(keys_fd, &c, 1);
    if (got == 1) return c;
    if (got < 0 && errno == EINTR) continue;
    return -1;
  }
}

// Called after an Esc: takes the rest of the key from `next` (a byte, or -1
// when none comes) if the Esc began a key's escape sequence (CSI "ESC [
// parameters final", SS3 "ESC O final", their parameterised forms, or Alt
// with a key) and returns true; false for an Esc followed by nothing. Keys
// read one by one and lines the terminal edited itself go by this one rule.
template <typename NextByte>
bool TakeEscapeSequence(NextByte next) {
  int b = next();
  if (b < 0) return false;
  if (b == '[' || b == 'O') {
    bool csi = b == '[';
    b = next();
    // The Linux console sends F1-F5 as "ESC [ [ letter".
    if (csi && b == '[') {
      next();
      return true;
    }
    // Parameter and intermediate bytes, up to the final byte.
    while (b >= 0x20 && b <= 0x3F) b = next();
    return true;
  }
  // Alt with a key that sends an escape sequence of its own, or with a
  // character of more than one byte.
  if (b == 0x1B) TakeEscapeSequence(next);
  for (size_t more = utf8::SequenceLength(static_cast<unsigned char>(b)); more > 1; --more) {
    if (next() < 0) break;
  }
  return true;
}

// Takes the rest of a key's escape sequence after its Esc; false for an Esc
// that came alone. In the plain form the terminal used to show such a key
// itself (as ^[[D, say), so it is shown so there.
bool SkipEscapeSequence() {
  std::string key = "\x1b";
  const bool sequence = TakeEscapeSequence([&key] {
    const int b = ReadKey(true);
    if (b >= 0) key += static_cast<char>(b);
    return b;
  });
  if (sequence) console::EchoDroppedKey(key);
  return sequence;
}

// A line cut at its byte capacity may end inside a character: that part is
// dropped. A line that was not cut keeps every byte, well-formed or not.
void DropCutCharacter(std::string& line) {
  for (size_t back = 1; back < utf8::kMaxCharBytes && back <= line.size(); ++back) {
    const char* start = line.data() + line.size() - back;
    if (utf8::IsCutSequence(start, line.data() + line.size())) {
      line.erase(line.size() - back);
      return;
    }
  }
}

// Removes the last character the user sees (a grapheme cluster) and its
// echo, all of its cells.
void EraseLast(std::string& line) {
  if (line.empty()) return;
  const size_t start = LastClusterStart(line);
  console::EchoErase(ShownWidth(std::string_view(line).substr(start)));
  line.resize(start);
}

// The rest of the UTF-8 character that `lead` starts, as far as it has
// arrived with it.
std::string TakeCharacter(unsigned char lead) {
  std::string bytes(1, static_cast<char>(lead));
  while (bytes.size() < utf8::kMaxCharBytes &&
         utf8::IsCutSequence(bytes.data(), bytes.data() + bytes.size())) {
    int next = ReadKey(true);
    if (next < 0) break;
    if ((next & 0xC0) != 0x80) {
      pushed_back = next;  // the next key
      break;
    }
    bytes += static_cast<char>(next);
  }
  return bytes;
}

// Reads one edited line from a terminal in key mode; false when the input
// ended.
bool ReadTerminalLine(std::string& line) {
  console::Flush();
  EnterKeyMode();
  bool ok = true;
  for (;;) {
    int c = ReadKey(false);
    if (c < 0) {
      ok = false;
      break;
    }
    if (c == '\r' || c == '\n') break;
    if (c == 4 && line.empty()) {  // Ctrl-D on an empty line
      ok = false;
      break;
    }
    if (c == 0x1B) {
      // A cursor or function key, or Alt with a key, comes as one burst and
      // is ignored; an Esc that came alone clears the line.
      if (!SkipEscapeSequence()) {
        while (!line.empty()) EraseLast(line);
      }
    } else if (c == 8 || c == 127) {
      EraseLast(line);
    } else if (c == kRedrawKey) {
      console::RedrawNow();
    } else if (c < 32) {
      continue;  // other control characters are ignored
    } else {
      // A byte that the bytes with it do not make a well-formed character
      // is a character of its own, and so is each byte after it.
      const std::string typed = TakeCharacter(static_cast<unsigned char>(c));
      for (size_t at = 0; at < typed.size();) {
        const size_t length = ShownCharBytes(std::string_view(typed).substr(at));
        const std::string_view character = std::string_view(typed).substr(at, length);
        at += length;
        if (line.size() + character.size() > kLineCapacity) continue;
        line += character;
        console::EchoKey(character);
      }
    }
    console::Flush();
  }
  if (ok) console::EchoLineEnd(false);
  console::Flush();
  return ok;
}

// Refills the block from standard input; false at its end.
bool FillBlock() {
  for (;;) {
    ssize_t got = ::read(keys_fd, block, sizeof block);
    if (got > 0) {
      block_next = 0;
      block_end = static_cast<size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

// The next byte of the plain line being read: -1 once its line end has
// been taken, or at the end of the input.
bool plain_line_open = false;
int NextPlainByte() {
  if (!plain_line_open) return -1;
  if (block_next == block_end && !FillBlock()) {
    plain_line_open = false;
    return -1;
  }
  const char c = block[block_next++];
  if (c == '\n') {
    plain_line_open = false;
    return -1;
  }
  return static_cast<unsigned char>(c);
}

// Lets the rest of the plain line stream by, its line end included.
void SkipPlainLine() {
  while (plain_line_open) {
    if (block_next == block_end && !FillBlock()) break;
    const char* start = block + block_next;
    size_t available = block_end - block_next;
    const void* newline = std::memchr(start, '\n', available);
    if (newline) {
      block_next += static_cast<size_t>(static_cast<const char*>(newline) - start) + 1;
      break;
    }
    block_next = block_end;
  }
  plain_line_open = false;
}

// Reads one line from standard input when keys are not read one by one.
// What the line holds beyond its capacity streams by without being kept.
bool ReadPlainLine(std::string& line) {
  console::Flush();
  if (block_next == block_end && !FillBlock()) return false;
  plain_line_open = true;
  bool cut = false;
  for (int c = NextPlainByte(); c >= 0; c = NextPlainByte()) {
    if (c == 0x1B) {
      // A cursor or function key typed into a line the terminal edits
      // arrives as its escape sequence: the whole key is dropped.
      TakeEscapeSequence(NextPlainByte);
      continue;
    }
    // Other control characters are ignored as the terminal's line editor
    // ignores them: a piped answer can neither cut a file name short with a
    // NUL nor carry a CR into it.
    if (c < 32) continue;
    line += static_cast<char>(c);
    if (line.size() == kLineCapacity) {
      cut = true;
      break;
    }
  }
  SkipPlainLine();
  if (cut) DropCutCharacter(line);
  // Answers piped into a run that draws on a terminal are shown where the
  // user would have typed them; plain output stays a record of the program's
  // own texts. The terminal has shown Enter itself if it edits lines.
  std::string shown;
  for (char c : line) {
    if (c != 127) shown += c;
  }
  console::Echo(shown);
  console::EchoLineEnd(::isatty(keys_fd) == 1);
  console::Flush();
  return true;
}

bool ReadLine(std::string& line) {
  line.clear();
  if (input_ended) return false;
  // The size of the terminal decides anew between the box and plain lines.
  console::AtPrompt();
  bool ok;
  if (KeysFromTerminal()) {
    ok = ReadTerminalLine(line);
  } else {
    // Plain lines on a terminal: it edits them itself.
    LeaveKeyMode();
    ok = ReadPlainLine(line);
  }
  if (!ok) input_ended = true;
  return ok;
}

}  // namespace

bool UseControllingTerminal() {
  if (keys_fd != STDIN_FILENO) return true;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  keys_fd = fd;
  block_next = block_end = 0;
  return true;
}

void HoldKeys() {
  if (!KeysFromTerminal()) return;
  keys_wanted = 1;
  EnterKeyMode();
}

std::optional<ShortString> ReadTextLine(size_t max_length) {
  std::string line;
  if (!ReadLine(line)) return std::nullopt;
  line.resize(ClusterPrefixBytes(line, max_length));
  return ShortString(line);
}

std::optional<char> ReadTypedChar() {
  if (typed_next >= typed.size()) {
    std::string line;
    if (!ReadLine(line)) return std::nullopt;
    typed = line + "\r\n";
    typed_next = 0;
  }
  return typed[typed_next++];
}

void DiscardTypedLine() {
  typed.clear();
  typed_next = 0;
}

void Restart() {
  typed.clear();
  typed_next = 0;
  input_ended = false;
  block_next = block_end = 0;
  pushed_back = -1;
  if (keys_fd != STDIN_FILENO) {
    ::close(keys_fd);
    keys_fd = STDIN_FILENO;
  }
}

void SuspendKeys() { LeaveKeyMode(); }

void ResumeKeys() {
  if (keys_wanted) EnterKeyMode();
}

void RestoreTerminal() {
  keys_wanted = 0;
  LeaveKeyMode();
}

void ReturnUnreadInput() {
  // A file on standard input is left positioned after what was used, as a
  // byte-by-byte reader would leave it; on a pipe this fails and changes
  // nothing.
  if (block_end > block_next && keys_fd == STDIN_FILENO) {
    ::lseek(STDIN_FILENO, -static_cast<off_t>(block_end - block_next), SEEK_CUR);
    block_next = block_end;
  }
}

}  // namespace zev::keyboard
