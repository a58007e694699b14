/*
 * Follows the bytes written to a terminal and keeps what they leave on it, so that Redraw can
 * produce bytes that paint it again. Feed is a small parser whose state lasts between calls, so an
 * escape sequence may arrive in pieces; printable bytes go to Put, finished sequences to Control.
 * Until a clear-screen sequence sets screen_, the cursor's line alone is kept, in cells_[0]; from
 * then on cells_ holds the screen's rows.
 */
#include "platform/screen_mirror.h"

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
  // Digits come out lowest first, so they are stored and then added in reverse; a negative number
  // is written as 0.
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
  // The leading 0 resets the pen, so a default colour (0) needs no parameter: 31 on 44 gives
  // ESC[0;31;44m.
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
};

}  // namespace

void ScreenMirror::Reset(int columns, int rows) {
  *this = ScreenMirror();
  terminal_columns_ = columns > 0 ? columns : kColumns;
  terminal_rows_ = rows > 0 ? rows : kRows;
}

// Null for a row beyond kRows on a taller terminal: Put then moves the cursor but stores nothing.
ScreenMirror::Cell* ScreenMirror::Row(int row) {
  if (!screen_) return cells_[0];
  if (row < 1 || row > kRows) return nullptr;
  return cells_[row - 1];
}

void ScreenMirror::ClearRow(Cell* row) {
  for (int c = 0; c < kColumns; ++c)
    row[c] = Cell{{' ', 0, 0, 0}, 0, screen_ ? fg_ : uint8_t{0}, screen_ ? bg_ : uint8_t{0}};
}

// Leaves the column alone, so callers set it to 1 first. In line mode the finished line is
// forgotten.
void ScreenMirror::LineFeed() {
  last_ = nullptr;
  if (!screen_) {
    ClearRow(cells_[0]);
    line_length_ = 0;
    return;
  }
  if (row_ < terminal_rows_) {
    ++row_;
    return;
  }
  // The bottom row: the screen scrolls up one row.
  if (terminal_rows_ <= kRows) {
    for (int r = 1; r < terminal_rows_; ++r) {
      for (int c = 0; c < kColumns; ++c) cells_[r - 1][c] = cells_[r][c];
    }
    ClearRow(cells_[terminal_rows_ - 1]);
  }
}

void ScreenMirror::Put(unsigned char byte) {
  if ((byte & 0xC0) == 0x80) {
    // A continuation byte belongs to the character in the cell before.
    if (last_ != nullptr && last_->length < 4)
      last_->bytes[last_->length++] = static_cast<char>(byte);
    return;
  }
  // The wrap waits for the next character, as on the terminal: with 80 columns the 80th character
  // leaves column_ at 80, and the 81st lands in column 1 a row down.
  if (wrap_pending_) {
    wrap_pending_ = false;
    column_ = 1;
    LineFeed();
  }
  Cell* row = Row(row_);
  last_ = nullptr;
  if (row != nullptr && column_ <= kColumns) {
    Cell& cell = row[column_ - 1];
    cell.bytes[0] = static_cast<char>(byte);
    cell.length = 1;
    cell.fg = fg_;
    cell.bg = bg_;
    last_ = &cell;
  }
  // The furthest column written, so a shorter text after a carriage return still leaves the old
  // tail to be redrawn.
  if (!screen_ && column_ > line_length_) line_length_ = column_;
  if (column_ >= terminal_columns_) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

void ScreenMirror::Control(unsigned char final) {
  // A missing or zero parameter takes the fallback: ESC[;5H means row 1, column 5.
  auto param = [this](int i, int fallback) {
    return i < param_count_ && params_[i] > 0 ? params_[i] : fallback;
  };
  switch (final) {
    case 'H':
    case 'f':
      if (screen_) {
        row_ = param(0, 1);
        if (row_ > terminal_rows_) row_ = terminal_rows_;
      }
      column_ = param(1, 1);
      if (column_ > terminal_columns_) column_ = terminal_columns_;
      wrap_pending_ = false;
      last_ = nullptr;
      break;
    case 'G':
      column_ = param(0, 1);
      if (column_ > terminal_columns_) column_ = terminal_columns_;
      wrap_pending_ = false;
      last_ = nullptr;
      break;
    case 'J':
      if (param_count_ > 0 && params_[0] == 2) {
        // Whole-screen mode lasts until Reset. The pen is remembered because the terminal may fill
        // the cleared screen with its background.
        screen_ = true;
        clear_fg_ = fg_;
        clear_bg_ = bg_;
        for (Cell* row : cells_) ClearRow(row);
        last_ = nullptr;
      }
      break;
    case 'm': {
      // A sequence without parameters counts as a single 0, a reset.
      int count = param_count_ == 0 ? 1 : param_count_;
      for (int i = 0; i < count; ++i) {
        int p = i < param_count_ ? params_[i] : 0;
        if (p == 0) {
          fg_ = 0;
          bg_ = 0;
        } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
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

void ScreenMirror::Feed(const char* bytes, size_t count) {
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
          // No digit is taken once p reaches 10000, so it stays at or below 99999 and cannot
          // overflow.
          if (p < 10000) p = p * 10 + (b - '0');
        } else if (b == ';') {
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
    } else if (b >= 0x20 && b != 0x7F) {
      Put(b);
    }
  }
}

// Returns the bytes written, at most `capacity`; output that does not fit is cut off. fg and bg
// follow the pen the terminal has at each point, so a colour sequence is sent just where a cell
// differs.
size_t ScreenMirror::Redraw(char* data, size_t capacity) const {
  Out out{data, capacity};
  const int columns = terminal_columns_ < kColumns ? terminal_columns_ : kColumns;
  uint8_t fg, bg;
  int last_column;
  if (screen_) {
    out.Pen(clear_fg_, clear_bg_);
    out.Add("\x1b[2J");
    fg = clear_fg_;
    bg = clear_bg_;
    last_column = columns;
  } else {
    // The line the cursor is on; the shell has left the cursor at the start
    // of a line of its own.
    out.Add("\r\x1b[0m\x1b[K");
    fg = 0;
    bg = 0;
    last_column = line_length_ < columns ? line_length_ : columns;
  }
  const int rows = !screen_ ? 1 : (terminal_rows_ < kRows ? terminal_rows_ : kRows);
  for (int r = 0; r < rows; ++r) {
    if (screen_) {
      // Placing the cursor for each row avoids relying on how the terminal wraps after a full one.
      out.Add("\x1b[");
      out.Number(r + 1);
      out.Add(";1H");
    }
    for (int c = 0; c < last_column; ++c) {
      const Cell& cell = cells_[r][c];
      if (cell.fg != fg || cell.bg != bg) {
        fg = cell.fg;
        bg = cell.bg;
        out.Pen(fg, bg);
      }
      if (cell.length == 0) {
        out.Add(' ');
      } else {
        for (int i = 0; i < cell.length; ++i) out.Add(cell.bytes[i]);
      }
    }
  }
  out.Add("\x1b[");
  if (screen_) {
    out.Number(row_);
    out.Add(';');
    out.Number(column_);
    out.Add('H');
  } else {
    out.Number(column_);
    out.Add('G');
  }
  // The cells may have left another pen set; text that follows must continue in the current one.
  out.Pen(fg_, bg_);
  return out.length;
}

}  // namespace zev::console
