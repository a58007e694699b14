// Option A end to end: the margin prompt read from standard input, and the
// padded lines.
#include "operations/flush_right.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_util.h"

namespace zev::test {
namespace {

// Compared byte for byte with the screen, so the closing space belongs to it. No line end follows
// it because the reply is typed on the same line.
constexpr std::string_view kPrompt =
    "Char position for right margin (all lines will be flush right): ";

size_t CountOf(const std::string& text, std::string_view part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The width is a minimum: a text already that long or longer comes back whole, so "abcd" at width
// 3 keeps its four characters.
TEST(PadOnLeft, PadsShortTextsOnly) {
  EXPECT_EQ(PadOnLeft("ab", ' ', 5), "   ab");
  EXPECT_EQ(PadOnLeft("", '.', 3), "...");
  EXPECT_EQ(PadOnLeft("abc", ' ', 3), "abc");
  EXPECT_EQ(PadOnLeft("abcd", ' ', 3), "abcd");
  EXPECT_EQ(PadOnLeft("x", '-', 255), std::string(254, '-') + "x");
  EXPECT_EQ(PadOnLeft("", ' ', 0), "");
}

TEST(OptionA, RepliesToTheMarginPrompt) {
  TempDir dir;
  dir.Write("in.txt", "ab\r\n");
  struct Case {
    const char* name;
    std::string typed;
    int margin;
    // One prompt for the accepted reply plus one for each refused line. "0\n100\n-5\n40\n" has
    // three refusals, hence 4; blank lines add none.
    size_t prompts;
  };
  const std::vector<Case> cases = {
      {"lowest", "1\n", 1, 1},
      {"highest", "99\n", 99, 1},
      {"0, 100 and -5 asked again", "0\n100\n-5\n40\n", 40, 4},
      {"not a number asked again", "abc\n12x\n+\n$\n7\n", 7, 5},
      {"hexadecimal", "$1E\n", 30, 1},
      {"between spaces", " 12 \n", 12, 1},
      {"rest of the line discarded", "12 34\n", 12, 1},
      {"a discarded rest is not the next reply", "0 40\n7\n", 7, 2},
      {"empty lines skipped without a new prompt", "\n\n \t\n12\n", 12, 1},
      {"CR LF typed line ends", "0\r\n9\r\n", 9, 2},
      {"reply without a line end", "15", 15, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunZev({"A", "in.txt", "out.txt"}, dir.path(), c.typed);
    EXPECT_EQ(r.exit_code, 0);
    // Searching backwards from position 0 can only match at the very start, so this checks a
    // prefix.
    EXPECT_EQ(r.output.rfind("Working...\n", 0), 0u) << r.output;
    EXPECT_EQ(CountOf(r.output, kPrompt), c.prompts) << r.output;
    EXPECT_EQ(r.output.find("Runtime error"), std::string::npos);
    // The input line "ab" takes two columns, so margin 40 gives 38 spaces. Margins 1 and 2 need no
    // padding, and the test keeps a negative count from turning into a huge string length.
    std::string expected = c.margin > 2 ? std::string(c.margin - 2, ' ') + "ab" : "ab";
    EXPECT_EQ(dir.Read("out.txt"), expected + "\r\n");
  }
}

TEST(OptionA, KeyboardInputEndedLeavesTheOutputEmpty) {
  TempDir dir;
  dir.Write("in.txt", "ab\r\n");
  // Input ends at once, after blank lines only, and after two refused replies.
  for (const char* typed : {"", "\n\n", "0\nabc\n"}) {
    SCOPED_TRACE(typed);
    RunResult r = RunZev({"A", "in.txt", "out.txt"}, dir.path(), typed);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.output.find("Error. Keyboard input ended before an answer was given.\n"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(dir.Exists("out.txt"));
    EXPECT_EQ(dir.Read("out.txt"), "");
  }
}

// Trailing spaces count towards the width and a tab counts as one character: "ab  " gets six
// spaces and "\tt" gets eight. Padding never shortens a line, but the 300-character one is cut to
// 255 and reported on the screen.
TEST(OptionA, LinesPaddedNeverCut) {
  TempDir dir;
  const std::string long_line(300, 'x');
  dir.Write("in.txt",
            "first\r\n"
            "ab  \r\n"
            "\r\n"
            "\tt\r\n"
            "exactly 10\r\n"
            "longer than ten\r\n" +
                long_line + "\r\nlast");
  RunResult r = RunZev({"A", "in.txt", "out.txt"}, dir.path(), "10\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "Working...\n" + std::string(kPrompt) +
                          "\nNote: 1 line longer than 255 characters was cut.\n");
  EXPECT_EQ(dir.Read("out.txt"),
            "     first\r\n"
            "      ab  \r\n"
            "          \r\n"
            "        \tt\r\n"
            "exactly 10\r\n"
            "longer than ten\r\n" +
                std::string(255, 'x') + "\r\n      last\r\n");
}

// A first byte of 1A ends the input before any line. With no keyboard input, a prompt would end in
// exit code 1, so 0 shows that none was made.
TEST(OptionA, EmptyInputAsksNothing) {
  TempDir dir;
  dir.Write("in.txt",
            "\x1A"
            "not read\r\n");
  RunResult r = RunZev({"A", "in.txt", "out.txt"}, dir.path(), "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "Working...done. File now flush right.OUT.TXT\n");
  EXPECT_EQ(dir.Read("out.txt"), "");
}

}  // namespace
}  // namespace zev::test
