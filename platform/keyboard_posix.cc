#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace zev::keyboard {

namespace {

// A typed line keeps at most this many bytes; the rest of it is dropped as
// the terminal's own editor would drop it.
constexpr size_t kLineCapacity = ShortString::kMaxLength;

// How long the bytes of one key's escape sequence may be apart. The terminal
// sends a sequence at once; an Esc typed by hand is followed by nothing.
constexpr int kSequenceGapMs = 100;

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

bool KeysFromTerminal() { return ::isatty(keys_fd) == 1 && console::IsTerminal(); }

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

// One key byte from the terminal; -1 at the end of the input or, with a
// `timeout_ms` of 0 or more, when nothing comes in that time.
int ReadKey(int timeout_ms) {
  for (;;) {
    if (timeout_ms >= 0) {
      struct pollfd p = {keys_fd, POLLIN, 0};
      int ready = ::poll(&p, 1, timeout_ms);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return -1;
    }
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
  // Alt with a key that sends an escape sequence of its own.
  if (b == 0x1B) TakeEscapeSequence(next);
  return true;
}

bool SkipEscapeSequence() {
  return TakeEscapeSequence([] { return ReadKey(kSequenceGapMs); });
}

// Bytes of the UTF-8 character that starts with `lead` (1 for a byte that
// does not start one).
size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// The byte count of the first `count` characters of `text`; a byte that is
// not part of a well-formed character counts as one.
size_t PrefixOfCharacters(std::string_view text, size_t count) {
  size_t at = 0;
  for (size_t n = 0; n < count && at < text.size(); ++n) {
    size_t length = SequenceLength(static_cast<unsigned char>(text[at]));
    size_t end = at + 1;
    while (end < text.size() && end < at + length &&
           (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      ++end;
    }
    at = end;
  }
  return at;
}

// A line cut at its byte capacity may end inside a character: that part is
// dropped.
void DropCutCharacter(std::string& line) {
  size_t start = line.size();
  for (size_t back = 0; back < 3 && start > 0; ++back) {
    unsigned char c = static_cast<unsigned char>(line[start - 1]);
    if ((c & 0xC0) != 0x80) break;
    --start;
  }
  if (start == 0) return;
  unsigned char lead = static_cast<unsigned char>(line[start - 1]);
  if (lead >= 0xC0 && SequenceLength(lead) > line.size() - (start - 1)) line.resize(start - 1);
}

// Removes the last typed character (all bytes of a UTF-8 sequence) and its
// echo.
void EraseLast(std::string& line) {
  while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
  if (line.empty()) return;
  line.pop_back();
  console::EraseLastCell();
}

// Reads one edited line from a terminal in key mode; false when the input
// ended.
bool ReadTerminalLine(std::string& line) {
  console::Flush();
  EnterKeyMode();
  bool ok = true;
  for (;;) {
    int c = ReadKey(-1);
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
      // A cursor or function key is one key, and ignored; Esc on its own
      // clears the line.
      if (!SkipEscapeSequence()) {
        while (!line.empty()) EraseLast(line);
      }
    } else if (c == 8 || c == 127) {
      EraseLast(line);
    } else if (c < 32) {
      continue;  // other control characters are ignored
    } else if (line.size() < kLineCapacity) {
      line += static_cast<char>(c);
      console::WriteText(std::string_view(line).substr(line.size() - 1));
    }
    console::Flush();
  }
  DropCutCharacter(line);
  if (ok) console::WriteLineEnd();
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
    if (line.size() == kLineCapacity) break;
  }
  SkipPlainLine();
  DropCutCharacter(line);
  // Answers piped into a run that draws on a terminal are shown where the
  // user would have typed them; plain output stays a record of the program's
  // own texts.
  if (console::IsTerminal()) {
    for (char c : line) {
      if (c != 127) console::WriteText(std::string_view(&c, 1));
    }
  }
  // The terminal would echo Enter as a line end; one that edits lines itself
  // has echoed it already.
  if (::isatty(keys_fd) == 1) {
    console::NoteLineEnd();
  } else {
    console::WriteLineEnd();
  }
  console::Flush();
  return true;
}

bool ReadLine(std::string& line) {
  line.clear();
  if (input_ended) return false;
  bool ok = KeysFromTerminal() ? ReadTerminalLine(line) : ReadPlainLine(line);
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
  line.resize(PrefixOfCharacters(line, max_length));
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
