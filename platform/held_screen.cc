/*
 * Keeps a picture of what console output would show, so that it can be drawn again. Feed splits
 * bytes into characters for PutChar and escape sequences for Control; its state lives in members,
 * so either may be cut between two calls. Until a clear-screen sequence arrives only the current
 * line is held, in the first row of cells_; from then on the whole grid is used. Redraw writes the
 * picture out in full, while Render writes just the cells that differ from shown_, which MarkShown
 * must first have set to what the terminal displays.
 */
#include "platform/held_screen.h"

#include <cstring>

namespace zev::console {

namespace {

// Appends to a fixed buffer; what does not fit is dropped.
struct Out {
  char* data;
  size_t capacity;
  size_t length = 0;

  void Add(char c) {
    if (length < capacity) data[length++] = c;
  }
  void Add(const char* s) {
    while (*s != '\0') Add(*s++);
  }
  void Add(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i) Add(s[i]);
  }
  // Digits come out lowest first and are added in reverse: 107 is stored as 7, 0, 1. A negative
  // number is written as 0.
  void Number(int n) {
    char digits[12];
    int count = 0;
    if (n < 0) n = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0 && count < 12);
    while (count > 0) Add(digits[--count]);
  }
  // The leading 0 resets the terminal's pen, so a colour of 0, the default, needs no code: fg 31
  // with bg 0 gives ESC[0;31m.
  void Pen(uint8_t fg, uint8_t bg) {
    Add("\x1b[0");
    if (fg != 0) {
      Add(';');
      Number(fg);
    }
    if (bg != 0) {
      Add(';');
      Number(bg);
    }
    Add('m');
  }
  void MoveTo(int row, int column) {
    Add("\x1b[");
    Number(row);
    Add(';');
    Number(column);
    Add('H');
  }
};

int Smaller(int a, int b) { return a < b ? a : b; }

}  // namespace

bool HeldScreen::Cell::operator==(const Cell& o) const {
  // Bytes past length may be left over from earlier text and are not compared.
  return length == o.length && width == o.width && fg == o.fg && bg == o.bg &&
         std::memcmp(bytes, o.bytes, length) == 0;
}

void HeldScreen::Reset(int line_columns) {
  // A held screen that nothing has changed is as new: a run that never
  // draws never touches its cells.
  if (changed_) *this = HeldScreen();
  SetLineColumns(line_columns);
}

// Rows count from 1. While only a line is held, every row number leads to the first row; on a
// screen, one outside the grid gives null, which callers check.
HeldScreen::Cell* HeldScreen::Row(int row) {
  if (!screen_) return cells_[0];
  if (row < 1 || row > kRows) return nullptr;
  return cells_[row - 1];
}

// Length 0 with width 1 marks a cell nothing was written to. On a screen it takes the current pen,
// as a terminal may erase in the current background.
void HeldScreen::ClearRow(Cell* row) {
  for (int c = 0; c < kColumns; ++c)
    row[c] = Cell{{' '}, 0, 1, screen_ ? fg_ : uint8_t{0}, screen_ ? bg_ : uint8_t{0}};
}

// Turns the remaining half of a broken wide cluster into a plain space of width 1; its colours
// stay.
void HeldScreen::Blank(Cell& cell) const {
  cell.bytes[0] = ' ';
  cell.length = 1;
  cell.width = 1;
}

void HeldScreen::LineFeed() {
  // A mark after a line feed must not join the character before it, whose cell may be about to be
  // cleared or scrolled.
  last_ = nullptr;
  if (!screen_) {
    ClearRow(cells_[0]);
    line_length_ = 0;
    return;
  }
  if (row_ < kRows) {
    ++row_;
    return;
  }
  // The bottom row: the screen scrolls up one row.
  for (int r = 1; r < kRows; ++r) {
    // Going from the top down, each row is copied before it is overwritten.
    for (int c = 0; c < kColumns; ++c) cells_[r - 1][c] = cells_[r][c];
  }
  ClearRow(cells_[kRows - 1]);
}

