// The screen that the program holds: what its output draws, cell by cell,
// whatever the terminal shows of it. It reads the very bytes of the console's
// screen stream (text, CR, LF, Backspace and the few CSI sequences the
// console sends), so it holds what an 80 x 25 terminal would show: after a
// clear screen the 80 x 25 cells, before one (a command-line run) the line
// the cursor is on, which wraps at the terminal's own width.
//
// A cell holds one grapheme cluster; a wide one (utf8::ClusterWidth 2) takes
// two cells, a mark or format character joins the cluster before it. From
// the held screen the terminal is drawn again (after a stop, a resize, Ctrl-L)
// and, where the terminal is not exactly 80 x 25, kept up to date cell by
// cell: a terminal of 24 rows shows rows 1 to 24 and never scrolls, a
// smaller one the top-left part that fits.
//
// Fixed arrays and no allocation in Redraw and Column: they may be called
// from a signal handler, as long as nothing else runs on the screen then.
#ifndef ZEV_PLATFORM_HELD_SCREEN_H_
#define ZEV_PLATFORM_HELD_SCREEN_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "toolkit/utf8.h"

namespace zev::console {

class HeldScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  // Bytes a cell keeps of its cluster; the rest of a longer one is dropped.
  static constexpr size_t kCellBytes = 16;
  // Room that Redraw needs at the most.
  static constexpr size_t kRedrawCapacity = kRows * kColumns * (kCellBytes + 12) + kRows * 8 + 64;

  // Forgets everything; a line before a clear screen wraps at
  // `line_columns`.
  void Reset(int line_columns);
  void SetLineColumns(int columns) { line_columns_ = columns > 0 ? columns : kColumns; }
  // The bytes of the screen stream, in order.
  void Feed(const char* bytes, size_t count);
  // Writes into `out` the bytes that draw the held screen on a terminal of
  // `columns` x `rows` (its top-left part, or the cursor's line) and put the
  // cursor and, with `colours`, the colours back; returns their count.
  size_t Redraw(char* out, size_t capacity, int columns, int rows, bool colours) const;
  // Remembers that the terminal now shows all of the held screen (after a
  // Redraw).
  void MarkShown();
  // Appends to `out` what brings a terminal of `columns` x `rows` that
  // shows what was last marked or rendered up to date, cell by cell.
  void Render(std::string& out, int columns, int rows, bool colours);
  // The cursor column (1-based) as the screen has it.
  int Column() const { return column_; }
  bool IsScreen() const { return screen_; }

 private:
  struct Cell {
    char bytes[kCellBytes];
    uint8_t length;  // 0: never written since the clear
    uint8_t width;   // 1 or 2; 0 for the right half of a wide cluster
    uint8_t fg;      // SGR colour codes; 0 is the terminal's default
    uint8_t bg;
    bool operator==(const Cell& o) const;
  };
  enum class Parse : uint8_t { kText, kEscape, kControl };

  void PutChar(const char* bytes, size_t length);
  void LineFeed();
  void ClearRow(Cell* row);
  void Blank(Cell& cell) const;
  void Control(unsigned char final);
  Cell* Row(int row);
  int WrapColumns() const { return screen_ ? kColumns : line_columns_; }

  Cell cells_[kRows][kColumns] = {};
  Cell shown_[kRows][kColumns] = {};  // what the terminal shows, for Render
  int shown_row_ = 0, shown_column_ = 0;
  uint8_t shown_fg_ = 0, shown_bg_ = 0;
  int line_columns_ = kColumns;
  bool screen_ = false;  // a clear screen was seen: rows are absolute
  int row_ = 1;
  int column_ = 1;
  bool wrap_pending_ = false;
  uint8_t fg_ = 0;
  uint8_t bg_ = 0;
  uint8_t clear_fg_ = 0;  // the colours the screen was cleared in
  uint8_t clear_bg_ = 0;
  int line_length_ = 0;   // line form: cells written on the line
  Cell* last_ = nullptr;  // the cell whose cluster a mark may join
  utf8::GraphemeBreaker breaker_;
  Parse parse_ = Parse::kText;
  int params_[4] = {};
  int param_count_ = 0;
  char pending_[utf8::kMaxCharBytes] = {};  // a character not yet complete
  size_t pending_length_ = 0;
  size_t pending_need_ = 0;
  bool changed_ = false;  // fed, rendered or marked since the last reset
};

}  // namespace zev::console

#endif  // ZEV_PLATFORM_HELD_SCREEN_H_
