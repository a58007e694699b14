// The held screen drawn cell by cell: after any run of the console's screen
// stream, a terminal kept up to date by Render shows what a terminal of the
// same size shows after a full Redraw, cell by cell and colour by colour.
// Both terminals are libvterm's, compared cell by cell with colours and
// attributes (the right half of a wide character by its text).
#include "platform/held_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/terminal_session.h"

namespace zev::console {
namespace {

using test::Emulator;
using test::SameScreen;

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
    Emulator shown(columns, rows);
    shown.Feed(Redrawn(held, columns, rows));
    held.MarkShown();
    for (int step = 0; step < 400; ++step) {
      std::string piece = Piece(random);
      held.Feed(piece.data(), piece.size());
      std::string changes;
      held.Render(changes, columns, rows, true);
      shown.Feed(changes);
      Emulator want(columns, rows);
      want.Feed(Redrawn(held, columns, rows));
      ASSERT_TRUE(SameScreen(shown.Read(), want.Read(), false)) << "step " << step;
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
  Emulator direct(80, 25);
  const std::string clear = "\x1b[0;97;44m\x1b[2J\x1b[H";
  held.Feed(clear.data(), clear.size());
  direct.Feed(clear);
  for (int step = 0; step < 400; ++step) {
    std::string piece = Piece(random, false);
    held.Feed(piece.data(), piece.size());
    direct.Feed(piece);
    Emulator want(80, 25);
    want.Feed(Redrawn(held, 80, 25));
    ASSERT_TRUE(SameScreen(want.Read(), direct.Read(), false)) << "step " << step;
  }
}

}  // namespace
}  // namespace zev::console