void HeldScreen::PutChar(const char* bytes, size_t length) {
  const utf8::Char c = utf8::Decode(bytes, bytes + length);
  if (last_ != nullptr && !breaker_.Starts(c)) {
    // A mark, a joiner or the like: it belongs to the cluster in the cell
    // before.
    Cell& cell = *last_;
    // Bytes the cell has no room for are dropped; the cluster keeps what it has.
    if (cell.length + length <= kCellBytes) {
      std::memcpy(cell.bytes + cell.length, bytes, length);
      cell.length = static_cast<uint8_t>(cell.length + length);
    }
    const unsigned width = utf8::ClusterWidth(std::string_view(cell.bytes, cell.length));
    if (width == 2 && cell.width == 1 && !wrap_pending_ && column_ <= kColumns) {
      // The cluster became wide (an emoji presentation selector): it takes
      // the cell after it too.
      Cell* row = Row(row_);
      // Only the cell just left of the cursor can grow: with column_ 5 that is index 3, and the
      // right half goes to index 4.
      if (row != nullptr && &row[column_ - 2] == last_) {
        cell.width = 2;
        row[column_ - 1] = Cell{{' '}, 1, 0, fg_, bg_};
        if (column_ >= WrapColumns()) {
          wrap_pending_ = true;
        } else {
          ++column_;
        }
      }
    }
    return;
  }
  if (last_ == nullptr) {
    // With no cluster to join, the breaker starts afresh on this character. Otherwise the test
    // above has already fed it, and feeding it twice would upset its state.
    breaker_ = utf8::GraphemeBreaker();
    breaker_.Starts(c);
  }
  last_ = nullptr;
  const unsigned width = utf8::ClusterWidth(std::string_view(bytes, length));
  if (width == 0) return;  // a mark with nothing to join
  if (wrap_pending_ || (width == 2 && column_ >= WrapColumns())) {
    // A wide cluster that does not fit on the row goes on the next one.
    wrap_pending_ = false;
    column_ = 1;
    LineFeed();
  }
  Cell* row = Row(row_);
  if (row != nullptr && column_ <= kColumns) {
    const int at = column_ - 1;
    // One past the last cell covered: a wide cluster at column 10 has at 9 and end 11.
    const int end = Smaller(at + static_cast<int>(width), kColumns);
    // A wide cluster written over in part loses its other half.
    if (row[at].width == 0 && row[at].length != 0 && at > 0) Blank(row[at - 1]);
    // Here the old cluster's left half is overwritten and its right half survives. Both tests read
    // the old widths, so they must come before the cell is filled.
    if (row[end - 1].width == 2 && end < kColumns) Blank(row[end]);
    Cell& cell = row[at];
    std::memcpy(cell.bytes, bytes, length);
    cell.length = static_cast<uint8_t>(length);
    cell.width = static_cast<uint8_t>(width);
    cell.fg = fg_;
    cell.bg = bg_;
    // Length 1 with width 0 marks the right half of a wide cluster, which drawing skips.
    if (width == 2 && at + 1 < kColumns) row[at + 1] = Cell{{' '}, 1, 0, fg_, bg_};
    last_ = &cell;
  }
  // The last column taken: width 2 at column 10 covers up to 11, and the cursor moves to 12.
  const int covered = column_ + static_cast<int>(width) - 1;
  if (!screen_ && covered > line_length_) line_length_ = Smaller(covered, kColumns);
  if (covered >= WrapColumns()) {
    // The cursor waits on the last column, and the wrap is made only when another character comes.
    // A carriage return or backspace before that cancels it, so a full row does not cause an empty
    // one.
    column_ = WrapColumns();
    wrap_pending_ = true;
  } else {
    column_ = covered + 1;
  }
}

void HeldScreen::Control(unsigned char final) {
  auto param = [this](int i, int fallback) {
    // A missing or zero parameter takes the fallback, so ESC[H goes to row 1, column 1.
    return i < param_count_ && params_[i] > 0 ? params_[i] : fallback;
  };
  last_ = nullptr;
  switch (final) {
    case 'H':
    case 'f':
      if (screen_) row_ = Smaller(param(0, 1), kRows);
      column_ = Smaller(param(1, 1), WrapColumns());
      wrap_pending_ = false;
      break;
    case 'G':
      column_ = Smaller(param(0, 1), WrapColumns());
      wrap_pending_ = false;
      break;
    case 'J':
      if (param_count_ > 0 && params_[0] == 2) {
        screen_ = true;
        // Kept so that Redraw can clear in the same colours, whatever the pen is by then.
        clear_fg_ = fg_;
        clear_bg_ = bg_;
        for (Cell* row : cells_) ClearRow(row);
        // A held line may have run past the grid's width; on the screen the cursor has to be
        // inside it.
        if (column_ > kColumns) column_ = kColumns;
      }
      break;
    case 'm': {
      // A bare ESC[m counts as a single 0, a reset.
      int count = param_count_ == 0 ? 1 : param_count_;
      for (int i = 0; i < count; ++i) {
        int p = i < param_count_ ? params_[i] : 0;
        if (p == 0) {
          fg_ = 0;
          bg_ = 0;
        } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
          // The colour code itself is stored, so Pen can send it back unchanged.
          fg_ = static_cast<uint8_t>(p);
        } else if (p == 39) {
          fg_ = 0;
        } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
          bg_ = static_cast<uint8_t>(p);
        } else if (p == 49) {
          bg_ = 0;
        }
      }
      break;
    }
    default:
      break;
  }
}

