// The help screen (any single parameter) and the report of a first of three
// parameters that is not an option, in plain output and on a terminal.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

constexpr int kBlack = 0, kBlue = 1, kWhite = 15;

bool IsEmptyDirectory(const std::string& path) { return std::filesystem::is_empty(path); }

TEST(Help, AnySingleParameterWritesTheHelpTextByteForByte) {
  const std::string expected = ReadFile(FixturePath("help_text.txt"));
  for (const char* param : {"/H", "?", "U", "--help", "notes.txt"}) {
    SCOPED_TRACE(param);
    TempDir dir;
    RunResult r = RunZev({param}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, expected);
    EXPECT_TRUE(IsEmptyDirectory(dir.path()));  // nothing created
  }
}

struct HelpScreenCase {
  const char* name;
  int prompt_lines;  // shell lines above the program's first line
  int first_row;     // the row that then holds the first help line
};

TEST(Help, OnATerminalWhiteOnBlueWrittenAtTheCursorAndScrolling) {
  const std::string q_line = "ZEV Q f1 f2 -> QuickSORT of lines in F1 (MAX 625 non-blank lines). ";
  const std::string last = "ZEV J f1 f2 -> Reduce all runs of spaces in f1 to a single space in f2";
  const std::vector<HelpScreenCase> cases = {
      {"from the top", 1, 2},
      // Started on row 21, the 23 lines push the screen up by 19 rows and
      // end just as they do from the top.
      {"near the bottom", 20, 2},
  };
  for (const HelpScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string prompt;
    for (int i = 1; i < c.prompt_lines; ++i) prompt += "$\r\n";
    prompt += "$ zev /H";
    Screen s = RunInTerminal({"/H"}, dir.path(), {}, prompt);
    EXPECT_EQ(s.exit_code, 0);
    const int q_row = c.first_row + 20;
    EXPECT_EQ(s.Text(q_row, 1, static_cast<int>(q_line.size())), q_line);
    EXPECT_EQ(s.Text(c.first_row + 22, 1, static_cast<int>(last.size())), last);
    EXPECT_EQ(s.Text(c.first_row, 1, 28), "ZEV [Zevolin Text Utilities]");
    EXPECT_EQ(s.Text(c.first_row - 1, 1, 8), "$ zev /H");
    EXPECT_EQ(s.cursor_row, c.first_row + 23);
    EXPECT_EQ(s.cursor_column, 1);
    for (int col = 1; col <= static_cast<int>(q_line.size()); ++col) {
      SCOPED_TRACE(col);
      EXPECT_EQ(s.At(col, q_row).fg, kWhite);
      EXPECT_EQ(s.At(col, q_row).bg, kBlue);  // the closing blank of line 21 too
    }
    EXPECT_TRUE(IsEmptyDirectory(dir.path()));
  }
  // Unscrolled, the cells behind a line keep the terminal's own colours.
  TempDir dir;
  Screen s = RunInTerminal({"/H"}, dir.path());
  EXPECT_EQ(s.At(static_cast<int>(q_line.size()) + 1, 22).bg, -1);
  EXPECT_EQ(s.At(1, 4).bg, -1);  // the empty third line
}

struct BadOptionCase {
  const char* name;
  std::vector<std::string> args;
  const char* first_line;
};

TEST(BadOption, EchoesTheOptionUpperCasedAndTheNamesAsTyped) {
  const std::vector<BadOptionCase> cases = {
      {"lower-case k", {"k", "notes.txt", "out.txt"}, "  ZEV K notes.txt out.txt"},
      {"slash option", {"/U", "a", "b"}, "  ZEV /U a b"},
      {"whole word", {"xyz", "a", "b"}, "  ZEV XYZ a b"},
      {"names keep their case", {"m", "Notes.TXT", "Out.Txt"}, "  ZEV M Notes.TXT Out.Txt"},
      {"empty option", {"", "a", "b"}, "  ZEV  a b"},
  };
  for (const BadOptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("notes.txt", "text\r\n");
    RunResult r = RunZev(c.args, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, std::string(c.first_line) +
                            "\n      ^-- unknown or missing option.\n"
                            "Use LUFAPNCEZRSIHBGWQD or T.  Enter ZEV /H at DOS prompt for help.\n");
    EXPECT_FALSE(dir.Exists("out.txt"));
    EXPECT_FALSE(dir.Exists("b"));
  }
}

TEST(BadOption, OnATerminalWhiteOnBlackWithTheCaretUnderTheOption) {
  TempDir dir;
  Screen s = RunInTerminal({"xyz", "notes.txt", "out.txt"}, dir.path());
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_EQ(s.Text(2, 1, 27), "  ZEV XYZ notes.txt out.txt");
  EXPECT_EQ(s.Text(3, 1, 36), "      ^-- unknown or missing option.");
  EXPECT_EQ(s.At(7, 2).text, "X");
  EXPECT_EQ(s.At(7, 3).text, "^");
  const std::string hint = "Use LUFAPNCEZRSIHBGWQD or T.  Enter ZEV /H at DOS prompt for help.";
  EXPECT_EQ(s.Text(4, 1, static_cast<int>(hint.size())), hint);
  for (int c = 1; c <= static_cast<int>(hint.size()); ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(s.At(c, 4).fg, kWhite);
    EXPECT_EQ(s.At(c, 4).bg, kBlack);
  }
  EXPECT_EQ(s.At(1, 2).bg, kBlack);
  EXPECT_EQ(s.cursor_row, 5);
  EXPECT_EQ(s.cursor_column, 1);
}

}  // namespace
}  // namespace zev::test
