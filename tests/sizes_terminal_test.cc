// Terminal sizes: 80 x 25 and more as the screen the menu was made for,
// 80 x 24 without the scroll, smaller ones as plain lines; and command-line
// texts on a tall terminal that never go over the shell's earlier output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

constexpr int kBlue = 1, kYellow = 14, kWhite = 15;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// 80 x 24, the usual size of a terminal window: the box takes rows 1 to 24
// without scrolling, so its top row stays, the prompts are on rows 22 and
// 23, the completion on row 23 and the cursor ends on row 24, as at 80 x 25.
TEST(TerminalSize, EightyByTwentyFourDrawsTheWholeBoxWithoutScrolling) {
  TempDir dir;
  dir.Write("notes.txt", "a\r\n\r\nb\r\n");
  TerminalOptions size;
  size.rows = 24;
  TerminalSession term({}, dir.path(), size);
  term.Type("notes.txt\r");
  term.Type("out.txt\r");
  term.Type("z\r");
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "a\r\nb\r\n");
  ASSERT_EQ(s.cells.size(), 24u);
  const std::string h = "\xe2\x94\x80";
  EXPECT_EQ(s.Text(1, 1, 80),
            "\xe2\x94\x8c" + Repeat(h, 5) + "\xe2\x94\xac" + Repeat(h, 71) + "\xe2\x94\x90" + " ");
  EXPECT_EQ(s.Text(2, 2, 5), " ZEV ");
  EXPECT_EQ(s.At(2, 2).fg, kYellow);
  EXPECT_EQ(s.Text(22, 2, 30), " Name of Input file: notes.txt");
  EXPECT_EQ(s.Text(22, 37, 20), "Output file? out.txt");
  EXPECT_EQ(s.Text(23, 2, 26), " Done. Option performed: Z");
  EXPECT_EQ(s.Text(24, 1, 80), "\xe2\x94\x94" + Repeat(h, 77) + "\xe2\x94\x98" + " ");
  EXPECT_EQ(s.At(2, 23).fg, kWhite);
  EXPECT_EQ(s.At(2, 23).bg, kBlue);
  EXPECT_EQ(s.cursor_row, 24);
  EXPECT_EQ(s.cursor_column, 1);
}

// The screen a plain dialogue leaves on a terminal `columns` wide: each
// line from column 1, wrapped at the right edge.
std::vector<std::string> WrappedRows(const std::vector<std::string>& lines, size_t columns) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) {
    for (size_t at = 0; at == 0 || at < line.size(); at += columns) {
      std::string row = line.substr(at, columns);
      rows.push_back(row + std::string(columns - row.size(), ' '));
    }
  }
  return rows;
}

// Smaller than 80 x 24: one line says why, then the dialogue goes on as
// plain lines without the box, edited by the terminal itself, so the notice
// stays on the screen; a cursor key typed into an answer is dropped whole,
// and the run completes.
TEST(TerminalSize, SmallerTerminalGetsTheNoticeAndPlainPrompts) {
  TempDir dir;
  dir.Write("notes.txt", "a\r\n\r\nb\r\n");
  TerminalOptions size;
  size.columns = 70;
  size.rows = 20;
  size.before = "";
  TerminalSession term({}, dir.path(), size);
  const std::string notice =
      "ZEV needs a terminal of at least 80 columns and 24 rows (this one has 70 x 20); the prompts "
      "follow as lines.";
  const std::string hint =
      " Press [RETURN] if you want option 'T' run WITHOUT creating output file.";
  const std::string option =
      " Enter processing option (L,U,F,A,J,P,N,C,H,E,Z,R,S,I,B,G,W,Q,D or T): ";
  Screen s = term.Snapshot();
  // Plain lines: no cursor moves, no colours, no frame.
  EXPECT_EQ(s.raw.find('\x1b'), std::string::npos);
  EXPECT_EQ(s.raw, notice + "\r\n Name of Input file: ");
  // The terminal edits the line itself: Backspace is its own, Enter too.
  // Left arrives as its escape sequence; the terminal echoes it as "^[[D".
  term.Type("notes.txx\x7ft\x1b[D\r");
  term.Type("out.txt\x1bOH\r");
  term.Type("z\r");
  s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "a\r\nb\r\n");
  const std::vector<std::string> want =
      WrappedRows({notice, " Name of Input file: notes.txt^[[D", hint, "Output file? out.txt^[OH",
                   option + "z", " Working...", " Done. Option performed: Z", ""},
                  70);
  ASSERT_LE(want.size(), 20u);
  for (int r = 1; r <= 20; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(s.Text(r, 1, 70),
              r <= static_cast<int>(want.size()) ? want[r - 1] : std::string(70, ' '));
  }
  EXPECT_EQ(s.cursor_row, static_cast<int>(want.size()));
  EXPECT_EQ(s.cursor_column, 1);
}

// Command-line mode on a 40-row terminal after 30 lines of output: the
// missing-file report goes on the line below the command, row 23 (where a
// 25-row screen had its status row) keeps the shell's text.
TEST(TerminalSize, TallTerminalCommandLineReportGoesBelowTheCommand) {
  TempDir dir;
  TerminalOptions size;
  size.rows = 40;
  size.before.clear();
  for (int i = 1; i <= 30; ++i) size.before += "earlier output line " + std::to_string(i) + "\r\n";
  size.before += "$ zev U absent.txt out.txt";
  TerminalSession term({"U", "absent.txt", "out.txt"}, dir.path(), size);
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 1);
  const std::string report = " ZEV Error. Input file [absent.txt] was not found.";
  EXPECT_EQ(s.Text(32, 1, static_cast<int>(report.size()) + 1), " " + report);
  EXPECT_EQ(s.At(2, 32).bg, kBlue);
  EXPECT_EQ(s.Text(23, 1, 24), "earlier output line 23  ");
  EXPECT_EQ(s.At(2, 23).bg, -1);
  EXPECT_EQ(s.Text(31, 1, 26), "$ zev U absent.txt out.txt");
  EXPECT_EQ(s.cursor_row, 33);
  EXPECT_EQ(s.cursor_column, 1);
}

// A's prompt on a tall terminal: below "Working...", then the run goes on
// below it; nothing is written on row 23.
TEST(TerminalSize, TallTerminalNumberPromptGoesBelowTheCursor) {
  TempDir dir;
  dir.Write("in.txt", "ab\r\n");
  TerminalOptions size;
  size.rows = 40;
  size.before.clear();
  for (int i = 1; i <= 30; ++i) size.before += "earlier output line " + std::to_string(i) + "\r\n";
  size.before += "$ zev A in.txt out.txt";
  TerminalSession term({"A", "in.txt", "out.txt"}, dir.path(), size);
  term.Type("4\r");
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "  ab\r\n");
  EXPECT_EQ(s.Text(32, 1, 10), "Working...");
  EXPECT_EQ(s.Text(33, 1, 66),
            " Char position for right margin (all lines will be flush right): 4");
  EXPECT_EQ(s.Text(23, 1, 24), "earlier output line 23  ");
  EXPECT_EQ(s.cursor_row, 34);
}

}  // namespace
}  // namespace zev::test