void HeldScreen::Feed(const char* bytes, size_t count) {
  // Tells Reset that there is something to throw away.
  changed_ = true;
  for (size_t i = 0; i < count; ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    switch (parse_) {
      case Parse::kEscape:
        if (b == '[') {
          parse_ = Parse::kControl;
          param_count_ = 0;
          for (int& p : params_) p = 0;
        } else {
          parse_ = Parse::kText;
        }
        continue;
      case Parse::kControl:
        if (b >= '0' && b <= '9') {
          if (param_count_ == 0) param_count_ = 1;
          int& p = params_[param_count_ - 1];
          // Keeps a long run of digits from overflowing: the value can reach 99999 at most, and
          // later digits are dropped.
          if (p < 10000) p = p * 10 + (b - '0');
        } else if (b == ';') {
          // An empty first parameter still counts: ESC[;5H gives 0 and 5, read as row 1, column 5.
          if (param_count_ == 0) param_count_ = 1;
          if (param_count_ < 4) ++param_count_;
        } else if (b >= 0x40 && b <= 0x7E) {
          Control(b);
          parse_ = Parse::kText;
        } else if (b < 0x20 || b > 0x3F) {
          parse_ = Parse::kText;  // not a sequence the console sends
        }
        continue;
      case Parse::kText:
        break;
    }
    if (pending_need_ != 0) {
      if ((b & 0xC0) == 0x80) {
        pending_[pending_length_++] = static_cast<char>(b);
        if (pending_length_ == pending_need_) {
          pending_need_ = 0;
          PutChar(pending_, pending_length_);
        }
        continue;
      }
      // No continue here: the byte that cut the character short is handled below in its own right.
      pending_need_ = 0;  // cut short: the console never sends that
    }
    if (b == 0x1B) {
      parse_ = Parse::kEscape;
    } else if (b == '\r') {
      column_ = 1;
      wrap_pending_ = false;
      last_ = nullptr;
    } else if (b == '\n') {
      // The terminal's output processing turns a line feed into CR LF.
      column_ = 1;
      wrap_pending_ = false;
      LineFeed();
    } else if (b == '\b') {
      if (column_ > 1) --column_;
      wrap_pending_ = false;
      last_ = nullptr;
    } else if (b >= 0x20 && b < 0x7F) {
      const char c = static_cast<char>(b);
      PutChar(&c, 1);
    } else if (b >= 0x80) {
      const size_t need = utf8::SequenceLength(b);
      // A byte that does not begin a longer sequence is dropped.
      if (need > 1) {
        pending_[0] = static_cast<char>(b);
        pending_length_ = 1;
        pending_need_ = need;
      }
    }
  }
}

