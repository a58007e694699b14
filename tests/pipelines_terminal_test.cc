// Runs whose input is standard input, at a terminal: A's and E's number is
// typed at the terminal while the data comes from standard input, and a
// terminal that is itself the input is read as the user types the text.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

constexpr int kBlue = 1, kWhite = 15;

const std::string kText = "alpha beta\r\n  gamma\r\ndelta\r\n";

// The data on standard input, the number typed at the terminal: the run is
// the one on a named input with the number piped in.
TEST(PipelinesTerminal, TheNumberIsTypedAtTheTerminalWhileTheDataIsOnStandardInput) {
  struct Case {
    const char* letter;
    const char* prompt;
    int prompt_row;
  };
  const std::vector<Case> cases = {
      {"A", "Char position for right margin (all lines will be flush right): ", 3},
      {"E", "Enter desired length for lines in output file (1-254): ", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    TempDir dir;
    dir.Write("in.txt", kText);
    RunResult named = RunZev({c.letter, "in.txt", "named.txt"}, dir.path(), "12\n");
    ASSERT_EQ(named.exit_code, 0);
    TerminalOptions options;
    options.stdin_file = dir.File("in.txt");
    TerminalSession term({c.letter, "-", "out.txt"}, dir.path(), options);
    Screen s = term.Snapshot();
    const std::string prompt = c.prompt;
    EXPECT_EQ(s.Text(c.prompt_row, 2, static_cast<int>(prompt.size())), prompt);
    term.Type("12\r");
    s = term.Snapshot();
    EXPECT_EQ(s.Text(c.prompt_row, static_cast<int>(prompt.size()) + 2, 3), "12 ");
    s = term.Finish();
    EXPECT_EQ(s.exit_code, 0);
    EXPECT_EQ(dir.Read("out.txt"), dir.Read("named.txt"));
  }
}

// zev U /dev/stdin typed at a prompt: the terminal keeps its line mode and
// echo while the text is typed (its own Backspace works), and Ctrl-D ends
// the text as with any filter.
TEST(PipelinesTerminal, ATerminalThatIsTheInputKeepsItsLineModeAndEcho) {
  TempDir dir;
  TerminalSession term({"U", "/dev/stdin", "out.txt"}, dir.path());
  const struct termios mode = term.Mode();
  EXPECT_NE(mode.c_lflag & ICANON, 0u);
  EXPECT_NE(mode.c_lflag & ECHO, 0u);
  term.Type("hello worx\x7fld\r");
  // The terminal's echo, after the progress notice.
  EXPECT_EQ(term.Snapshot().Text(2, 1, 22), "Working...hello world ");
  term.Type("\x04");
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "HELLO WORLD\n");
}

// In the menu the note goes below the box, leaving the option's own text on
// the status row as it was. On a terminal whose last row is the box's or the
// note's the screen does not scroll for the end of the run: the box keeps
// its top row, and the run ends where the note left the cursor (80 x 24
// shows rows 1 to 24 of the screen, the cursor at the foot of its column).
TEST(PipelinesTerminal, TheMenuShowsTheNoteBelowTheBox) {
  const std::string note = "Note: 1 line longer than 255 characters was cut.";
  const int after_note = 2 + static_cast<int>(note.size());
  for (int rows : {25, 24}) {
    SCOPED_TRACE(rows);
    TempDir dir;
    dir.Write("in.txt", "short\r\n" + std::string(300, 'a') + "\r\nend\r\n");
    TerminalOptions size;
    size.rows = rows;
    TerminalSession term({}, dir.path(), size);
    term.Type("in.txt\r");
    term.Type("out.txt\r");
    term.Type("u\r");
    Screen s = term.Finish();
    EXPECT_EQ(s.exit_code, 0);
    EXPECT_EQ(dir.Read("out.txt"), "SHORT\r\n" + std::string(255, 'A') + "\r\nEND\r\n");
    EXPECT_EQ(s.Text(1, 1, 3), "\u250c\u2500\u2500");
    EXPECT_EQ(s.Text(2, 2, 5), " ZEV ");
    EXPECT_EQ(s.Text(22, 2, 30), " Name of Input file: in.txt   ");
    EXPECT_EQ(s.Text(23, 2, 27), " Done. Option performed: U ");
    EXPECT_EQ(s.Text(24, 1, 3), "\u2514\u2500\u2500");
    EXPECT_EQ(s.cursor_row, rows);
    EXPECT_EQ(s.cursor_column, after_note);
    if (rows == 25) {
      EXPECT_EQ(s.Text(25, 1, 80), " " + note + std::string(79 - note.size(), ' '));
      EXPECT_EQ(s.At(2, 25).fg, kWhite);
      EXPECT_EQ(s.At(2, 25).bg, kBlue);
    }
  }
}

}  // namespace
}  // namespace zev::test
