#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/held_screen.h"
#include "toolkit/shown_text.h"
#include "toolkit/utf8.h"

namespace zev::console {

namespace {

// The smallest terminal that shows the box (79 columns, 24 rows) without
// wrapping or scrolling it.
constexpr int kBoxColumns = 80;
constexpr int kBoxRows = 24;

// One form of the output and the cursor it keeps: the screen stream (escape
// sequences for an 80 x 25 screen, read by the held screen) or plain lines.
struct Writer {
  bool stream = false;
  bool colours = true;
  int columns = kColumns;  // where a line wraps
  int rows = kRows;
  // After ClearScreen rows are the screen's own; before it (a command-line
  // run) `row` is the row that the last fixed-row text asked for, 0 after a
  // line end, and such a text goes on the line below the cursor.
  bool screen = false;
  int column = 1;  // 81 means a wrap is pending
  int row = 0;     // 0 until the first MoveCursor
  bool line_has_text = false;
  // A line end on the bottom row waits until something is written below
  // it, so that the screen keeps its top row as long as it can.
  bool line_end_deferred = false;
  int text_colour = 15;
  int back_colour = 0;
  bool pen_sent = false;
  int sent_text = -1;
  int sent_back = -1;
  std::string out;
};

// The console's descriptor and what it is.
struct Device {
  int fd = STDOUT_FILENO;
  bool opened = false;    // fd is the terminal opened by name; closed at Start
  bool tty = false;       // fd is a terminal
  bool terminal = false;  // ... that takes cursor addressing: the stream is used
  bool colours = true;
  int columns = kColumns;
  int rows = kRows;
  bool plain = true;    // the plain form is shown (else the stream)
  bool broken = false;  // the descriptor went away; keep running quietly
  bool frame = false;   // between BeginFrame and EndFrame
  // The terminal does not show the held screen (after a resize, a run in
  // the background, a switch of form): the next flush draws all of it.
  bool stale = false;
  int shown_columns = 0;  // the size the terminal was last drawn for
  int shown_rows = 0;
  // Plain text of the line not yet ended, kept while the stream is shown,
  // for a switch to the plain form.
  std::string plain_line;
};

Writer screen;
Writer plain;
Device device;

// What the program drew, for the redraw after a stop, a resize or Ctrl-L.
// Fed by Flush with the stop and continue signals blocked, so that their
// handlers never see it half updated.
HeldScreen held;
char redraw_buffer[HeldScreen::kRedrawCapacity];

// The SIGWINCH handler's note. The signal is held back but while the
// program waits for a key and, for a moment, at each flush.
volatile sig_atomic_t resized = 0;

// Writes all of `bytes` to the console; false when it went away.
bool WriteBytes(const char* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t put = ::write(device.fd, bytes + done, count - done);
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

// The writers an operation goes to: the stream when the terminal takes it,
// plain lines unless they leave the frame out.
template <typename Operation>
void Each(Operation operation) {
  if (device.terminal) operation(screen);
  if (!(device.frame && device.tty)) operation(plain);
}

// Sends the colours in force if the terminal does not have them yet.
void SendPen(Writer& state) {
  if (!state.stream || !state.colours) return;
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
bool RowsCounted(const Writer& state) { return state.screen || !state.stream; }

// Moves the tracked cursor over `cells` written cells.
void Advance(Writer& state, size_t cells) {
  if (cells == 0) return;
  state.line_has_text = true;
  size_t column = static_cast<size_t>(state.column) + cells;
  while (column > kColumns + 1) {
    column -= kColumns;
    if (RowsCounted(state) && state.row != 0 && state.row < state.rows) ++state.row;
  }
  state.column = static_cast<int>(column);
}

// A deferred line end is made good before anything is written below it.
void TakeDeferredLineEnd(Writer& state) {
  if (!state.line_end_deferred) return;
  state.line_end_deferred = false;
  state.out += "\r\n";
}

// Cells a shown text takes on the screen.
size_t CellsOf(std::string_view shown) { return ShownWidth(shown); }

void WriteAll(std::string_view bytes) {
  // The reader of our screen output may be gone (a closed pipe, for
  // instance); the file work goes on without a screen.
  if (!device.broken && !WriteBytes(bytes.data(), bytes.size())) device.broken = true;
}

void NewPlainLine(Writer& state) {
  if (state.line_has_text) {
    state.out += '\n';
    state.line_has_text = false;
  }
  state.column = 1;
}

// The cursor at the start of the next line.
void NoteLineEnd(Writer& state) {
  state.column = 1;
  state.line_has_text = false;
  if (!RowsCounted(state)) {
    state.row = 0;
  } else if (state.row != 0 && state.row < state.rows) {
    ++state.row;
  }
}

void LineEnd(Writer& state) {
  if (state.stream) {
    TakeDeferredLineEnd(state);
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
  NoteLineEnd(state);
}

// A resize noted while SIGWINCH was held back: the handler runs now.
void TakeHeldBackResize() {
  sigset_t winch, before;
  sigemptyset(&winch);
  sigaddset(&winch, SIGWINCH);
  ::sigprocmask(SIG_UNBLOCK, &winch, &before);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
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

// Where the console's own descriptor goes, above the usual ones.
constexpr int kHighDescriptor = 10;

// Standard output carries the run's output file (KeepStandardOutputForData).
bool data_on_standard_output = false;

// The one place that chooses the console's descriptor: standard output; but
// for a dialogue, when standard output is redirected and the keyboard is a
// terminal, that terminal, the one the user is at; and standard error when
// standard output carries the run's output file, which it then carries
// alone.
void PickDescriptor(bool dialogue) {
  if (device.opened) ::close(device.fd);
  device.fd = STDOUT_FILENO;
  device.opened = false;
  if (data_on_standard_output) {
    device.fd = STDERR_FILENO;
    return;
  }
  if (!dialogue || ::isatty(STDOUT_FILENO) == 1 || ::isatty(STDIN_FILENO) != 1) return;
  int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  // Out of the way of the files the run opens next, so that the input is
  // still descriptor 3 (as `/dev/fd/3` names it).
  const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, kHighDescriptor);
  if (high >= 0) {
    ::close(fd);
    fd = high;
  }
  device.fd = fd;
  device.opened = true;
}

// False for a terminal that cannot move its cursor.
bool TakesCursorAddressing() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// Asks the terminal for its size.
void AskSize() {
  struct winsize size = {};
  int columns = device.columns, rows = device.rows;
  if (device.tty && ::ioctl(device.fd, TIOCGWINSZ, &size) == 0) {
    columns = size.ws_col;
    rows = size.ws_row;
    // A terminal that does not know its size (a serial console, a fresh
    // pseudo-terminal) is taken for the usual window.
    if (columns == 0 && rows == 0) {
      columns = kColumns;
      rows = kBoxRows;
    }
    if (columns <= 0) columns = kColumns;
    if (rows <= 0) rows = kBoxRows;
  }
  device.columns = columns;
  device.rows = rows;
}

bool TooSmallForBox() { return device.columns < kBoxColumns || device.rows < kBoxRows; }

// An 80 x 25 terminal shows the stream as it is; so does any terminal
// before ClearScreen, where everything is relative to the cursor's line.
bool HeldSize() { return device.columns == kColumns && device.rows == kRows; }
bool Direct() { return !screen.screen || HeldSize(); }

bool InForeground() { return !device.tty || ::tcgetpgrp(device.fd) == ::getpgrp(); }

// Async-signal-safe: the held screen drawn in full for the terminal's size.
void DrawHeld() {
  size_t length =
      held.Redraw(redraw_buffer, sizeof redraw_buffer, device.columns, device.rows, device.colours);
  if (!device.broken && !WriteBytes(redraw_buffer, length)) device.broken = true;
  held.MarkShown();
  device.shown_columns = device.columns;
  device.shown_rows = device.rows;
  device.stale = false;
}

// Plain output that waited while the stream was shown: only the line not
// yet ended is kept.
void KeepPlainLine() {
  size_t end = plain.out.rfind('\n');
  if (end == std::string::npos) {
    device.plain_line += plain.out;
  } else {
    device.plain_line = plain.out.substr(end + 1);
  }
  plain.out.clear();
}

void WriteNotice() {
  plain.out += "ZEV needs a terminal of at least 80 columns and 24 rows (this one has " +
               std::to_string(device.columns) + " x " + std::to_string(device.rows) +
               "); the prompts follow as lines.\n";
}

// A fresh screen on the descriptor for `dialogue`; the colours set stay.
void StartOn(bool dialogue) {
  const int text_colour = screen.text_colour, back_colour = screen.back_colour;
  screen = Writer();
  plain = Writer();
  screen.text_colour = plain.text_colour = text_colour;
  screen.back_colour = plain.back_colour = back_colour;
  device.frame = false;
  device.broken = false;
  device.stale = false;
  device.plain_line.clear();
  PickDescriptor(dialogue);
  device.tty = ::isatty(device.fd) == 1;
  device.terminal = device.tty && TakesCursorAddressing();
  const char* no_colour = std::getenv("NO_COLOR");
  device.colours = no_colour == nullptr || *no_colour == '\0';
  device.plain = !device.terminal;
  device.columns = kColumns;
  device.rows = kRows;
  AskSize();
  screen.stream = true;
  screen.colours = device.colours;
  screen.columns = device.columns;
  screen.rows = device.rows;
  held.Reset(device.columns);
}

}  // namespace

void Start() {
  screen = Writer();
  data_on_standard_output = false;
  StartOn(false);
}

void KeepStandardOutputForData() {
  if (data_on_standard_output) return;
  Flush();
  data_on_standard_output = true;
  StartOn(false);
}

void StartDialogue() { StartOn(true); }

void StartPlain() {
  device.terminal = false;
  device.plain = true;
}

bool IsTerminal() { return !device.plain; }

bool PlainOnTerminal() { return device.plain && device.tty; }

int Descriptor() { return device.fd; }

int TerminalColumns() { return device.columns; }

int TerminalRows() { return device.rows; }

namespace {

void Move(Writer& state, int column, int row) {
  if (state.stream) {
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
    NewPlainLine(state);
  }
  state.row = row;
  if (state.stream) state.line_has_text = column != 1;
}

}  // namespace

void MoveCursor(int column, int row) {
  Each([&](Writer& state) { Move(state, column, row); });
}

void SetTextColour(int colour) { screen.text_colour = plain.text_colour = colour & 15; }

void SetBackColour(int colour) { screen.back_colour = plain.back_colour = colour & 7; }

void ClearScreen() {
  if (device.terminal && TooSmallForBox()) {
    // The box would wrap into an unreadable screen: the dialogue goes on in
    // lines without it, and the notice stays in sight above the prompts.
    device.plain = true;
    WriteNotice();
  }
  Each([](Writer& state) {
    if (state.stream) {
      SendPen(state);
      state.out += "\x1b[2J\x1b[H";
      state.line_end_deferred = false;
      // The held screen is 80 x 25, whatever the terminal's size.
      state.columns = kColumns;
      state.rows = kRows;
    } else {
      NewPlainLine(state);
    }
    state.screen = true;
    state.column = 1;
    state.row = 1;
    state.line_has_text = false;
  });
  // A terminal drawn cell by cell gets the whole screen first.
  if (device.terminal && !device.plain && !HeldSize()) device.stale = true;
}

void WriteText(std::string_view bytes) {
  if (bytes.empty()) return;
  const std::string shown = ShownText(bytes);
  const size_t cells = CellsOf(shown);
  Each([&](Writer& state) {
    TakeDeferredLineEnd(state);
    SendPen(state);
    state.out += shown;
    Advance(state, cells);
  });
}

void Echo(std::string_view bytes) {
  if (bytes.empty() || !device.terminal) return;
  const std::string shown = ShownText(bytes);
  TakeDeferredLineEnd(screen);
  SendPen(screen);
  screen.out += shown;
  Advance(screen, CellsOf(shown));
}

// The plain form on a terminal whose keys the program reads one by one
// shows the keys as the terminal would have.
void EchoKey(std::string_view bytes) {
  Echo(bytes);
  if (!PlainOnTerminal() || bytes.empty()) return;
  const std::string shown = ShownText(bytes);
  plain.out += shown;
  Advance(plain, CellsOf(shown));
}

void EchoDroppedKey(std::string_view bytes) {
  if (!PlainOnTerminal()) return;
  const std::string shown = ShownText(bytes);
  plain.out += shown;
  Advance(plain, CellsOf(shown));
}

namespace {

// Takes back `cells` cells before the cursor of `state`. On the screen an
// answer that ran on past the end of a row is taken back over the rows by
// their positions: a Backspace never goes back to the row above, and from
// the last column it would go back one too far.
void Erase(Writer& state, size_t cells) {
  SendPen(state);
  if (state.stream && state.screen &&
      (state.column > kColumns || cells >= static_cast<size_t>(state.column)) && state.row > 0) {
    const int at = (state.row - 1) * kColumns + state.column - 1 - static_cast<int>(cells);
    const int to = at > 0 ? at : 0;
    Move(state, to % kColumns + 1, to / kColumns + 1);
    const int column = state.column, row = state.row;
    state.out.append(cells, ' ');
    Move(state, column, row);
    return;
  }
  state.out.append(cells, '\b');
  state.out.append(cells, ' ');
  state.out.append(cells, '\b');
  state.column =
      cells < static_cast<size_t>(state.column) ? state.column - static_cast<int>(cells) : 1;
}

}  // namespace

void EchoErase(size_t cells) {
  if (device.terminal) Erase(screen, cells);
  if (PlainOnTerminal()) Erase(plain, cells);
}

void EchoLineEnd(bool echoed) {
  if (device.terminal) LineEnd(screen);
  // Plain output ends the line itself unless the terminal has shown it.
  if (echoed) {
    NoteLineEnd(plain);
  } else {
    LineEnd(plain);
  }
}

void BeginFrame() { device.frame = true; }

void EndFrame() { device.frame = false; }

void WriteReportAtOnce(std::string_view text) {
  // The gathered texts go first; what follows is appended to an empty
  // buffer, within the room that a string has without allocating, or
  // written straight.
  Flush();
  if (Column() != 1) WriteLineEnd();
  Writer& state = device.plain ? plain : screen;
  TakeDeferredLineEnd(state);
  SendPen(state);
  Flush();
  WriteAll(text);
  Advance(screen, text.size());
  Advance(plain, text.size());
  WriteLineEnd();
  Flush();
}

void WriteGlyph(unsigned char cp437) {
  char32_t cp = cp437 < 128 ? cp437 : kCp437High[cp437 - 128];
  char bytes[4];
  size_t length = utf8::Encode(cp, bytes);
  Each([&](Writer& state) {
    TakeDeferredLineEnd(state);
    SendPen(state);
    state.out.append(bytes, length);
    Advance(state, 1);
  });
}

void WritePadding(size_t count) {
  if (!device.terminal || count == 0) return;
  TakeDeferredLineEnd(screen);
  SendPen(screen);
  screen.out.append(count, ' ');
  Advance(screen, count);
}

void WriteLineEnd() { Each(LineEnd); }

void ClearStretch(int column, int row, size_t count) {
  const bool frame = device.frame;
  device.frame = true;
  if (device.terminal) {
    MoveCursor(column, row);
    // Blanks that would wrap onto the next row of a narrow terminal are
    // left out.
    const int columns = screen.screen ? kColumns : device.columns;
    size_t room = columns >= column ? static_cast<size_t>(columns - column + 1) : 0;
    WritePadding(count < room ? count : room);
    if (screen.screen) WriteLineEnd();
    MoveCursor(column, row);
  }
  device.frame = frame;
  if (!(device.frame && device.tty)) {
    // A cleared row shows a new text: in plain form it starts a new line.
    NewPlainLine(plain);
    plain.row = row;
  }
}

void Beep() {
  if (device.terminal) screen.out += '\a';
}

void Flush() {
  TakeHeldBackResize();
  if (resized) TakeResize();
  if (screen.out.empty() && plain.out.empty() && !device.stale) return;
  sigset_t hold = RedrawSignals(), before;
  ::sigprocmask(SIG_BLOCK, &hold, &before);
  if (device.terminal) held.Feed(screen.out.data(), screen.out.size());
  if (!InForeground()) {
    // A run in the background leaves the terminal to the shell; it draws
    // again once it is in the foreground.
    device.stale = true;
    KeepPlainLine();
  } else if (device.plain) {
    if (!device.broken && !plain.out.empty() && !WriteBytes(plain.out.data(), plain.out.size()))
      device.broken = true;
    plain.out.clear();
    device.plain_line.clear();
  } else {
    KeepPlainLine();
    if (device.stale ||
        (screen.screen &&
         (device.shown_columns != device.columns || device.shown_rows != device.rows) &&
         !Direct())) {
      DrawHeld();
    } else if (Direct()) {
      WriteAll(screen.out);
    } else {
      std::string changes;
      held.Render(changes, device.columns, device.rows, device.colours);
      // The bell is no part of the picture: it goes as it came.
      if (screen.out.find('\a') != std::string::npos) changes += '\a';
      WriteAll(changes);
    }
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  screen.out.clear();
}

void Finish() {
  // A terminal that is drawn cell by cell gets the end of the run after the
  // last changes, at the cursor of the held screen.
  const bool rendered = device.terminal && !device.plain && !Direct();
  // The run ends on a line of its own, but the box is never scrolled for
  // it: on the terminal's last row the cursor stays where the last text
  // left it.
  const bool last_row =
      device.terminal && !device.plain && screen.screen && screen.row >= device.rows;
  const bool line_end = (screen.column != 1 || screen.line_end_deferred) && !last_row;
  Each([&](Writer& state) {
    if (state.stream) {
      if (!rendered) {
        if (state.colours) state.out += "\x1b[0m";
        if (line_end) state.out += "\r\n";
      }
      state.line_end_deferred = false;
    } else if (state.line_has_text) {
      state.out += '\n';
    }
    state.column = 1;
    state.line_has_text = false;
  });
  Flush();
  if (rendered && InForeground()) {
    std::string end = device.colours ? "\x1b[0m" : "";
    if (line_end) end += "\r\n";
    WriteAll(end);
  }
}

int Column() { return device.plain ? plain.column : screen.column; }

void AtPrompt() {
  if (resized) TakeResize();
  if (!device.terminal || !screen.screen) return;
  const bool small = TooSmallForBox();
  if (small == device.plain) return;
  Flush();
  if (small) {
    // Too small for the box now: plain lines from here, after the notice,
    // from the prompt on.
    if (device.colours) WriteAll("\x1b[0m");
    WriteAll("\x1b[2J\x1b[H");
    std::string line = device.plain_line;
    device.plain_line.clear();
    plain.out.clear();
    WriteNotice();
    plain.out += line;
    device.plain = true;
  } else {
    device.plain = false;
    device.stale = true;
  }
  Flush();
}

void RedrawNow() {
  if (!device.terminal || device.plain) return;
  Flush();
  device.stale = true;
  Flush();
}

bool Resized() { return resized != 0; }

void TakeResize() {
  resized = 0;
  // Even a size that came back to what it was needs the screen drawn again:
  // the terminal may have scrolled or cut what it showed in between.
  AskSize();
  if (!screen.screen) {
    // A command-line run: the terminal wraps its lines itself.
    screen.columns = device.columns;
    held.SetLineColumns(device.columns);
    return;
  }
  if (!device.plain) {
    device.stale = true;
    Flush();
  }
}

void NoteResize() { resized = 1; }

void LeaveScreen() {
  if (!device.terminal || device.broken || !InForeground()) return;
  static const char kReset[] = "\x1b[0m";
  static const char kResetAndLineEnd[] = "\x1b[0m\r\n";
  const bool line_end = held.Column() != 1 || screen.line_end_deferred;
  const char* text = line_end ? kResetAndLineEnd : kReset;
  size_t length = line_end ? sizeof kResetAndLineEnd - 1 : sizeof kReset - 1;
  if (!device.colours) {
    text += 4;
    length -= 4;
  }
  WriteBytes(text, length);
}

void Redraw() {
  if (!device.terminal || device.broken || device.plain || !InForeground()) return;
  // The terminal may have been resized while the run was stopped.
  AskSize();
  if (!held.IsScreen()) held.SetLineColumns(device.columns);
  DrawHeld();
}

}  // namespace zev::console