// Returns the bytes stored, never more than capacity; the rest is cut off. It leaves shown_ alone,
// so MarkShown has to follow before Render can build on this picture.
size_t HeldScreen::Redraw(char* data, size_t capacity, int columns, int rows, bool colours) const {
  Out out{data, capacity};
  const int view_columns = Smaller(columns, kColumns);
  const int view_rows = screen_ ? Smaller(rows, kRows) : 1;
  uint8_t fg, bg;
  int last_column;
  if (screen_) {
    // The pen goes before the clear, because terminals may fill erased cells with the current
    // background.
    if (colours) out.Pen(clear_fg_, clear_bg_);
    out.Add("\x1b[2J");
    fg = clear_fg_;
    bg = clear_bg_;
    last_column = view_columns;
  } else {
    // The line the cursor is on; the shell has left the cursor at the start
    // of a line of its own.
    out.Add(colours ? "\r\x1b[0m\x1b[K" : "\r\x1b[K");
    fg = 0;
    bg = 0;
    last_column = Smaller(line_length_, view_columns);
  }
  for (int r = 0; r < view_rows; ++r) {
    if (screen_) out.MoveTo(r + 1, 1);
    for (int c = 0; c < last_column; ++c) {
      const Cell& cell = cells_[r][c];
      if (cell.width == 0 && cell.length != 0) continue;  // drawn with its left half
      if (colours && (cell.fg != fg || cell.bg != bg)) {
        fg = cell.fg;
        bg = cell.bg;
        out.Pen(fg, bg);
      }
      // A wide cluster cut by the edge of the view becomes a space, as its right half would spill
      // over.
      if (cell.length == 0 || (cell.width == 2 && c + 1 >= last_column)) {
        out.Add(' ');
      } else {
        out.Add(cell.bytes, cell.length);
      }
    }
  }
  if (screen_) {
    out.MoveTo(Smaller(row_, view_rows), Smaller(column_, view_columns));
  } else {
    out.Add("\x1b[");
    // For a held line only the column is set, since its row on the terminal is not known.
    out.Number(Smaller(column_, view_columns));
    out.Add('G');
  }
  // Output that follows carries on in the held colours.
  if (colours) out.Pen(fg_, bg_);
  return out.length;
}

// Records the held picture, cursor and pen as being on the terminal. Render trusts this record and
// would skip cells that in fact differ.
void HeldScreen::MarkShown() {
  changed_ = true;
  std::memcpy(shown_, cells_, sizeof cells_);
  shown_row_ = row_;
  shown_column_ = column_;
  shown_fg_ = fg_;
  shown_bg_ = bg_;
}

void HeldScreen::Render(std::string& text, int columns, int rows, bool colours) {
  changed_ = true;
  const int view_columns = Smaller(columns, kColumns);
  const int view_rows = Smaller(rows, kRows);
  char buffer[64];
  // Where the terminal's cursor is; 0 when not known (after a write into
  // the last column, which leaves a wrap pending).
  int at_row = Smaller(shown_row_, view_rows);
  int at_column = Smaller(shown_column_, view_columns);
  auto flush = [&](Out& out) { text.append(out.data, out.length); };
  for (int r = 0; r < view_rows; ++r) {
    for (int c = 0; c < view_columns; ++c) {
      const Cell& want = cells_[r][c];
      if (want.width == 0 && want.length != 0) continue;
      bool differs = !(want == shown_[r][c]);
      // A wide cluster is drawn as a whole, so a change in its right half redraws it from the
      // left.
      if (want.width == 2 && c + 1 < kColumns && !(cells_[r][c + 1] == shown_[r][c + 1]))
        differs = true;
      if (!differs) continue;
      Out out{buffer, sizeof buffer};
      // Neighbouring changed cells need no move: after a narrow one at column 5 the cursor is
      // already at 6.
      if (at_row != r + 1 || at_column != c + 1) out.MoveTo(r + 1, c + 1);
      if (colours && (want.fg != shown_fg_ || want.bg != shown_bg_)) {
        shown_fg_ = want.fg;
        shown_bg_ = want.bg;
        out.Pen(want.fg, want.bg);
      }
      int width = 1;
      if (want.length == 0 || (want.width == 2 && c + 1 >= view_columns)) {
        out.Add(' ');
      } else {
        out.Add(want.bytes, want.length);
        width = want.width;
      }
      flush(out);
      shown_[r][c] = want;
      if (want.width == 2 && c + 1 < kColumns) shown_[r][c + 1] = cells_[r][c + 1];
      at_row = r + 1;
      at_column = c + 1 + width;
      // In a view of 80 columns, a write into column 80 makes this 81. No real position is 0, so
      // the next write is sure to begin with a move.
      if (at_column > view_columns) at_row = at_column = 0;
    }
  }
  const int row = Smaller(row_, view_rows);
  const int column = Smaller(column_, view_columns);
  // Drawing may have left the terminal's cursor elsewhere; with no cell changed, a cursor that
  // only moved is still sent.
  if (at_row != row || at_column != column) {
    Out out{buffer, sizeof buffer};
    out.MoveTo(row, column);
    flush(out);
  }
  shown_row_ = row_;
  shown_column_ = column_;
  // Only the cursor position counts from here: the shown cursor is the held
  // one, clamped to the view when the next Render starts.
}

}  // namespace zev::console
