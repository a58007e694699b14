#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/screen_mirror.h"

namespace zev::console {

namespace {

struct State {
  bool terminal = false;
  bool broken = false;     // standard output went away; keep running quietly
  int columns = kColumns;  // the terminal's size
  int rows = kRows;
  // After ClearScreen rows are the screen's own; before it (a command-line
  // run) `row` is the row that the last fixed-row text asked for, 0 after a
  // line end, and such a text goes on the line below the cursor.
  bool screen = false;
  int column = 1;  // 81 means a wrap is pending
  int row = 0;     // 0 until the first MoveCursor
  bool line_has_text = false;
  // A line end on the terminal's bottom row waits until something is written
  // below it, so that a screen of exactly 24 rows keeps its top row.
  bool line_end_deferred = false;
  int text_colour = 15;
  int back_colour = 0;
  bool pen_sent = false;
  int sent_text = -1;
  int sent_back = -1;
  std::string out;
};

State state;

// What reached the terminal, for the redraw after a stop. Fed by Flush with
// the stop and continue signals blocked, so that their handlers never see it
// half updated.
ScreenMirror mirror;
char redraw_buffer[ScreenMirror::kRedrawCapacity];

// Writes all of `bytes` to standard output; false when it went away.
bool WriteBytes(const char* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t put = ::write(STDOUT_FILENO, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// PC colour number (0-7) to ANSI colour number.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Unicode code points of code page 437, 128-255.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

void AppendNumber(std::string& s, int n) { s += std::to_string(n); }

// Sends the colours in force if the terminal does not have them yet.
void SendPen() {
  if (!state.terminal) return;
  if (state.pen_sent && state.sent_text == state.text_colour &&
      state.sent_back == state.back_colour)
    return;
  int fg = state.text_colour & 15;
  int bg = state.back_colour & 7;
  state.out += "\x1b[0;";
  AppendNumber(state.out, fg < 8 ? 30 + kAnsiOfPc[fg] : 90 + kAnsiOfPc[fg - 8]);
  state.out += ';';
  AppendNumber(state.out, 40 + kAnsiOfPc[bg]);
  state.out += 'm';
  state.pen_sent = true;
  state.sent_text = state.text_colour;
  state.sent_back = state.back_colour;
}

// Rows keep their numbers when they come from the screen itself or, in plain
// form, from the program's own line count.
bool RowsCounted() { return state.screen || !state.terminal; }

// Moves the tracked cursor over `cells` written cells.
void Advance(size_t cells) {
  if (cells == 0) return;
  state.line_has_text = true;
  size_t column = static_cast<size_t>(state.column) + cells;
  while (column > kColumns + 1) {
    column -= kColumns;
    if (RowsCounted() && state.row != 0 && state.row < state.rows) ++state.row;
  }
  state.column = static_cast<int>(column);
}

// A deferred line end is made good before anything is written below it.
void TakeDeferredLineEnd() {
  if (!state.line_end_deferred) return;
  state.line_end_deferred = false;
  state.out += "\r\n";
}

// Cells a run of bytes takes on the screen: UTF-8 continuation bytes of
// typed text take none.
size_t CellsOf(std::string_view bytes) {
  size_t cells = 0;
  for (const char c : bytes) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return cells;
}

void WriteAll(std::string_view bytes) {
  // The reader of our screen output may be gone (a closed pipe, for
  // instance); the file work goes on without a screen.
  if (!state.broken && !WriteBytes(bytes.data(), bytes.size())) state.broken = true;
}

void NewPlainLine() {
  if (state.line_has_text) {
    state.out += '\n';
    state.line_has_text = false;
  }
  state.column = 1;
}

// Signals whose handlers draw on the terminal: held back while output is on
// its way, so that they never cut an escape sequence in two.
sigset_t RedrawSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

}  // namespace

void Start() {
  state = State();
  state.terminal = ::isatty(STDOUT_FILENO) == 1;
  if (state.terminal) {
    struct winsize size = {};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      state.columns = size.ws_col;
      state.rows = size.ws_row;
    }
  }
  mirror.Reset(state.columns, state.rows);
}

void StartPlain() { state.terminal = false; }

bool IsTerminal() { return state.terminal; }

int TerminalColumns() { return state.columns; }

int TerminalRows() { return state.rows; }

void MoveCursor(int column, int row) {
  if (state.terminal) {
    state.line_end_deferred = false;
    if (state.screen) {
      state.out += "\x1b[";
      AppendNumber(state.out, row);
      state.out += ';';
      AppendNumber(state.out, column);
      state.out += 'H';
    } else {
      // No screen of our own: a text meant for another row goes on the line
      // below the cursor (or on the cursor's line, if nothing is on it yet)
      // and never over what the shell left above.
      if (row != state.row && state.line_has_text) state.out += "\r\n";
      state.out += "\x1b[";
      AppendNumber(state.out, column);
      state.out += 'G';
    }
    state.column = column;
  } else if (row != state.row) {
    NewPlainLine();
  }
  state.row = row;
  if (state.terminal) state.line_has_text = column != 1;
}

void SetTextColour(int colour) { state.text_colour = colour & 15; }

void SetBackColour(int colour) { state.back_colour = colour & 7; }

void ClearScreen() {
  if (state.terminal) {
    SendPen();
    state.out += "\x1b[2J\x1b[H";
    state.line_end_deferred = false;
  } else {
    NewPlainLine();
  }
  state.screen = true;
  state.column = 1;
  state.row = 1;
  state.line_has_text = false;
}

void WriteText(std::string_view bytes) {
  if (bytes.empty()) return;
  TakeDeferredLineEnd();
  SendPen();
  // Fast path: nothing to show in another form.
  bool plain = true;
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 32 || c == 127 || c == 0xC2) {
      plain = false;
      break;
    }
  }
  if (plain) {
    state.out.append(bytes);
    Advance(CellsOf(bytes));
    return;
  }
  size_t cells = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 32 || c == 127) {
      state.out += '^';
      state.out += c == 127 ? '?' : static_cast<char>(c + 64);
      cells += 2;
    } else if (c == 0xC2 && i + 1 < bytes.size() &&
               (static_cast<unsigned char>(bytes[i + 1]) & 0xE0) == 0x80) {
      // U+0080-U+009F in UTF-8: the controls that a terminal may take for
      // ESC and a letter (U+009B is CSI).
      state.out += "M-^";
      state.out += static_cast<char>((static_cast<unsigned char>(bytes[i + 1]) & 0x1F) + 64);
      cells += 4;
      ++i;
    } else {
      state.out += static_cast<char>(c);
      cells += (c & 0xC0) != 0x80;
    }
  }
  Advance(cells);
}

