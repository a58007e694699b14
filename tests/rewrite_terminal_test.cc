// The numeric prompts of A and E and the messages of B and G as a terminal
// shows them.
#include <gtest/gtest.h>

#include <string>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

// The colours are palette numbers in which blue is 1, not 4 as in ANSI order.
constexpr int kBlack = 0, kBlue = 1, kWhite = 15;

// Columns `from` to `to` are both included and count from 1. `At` takes the column first and
// `Text` the row first, so the arguments are easily swapped.
void ExpectColours(const Screen& s, int row, int from, int to, int fg, int bg) {
  for (int c = from; c <= to; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(s.At(c, row).fg, fg);
    EXPECT_EQ(s.At(c, row).bg, bg);
  }
}

// A command-line run has no screen of its own: each asking goes on the line
// below the cursor, in white on black from column 2 to 75.
TEST(TerminalPrompts, MarginAskedOnTheLineBelowAgainAfterABadReply) {
  TempDir dir;
  dir.Write("in.txt", "ab\r\n");
  // Each "\r" is the Enter key. "0" and "x1" are refused and "4" is taken, so three askings are
  // expected.
  Screen s = RunInTerminal({"A", "in.txt", "out.txt"}, dir.path(), {"0\r", "x1\r", "4\r"});
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(s.Text(2, 1, 10), "Working...");
  const std::string prompt = "Char position for right margin (all lines will be flush right): ";
  const char* replies[] = {"0", "x1", "4"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(replies[i]);
    // "Working..." holds row 2, so the askings fall on rows 3, 4 and 5.
    const int row = 3 + i;
    const std::string reply = replies[i];
    // The prompt has 64 characters after a blank in column 1. For "x1" that gives 1 + 64 + 2 + 13
    // = 80, the whole row.
    EXPECT_EQ(s.Text(row, 1, 80),
              " " + prompt + reply + std::string(79 - prompt.size() - reply.size(), ' '));
    ExpectColours(s, row, 2, 75, kWhite, kBlack);
    // Just outside the field, columns 1 and 76 must keep the background -1, not black.
    EXPECT_EQ(s.At(1, row).bg, -1);
    EXPECT_EQ(s.At(76, row).bg, -1);
  }
  EXPECT_EQ(s.cursor_row, 6);
  EXPECT_EQ(s.cursor_column, 1);
  EXPECT_EQ(s.Text(23, 1, 80), std::string(80, ' '));
  // Margin 4 puts two blanks before the two characters of "ab".
  EXPECT_EQ(dir.Read("out.txt"), "  ab\r\n");
}

TEST(TerminalPrompts, LengthPromptIsTheFirstThingShown) {
  TempDir dir;
  dir.Write("in.txt", "ab\r\n");
  Screen s = RunInTerminal({"E", "in.txt", "out.txt"}, dir.path(), {"3\r"});
  EXPECT_EQ(s.exit_code, 0);
  // Nothing was written on the cursor's line before: the prompt takes it.
  const std::string prompt = "Enter desired length for lines in output file (1-254): ";
  // The 2 added covers the blank in column 1 and the one-digit reply.
  EXPECT_EQ(s.Text(2, 1, static_cast<int>(prompt.size()) + 2), " " + prompt + "3");
  ExpectColours(s, 2, 2, 75, kWhite, kBlack);
  EXPECT_EQ(s.cursor_row, 3);
  EXPECT_EQ(s.cursor_column, 1);
  EXPECT_EQ(s.Text(23, 1, 80), std::string(80, ' '));
  EXPECT_EQ(dir.Read("out.txt"), "ab \r\n");
}

TEST(TerminalPrompts, KeyboardEndAtThePrompt) {
  TempDir dir;
  dir.Write("in.txt", "ab\r\n");
  // "\x04" is Ctrl-D, a terminal's usual end-of-input key, sent here in place of a reply.
  Screen s = RunInTerminal({"E", "in.txt", "out.txt"}, dir.path(), {"\x04"});
  EXPECT_EQ(s.exit_code, 1);
  const std::string text = "Error. Keyboard input ended before an answer was given.";
  EXPECT_EQ(s.Text(3, 1, static_cast<int>(text.size())), text);
  EXPECT_EQ(dir.Read("out.txt"), "");
}

TEST(TerminalMessages, WordStarOptionsReportInWhiteOnBlue) {
  TempDir dir;
  dir.Write("in.txt", "one two\r\n");
  struct Case {
    const char* option;
    std::string message;
  };
  for (const Case& c : {Case{"B", "done. File OUT.TXT has been stripped."},
                        Case{"G", "File OUT.TXT has been converted to WordStar format."}}) {
    SCOPED_TRACE(c.option);
    Screen s = RunInTerminal({c.option, "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(s.exit_code, 0);
    // "Working..." fills columns 1 to 10 and the message follows at 11. B's 37 characters
    // therefore end at column 47.
    const int end = 10 + static_cast<int>(c.message.size());
    EXPECT_EQ(s.Text(2, 1, end), "Working..." + c.message);
    ExpectColours(s, 2, 1, 10, kWhite, kBlack);
    ExpectColours(s, 2, 11, end, kWhite, kBlue);
  }
}

}  // namespace
}  // namespace zev::test
