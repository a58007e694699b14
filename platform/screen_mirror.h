// What the terminal shows of the program's output, kept so that the screen
// can be put back after the program was stopped (Ctrl-Z) and the shell wrote
// over it. The mirror reads the very bytes that the console sends, so it holds
// exactly what reached the terminal: after a clear screen the top-left
// 80 x 25 cells, before one (a command-line run) the line the cursor is on.
//
// Fixed arrays and no allocation: Redraw and Column may be called from a
// signal handler, as long as Feed is not running at the same time.
#ifndef ZEV_PLATFORM_SCREEN_MIRROR_H_
#define ZEV_PLATFORM_SCREEN_MIRROR_H_

#include <cstddef>
#include <cstdint>

namespace zev::console {

class ScreenMirror {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  // Room that Redraw needs at the most.
  static constexpr size_t kRedrawCapacity = kRows * kColumns * 16 + kRows * 8 + 64;

  // Forgets everything; `columns` x `rows` is the terminal's size, which
  // decides where lines wrap and where the screen scrolls.
  void Reset(int columns, int rows);
  // The bytes that went to the terminal, in order.
  void Feed(const char* bytes, size_t count);
  // Writes into `out` the bytes that draw the mirrored screen again and put
  // the cursor and the colours back where they were; returns their count.
  size_t Redraw(char* out, size_t capacity) const;
  // The cursor column (1-based) as the terminal has it.
  int Column() const { return column_; }

 private:
  struct Cell {
    char bytes[4];
    uint8_t length;  // 0: never written since the clear
    uint8_t fg;      // SGR colour codes; 0 is the terminal's default
    uint8_t bg;
  };
  enum class Parse : uint8_t { kText, kEscape, kControl };

  void Put(unsigned char byte);
  void LineFeed();
  void ClearRow(Cell* row);
  void Control(unsigned char final);
  Cell* Row(int row);

  Cell cells_[kRows][kColumns] = {};
  int terminal_columns_ = kColumns;
  int terminal_rows_ = kRows;
  bool screen_ = false;  // a clear screen was seen: rows are absolute
  int row_ = 1;
  int column_ = 1;
  bool wrap_pending_ = false;
  uint8_t fg_ = 0;
  uint8_t bg_ = 0;
  uint8_t clear_fg_ = 0;  // the colours the screen was cleared in
  uint8_t clear_bg_ = 0;
  int line_length_ = 0;   // line form: cells written on the line
  Cell* last_ = nullptr;  // the cell that continuation bytes belong to
  Parse parse_ = Parse::kText;
  int params_[4] = {};
  int param_count_ = 0;
};

}  // namespace zev::console

#endif  // ZEV_PLATFORM_SCREEN_MIRROR_H_
