#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace zev::keyboard {

namespace {

struct termios saved_mode;
volatile sig_atomic_t raw_active = 0;

// The typed line that ReadTypedChar hands out, with its CR and LF.
std::string typed;
size_t typed_next = 0;
bool input_ended = false;

// One byte from standard input; false at its end.
bool ReadByte(unsigned char* c) {
  for (;;) {
    ssize_t got = ::read(STDIN_FILENO, c, 1);
    if (got == 1) return true;
    if (got < 0 && errno == EINTR) continue;
    return false;
  }
}

bool EnterRawMode() {
  if (::tcgetattr(STDIN_FILENO, &saved_mode) != 0) return false;
  struct termios raw = saved_mode;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw_active = 1;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  return true;
}

// Removes the last typed character (all bytes of a UTF-8 sequence) and its
// echo.
void EraseLast(std::string& line) {
  while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
  if (line.empty()) return;
  line.pop_back();
  console::EraseLastCell();
}

// Reads one edited line from a terminal; false when the input ended.
bool ReadTerminalLine(std::string& line) {
  console::Flush();
  bool raw = EnterRawMode();
  bool ok = true;
  for (;;) {
    unsigned char c;
    if (!ReadByte(&c)) {
      ok = false;
      break;
    }
    if (c == '\r' || c == '\n') break;
    if (c == 4 && line.empty()) {  // Ctrl-D on an empty line
      ok = false;
      break;
    }
    if (c == 8 || c == 127) {
      EraseLast(line);
    } else if (c == 27) {
      while (!line.empty()) EraseLast(line);
    } else if (c < 32) {
      continue;  // other control characters are ignored
    } else if (line.size() < ShortString::kMaxLength) {
      line += static_cast<char>(c);
      console::WriteText(std::string_view(line).substr(line.size() - 1));
    }
    console::Flush();
  }
  if (ok) console::WriteLineEnd();
  console::Flush();
  if (raw) RestoreTerminal();
  return ok;
}

// Reads one line from standard input when it is not a terminal.
bool ReadPlainLine(std::string& line) {
  console::Flush();
  unsigned char c;
  bool any = false;
  while (ReadByte(&c)) {
    any = true;
    if (c == '\n') break;
    // Control characters are ignored as the terminal's line editor ignores
    // them: a piped answer can neither cut a file name short with a NUL nor
    // carry a CR into it.
    if (c >= 32) line += static_cast<char>(c);
  }
  if (!any) return false;
  // Answers piped into a run that draws on a terminal are shown where the
  // user would have typed them; plain output stays a record of the program's
  // own texts.
  if (console::IsTerminal()) {
    for (char c : line) {
      if (c != 127) console::WriteText(std::string_view(&c, 1));
    }
  }
  // The terminal would echo Enter as a line end.
  console::WriteLineEnd();
  console::Flush();
  return true;
}

bool ReadLine(std::string& line) {
  line.clear();
  if (input_ended) return false;
  bool ok = ::isatty(STDIN_FILENO) == 1 ? ReadTerminalLine(line) : ReadPlainLine(line);
  if (!ok) input_ended = true;
  return ok;
}

}  // namespace

std::optional<ShortString> ReadTextLine(size_t max_length) {
  std::string line;
  if (!ReadLine(line)) return std::nullopt;
  if (line.size() > max_length) line.resize(max_length);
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

void RestoreTerminal() {
  if (raw_active) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
    raw_active = 0;
  }
}

}  // namespace zev::keyboard
