// The held screen drawn cell by cell: after any run of the console's screen
// stream, a terminal kept up to date by Render shows what a terminal of the
// same size shows after a full Redraw, cell by cell and colour by colour.
// Both terminals are libvterm's.
#include "platform/held_screen.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zev::console {
namespace {

struct Terminal {
  Terminal(int rows, int columns) : vt(vterm_new(rows, columns)), rows(rows), columns(columns) {
    vterm_set_utf8(vt, 1);
    vterm_screen_reset(vterm_obtain_screen(vt), 1);
  }
  ~Terminal() { vterm_free(vt); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  void Write(const std::string& bytes) { vterm_input_write(vt, bytes.data(), bytes.size()); }
  VTerm* vt;
  int rows, columns;
};

bool SameColour(VTermColor a, VTermColor b) {
  if (VTERM_COLOR_IS_INDEXED(&a) != VTERM_COLOR_IS_INDEXED(&b)) return false;
  if (VTERM_COLOR_IS_INDEXED(&a)) return a.indexed.idx == b.indexed.idx;
  return VTERM_COLOR_IS_DEFAULT_FG(&a) == VTERM_COLOR_IS_DEFAULT_FG(&b) &&
         VTERM_COLOR_IS_DEFAULT_BG(&a) == VTERM_COLOR_IS_DEFAULT_BG(&b);
}

testing::AssertionResult SameTerminal(Terminal& got, Terminal& want) {
  VTermScreen* g = vterm_obtain_screen(got.vt);
  VTermScreen* w = vterm_obtain_screen(want.vt);
  for (int row = 0; row < want.rows; ++row) {
    for (int col = 0; col < want.columns; ++col) {
      VTermScreenCell a, b;
      vterm_screen_get_cell(g, VTermPos{row, col}, &a);
      vterm_screen_get_cell(w, VTermPos{row, col}, &b);
      constexpr uint32_t kRightHalf = static_cast<uint32_t>(-1);  // of a wide character
      bool same = SameColour(a.fg, b.fg) && SameColour(a.bg, b.bg);
      if (a.chars[0] == kRightHalf || b.chars[0] == kRightHalf) same = a.chars[0] == b.chars[0];
      for (int i = 0; same && a.chars[0] != kRightHalf && i < VTERM_MAX_CHARS_PER_CELL; ++i) {
        // An empty cell and a blank one look the same.
        uint32_t ca = a.chars[i] == ' ' && i == 0 ? 0 : a.chars[i];
        uint32_t cb = b.chars[i] == ' ' && i == 0 ? 0 : b.chars[i];
        same = ca == cb;
        if (ca == 0) break;
      }
      if (!same)
        return testing::AssertionFailure()
               << "row " << row + 1 << ", column " << col + 1 << ": U+" << std::hex << a.chars[0]
               << " U+" << a.chars[1] << ", want U+" << b.chars[0] << " U+" << b.chars[1];
    }
  }
  VTermPos a, b;
  vterm_state_get_cursorpos(vterm_obtain_state(got.vt), &a);
  vterm_state_get_cursorpos(vterm_obtain_state(want.vt), &b);
  if (a.row != b.row || a.col != b.col)
    return testing::AssertionFailure() << "cursor at " << a.col + 1 << "," << a.row + 1 << ", want "
                                       << b.col + 1 << "," << b.row + 1;
  return testing::AssertionSuccess();
}

std::string Redrawn(const HeldScreen& held, int columns, int rows) {
  std::vector<char> buffer(HeldScreen::kRedrawCapacity);
  return std::string(buffer.data(), held.Redraw(buffer.data(), buffer.size(), columns, rows, true));
}

// Pieces of the stream the console sends on a screen: moves, colours,
// ASCII, wide characters (without `wide`, a letter with a combining accent
// instead), a letter with a combining accent, the erase of a Backspace over
// one and two cells, and line ends that scroll at the bottom.
std::string Piece(std::mt19937& random, bool wide = true) {
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  switch (pick(9)) {
    case 0:
      return "\x1b[" + std::to_string(1 + pick(25)) + ";" + std::to_string(1 + pick(80)) + "H";
    case 1:
      return pick(2) == 0 ? "\x1b[0;93;44m" : "\x1b[0;97;44m";
    case 2:
      return std::string(static_cast<size_t>(1 + pick(30)), static_cast<char>('a' + pick(26)));
    case 3:
      if (!wide) return "a\xcc\x88";
      return pick(2) == 0 ? "\xe6\x9d\xb1\xe4\xba\xac" : "\xe6\x9d\xb1";
    case 4:
      return "e\xcc\x81";
    case 5:
      return "\b \b";
    case 6:
      return "\b\b  \b\b";
    case 7:
      return "\r\n";
    default:
      return "\xe2\x94\x82 x";
  }
}

TEST(HeldScreenRender, KeepsTheTerminalAsAFullRedrawWould) {
  for (const auto& [columns, rows] :
       std::vector<std::pair<int, int>>{{80, 24}, {60, 20}, {100, 30}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    std::mt19937 random(7);
    HeldScreen held;
    held.Reset(80);
    const std::string clear = "\x1b[0;97;44m\x1b[2J\x1b[H";
    held.Feed(clear.data(), clear.size());
    Terminal shown(rows, columns);
    shown.Write(Redrawn(held, columns, rows));
    held.MarkShown();
    for (int step = 0; step < 400; ++step) {
      std::string piece = Piece(random);
      held.Feed(piece.data(), piece.size());
      std::string changes;
      held.Render(changes, columns, rows, true);
      shown.Write(changes);
      Terminal want(rows, columns);
      want.Write(Redrawn(held, columns, rows));
      ASSERT_TRUE(SameTerminal(shown, want)) << "step " << step;
    }
  }
}

// The held screen is a picture of what the stream draws: an 80 x 25
// terminal fed the stream itself shows what the held screen's redraw shows.
// Without wide characters: a text written over half of one leaves the other
// half blank on the terminals the program is made for, and on libvterm
// does not.
TEST(HeldScreenRender, HoldsWhatAnEightyByTwentyFiveTerminalShows) {
  std::mt19937 random(11);
  HeldScreen held;
  held.Reset(80);
  Terminal direct(25, 80);
  const std::string clear = "\x1b[0;97;44m\x1b[2J\x1b[H";
  held.Feed(clear.data(), clear.size());
  direct.Write(clear);
  for (int step = 0; step < 400; ++step) {
    std::string piece = Piece(random, false);
    held.Feed(piece.data(), piece.size());
    direct.Write(piece);
    Terminal want(25, 80);
    want.Write(Redrawn(held, 80, 25));
    ASSERT_TRUE(SameTerminal(want, direct)) << "step " << step;
  }
}

}  // namespace
}  // namespace zev::console