void WriteReportAtOnce(std::string_view text) {
  // The gathered texts go first; what follows is appended to an empty
  // buffer, within the room that a string has without allocating, or
  // written straight.
  Flush();
  if (state.column != 1) WriteLineEnd();
  TakeDeferredLineEnd();
  SendPen();
  Flush();
  WriteAll(text);
  Advance(CellsOf(text));
  WriteLineEnd();
  Flush();
}

void EraseLastCell() {
  SendPen();
  state.out += "\b \b";
  if (state.column > 1) --state.column;
}

void WriteGlyph(unsigned char cp437) {
  TakeDeferredLineEnd();
  SendPen();
  char32_t cp = cp437 < 128 ? cp437 : kCp437High[cp437 - 128];
  if (cp < 0x80) {
    state.out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    state.out += static_cast<char>(0xC0 | (cp >> 6));
    state.out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    state.out += static_cast<char>(0xE0 | (cp >> 12));
    state.out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    state.out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  Advance(1);
}

void WritePadding(size_t count) {
  if (!state.terminal || count == 0) return;
  TakeDeferredLineEnd();
  SendPen();
  state.out.append(count, ' ');
  Advance(count);
}

void WriteLineEnd() {
  if (state.terminal) {
    TakeDeferredLineEnd();
    if (state.screen && state.row >= state.rows) {
      // The bottom row: the cursor goes back to its start instead, and the
      // screen scrolls only if something is written below.
      state.out += '\r';
      state.line_end_deferred = true;
    } else {
      state.out += "\r\n";
    }
  } else {
    state.out += '\n';
  }
  state.column = 1;
  state.line_has_text = false;
  if (!RowsCounted()) {
    state.row = 0;
  } else if (state.row != 0 && state.row < state.rows) {
    ++state.row;
  }
}

void NoteLineEnd() {
  if (state.terminal) return;
  state.column = 1;
  state.line_has_text = false;
  if (state.row != 0 && state.row < state.rows) ++state.row;
}

void ClearStretch(int column, int row, size_t count) {
  if (!state.terminal) {
    // A cleared row shows a new text: in plain form it starts a new line.
    NewPlainLine();
    state.row = row;
    return;
  }
  MoveCursor(column, row);
  // Blanks that would wrap onto the next row of a narrow terminal are left
  // out.
  size_t room = state.columns >= column ? static_cast<size_t>(state.columns - column + 1) : 0;
  WritePadding(count < room ? count : room);
  if (state.screen) WriteLineEnd();
  MoveCursor(column, row);
}

void Beep() {
  if (state.terminal) state.out += '\a';
}

void Flush() {
  if (state.out.empty()) return;
  sigset_t hold = RedrawSignals(), before;
  ::sigprocmask(SIG_BLOCK, &hold, &before);
  if (!state.broken) {
    if (WriteBytes(state.out.data(), state.out.size())) {
      if (state.terminal) mirror.Feed(state.out.data(), state.out.size());
    } else {
      // The reader of our screen output is gone (a closed pipe, for
      // instance); the file work goes on without a screen.
      state.broken = true;
    }
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  state.out.clear();
}

void Finish() {
  if (state.terminal) {
    state.out += "\x1b[0m";
    if (state.column != 1 || state.line_end_deferred) state.out += "\r\n";
    state.line_end_deferred = false;
  } else if (state.line_has_text) {
    state.out += '\n';
  }
  state.column = 1;
  state.line_has_text = false;
  Flush();
}

int Column() { return state.column; }

void LeaveScreen() {
  if (!state.terminal || state.broken) return;
  static const char kReset[] = "\x1b[0m";
  static const char kResetAndLineEnd[] = "\x1b[0m\r\n";
  if (mirror.Column() != 1 || state.line_end_deferred) {
    WriteBytes(kResetAndLineEnd, sizeof kResetAndLineEnd - 1);
  } else {
    WriteBytes(kReset, sizeof kReset - 1);
  }
}

void Redraw() {
  if (!state.terminal || state.broken) return;
  size_t length = mirror.Redraw(redraw_buffer, sizeof redraw_buffer);
  WriteBytes(redraw_buffer, length);
}

}  // namespace zev::console
