#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/console.h"

namespace zev::console {

namespace {

struct State {
  bool terminal = false;
  bool broken = false;      // standard output went away; keep running quietly
  int column = 1;           // 81 means a wrap is pending
  int row = 0;              // 0 until the first MoveCursor
  bool line_has_text = false;
  int text_colour = 15;
  int back_colour = 0;
  bool pen_sent = false;
  int sent_text = -1;
  int sent_back = -1;
  std::string out;
};

State state;

// PC colour number (0-7) to ANSI colour number.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Unicode code points of code page 437, 128-255.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

void AppendNumber(std::string& s, int n) { s += std::to_string(n); }

// Sends the colours in force if the terminal does not have them yet.
void SendPen() {
  if (!state.terminal) return;
  if (state.pen_sent && state.sent_text == state.text_colour && state.sent_back == state.back_colour)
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

// Moves the tracked cursor over `cells` written cells.
void Advance(size_t cells) {
  if (cells == 0) return;
  state.line_has_text = true;
  size_t column = static_cast<size_t>(state.column) + cells;
  while (column > kColumns + 1) {
    column -= kColumns;
    if (state.row != 0 && state.row < kRows) ++state.row;
  }
  state.column = static_cast<int>(column);
}

// Cells a run of bytes takes on the screen: UTF-8 continuation bytes of
// typed text take none.
size_t CellsOf(std::string_view bytes) {
  size_t cells = 0;
  for (unsigned char c : bytes) cells += (c & 0xC0) != 0x80;
  return cells;
}

void WriteAll(std::string_view bytes) {
  size_t done = 0;
  while (!state.broken && done < bytes.size()) {
    ssize_t put = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      // The reader of our screen output is gone (a closed pipe, for
      // instance); the file work goes on without a screen.
      state.broken = true;
      break;
    }
    done += static_cast<size_t>(put);
  }
}

void NewPlainLine() {
  if (state.line_has_text) {
    state.out += '\n';
    state.line_has_text = false;
  }
  state.column = 1;
}

}  // namespace

void Start() { state.terminal = ::isatty(STDOUT_FILENO) == 1; }

void StartPlain() { state.terminal = false; }

bool IsTerminal() { return state.terminal; }

void MoveCursor(int column, int row) {
  if (state.terminal) {
    state.out += "\x1b[";
    AppendNumber(state.out, row);
    state.out += ';';
    AppendNumber(state.out, column);
    state.out += 'H';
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
  } else {
    NewPlainLine();
  }
  state.column = 1;
  state.row = 1;
  state.line_has_text = false;
}

void WriteText(std::string_view bytes) {
  if (bytes.empty()) return;
  SendPen();
  // Fast path: nothing to show in another form.
  bool plain = true;
  for (unsigned char c : bytes) {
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
  SendPen();
  state.out.append(count, ' ');
  Advance(count);
}

void WriteLineEnd() {
  if (state.terminal) {
    state.out += "\r\n";
  } else {
    state.out += '\n';
  }
  state.column = 1;
  state.line_has_text = false;
  if (state.row != 0 && state.row < kRows) ++state.row;
}

void ClearStretch(int column, int row, size_t count) {
  if (!state.terminal) {
    // A cleared row shows a new text: in plain form it starts a new line.
    NewPlainLine();
    state.row = row;
    return;
  }
  MoveCursor(column, row);
  WritePadding(count);
  WriteLineEnd();
  MoveCursor(column, row);
}

void Beep() {
  if (state.terminal) state.out += '\a';
}

void Flush() {
  WriteAll(state.out);
  state.out.clear();
}

void Finish() {
  if (state.terminal) {
    state.out += "\x1b[0m";
    if (state.column != 1) state.out += "\r\n";
  } else if (state.line_has_text) {
    state.out += '\n';
  }
  state.column = 1;
  state.line_has_text = false;
  Flush();
}

int Column() { return state.column; }

}  // namespace zev::console
