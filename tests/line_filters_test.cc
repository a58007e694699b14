// End-to-end runs of the line filters C F H J L N R S U on files: output
// bytes, messages and exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_util.h"

namespace zev::test {
namespace {

std::string Repeat(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Ends every line with CR LF, the last one too; an empty list gives an empty text, which stands
// for an empty output file.
std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string result;
  for (const std::string& line : lines) result += line + "\r\n";
  return result;
}

// The fixture's seventh line is "Ab cd" 52 times, 260 characters; it is
// read as its first 255.
const std::string kLong = Repeat("Ab cd", 51);

// Runs eight of the filters on one fixture, so the expected lines differ only by what each option
// does. C has its own tests below, because the fixture's long line makes it stop.
TEST(LineFilters, EachOptionOnTheSharedFixture) {
  struct Case {
    const char* option;
    std::string done;
    std::vector<std::string> lines;
  };
  // The expected rows hold the edge cases. F capitalizes a letter after a digit or a byte above
  // 127 (1St, \x82Lan) but not after an apostrophe or a hyphen. N gives empty lines no number,
  // while S puts five blanks on them. S skips leading spaces but takes a leading tab as the code's
  // first character: \t, then 313 for T, b, d. Added prefixes count towards the limit of 255: N
  // keeps 4 + 251 characters of the long line, S 5 + 250.
  const std::vector<Case> cases = {
      {"L",
       "done. Text converted to lower case in ",
       {"hello, world  of  text", "", "\ttabbed line\t ", "  don't 1st x-ray   ",
        "\x84rger \x82lan caf\x82 \xE1\xFF", "", Repeat("ab cd", 51), "last  line"}},
      {"U",
       "done. Text converted to UPPER CASE in ",
       {"HELLO, WORLD  OF  TEXT", "", "\tTABBED LINE\t ", "  DON'T 1ST X-RAY   ",
        "\x8ERGER ELAN CAFE \xE1\xFF", "", Repeat("AB CD", 51), "LAST  LINE"}},
      {"F",
       "done. First letter of each word capitalized in ",
       {"Hello, World  Of  Text", "", "\tTabbed Line\t ", "  Don't 1St X-ray   ",
        "\x8ERger \x82Lan Caf\x82 \xE1\xFF", "", "Ab " + Repeat("Cdab ", 50) + "Cd", "Last  Line"}},
      {"R",
       "done. Text strings REVERSED in output file ",
       {"TXET  fo  dlroW ,olleH", "", " \tenil debbaT\t", "   yar-x ts1 t'nod  ",
        "\xFF\xE1 \x82"
        "fac nal\x82 regr\x8E",
        "", Repeat("dc bA", 51), "enil  tsal"}},
      {"H",
       "done. Spaces trimmed from end of each line in ",
       {"Hello, World  of  TEXT", "", "\tTabbed line", "  don't 1st x-ray",
        "\x8Erger \x82lan caf\x82 \xE1\xFF", "", kLong, "last  line"}},
      {"J",
       "done. Runs of spaces collapsed in ",
       {"Hello, World of TEXT", "", "\tTabbed line\t ", " don't 1st x-ray ",
        "\x8Erger \x82lan caf\x82 \xE1\xFF", "", kLong, "last line"}},
      {"N",
       "done. Line numbers added to ",
       {"1   Hello, World  of  TEXT", "", "2   \tTabbed line\t ", "3     don't 1st x-ray   ",
        "4   \x8Erger \x82lan caf\x82 \xE1\xFF", "", "5   " + kLong.substr(0, 251),
        "6   last  line"}},
      {"S",
       "done. SOUNDEX code for 1st word added in: ",
       {"H400 Hello, World  of  TEXT", "     ", "\t313 \tTabbed line\t ",
        "D530   don't 1st x-ray   ",
        "\x8E"
        "626 \x8Erger \x82lan caf\x82 \xE1\xFF",
        "     ", "A100 " + kLong.substr(0, 250), "L230 last  line"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    // A fresh directory for each option, so that an out.txt left by the one before cannot pass for
    // this one's output.
    TempDir dir;
    RunResult r = RunZev({c.option, FixturePath("line_filters.txt"), "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    // The fixture has one line of 305 characters.
    EXPECT_EQ(r.output, "Working..." + c.done +
                            "OUT.TXT\nNote: 1 line longer than 255 characters was cut.\n");
    EXPECT_EQ(dir.Read("out.txt"), CrLfLines(c.lines));
  }
}

// The whole output of a stopped C run. Compared for equality, it also shows that no note about cut
// lines follows the error, even where the long line exceeds 255 characters.
constexpr std::string_view kCenterStop =
    "Working...Error. Input file has lines longer than 80 characters.\n"
    "You may not use the C option on this file.\n";

TEST(LineFilters, CenterStopsAtTheLongLineOfTheSharedFixture) {
  TempDir dir;
  // The option letter is given in lower case here and in upper case in the next test; both must
  // select C.
  RunResult r = RunZev({"c", FixturePath("line_filters.txt"), "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.output, kCenterStop);
  // The six lines before the long one, each on exactly 80 characters.
  EXPECT_EQ(
      dir.Read("out.txt"),
      CrLfLines({std::string(29, ' ') + "Hello, World  of  TEXT" + std::string(29, ' '),
                 std::string(80, ' '),
                 std::string(33, ' ') + "\tTabbed line\t " + std::string(33, ' '),
                 std::string(30, ' ') + "  don't 1st x-ray   " + std::string(30, ' '),
                 std::string(31, ' ') + "\x8Erger \x82lan caf\x82 \xE1\xFF" + std::string(31, ' '),
                 std::string(80, ' ')}));
}

// An odd number of blanks puts the extra one on the right: "a" gets 39 before and 40 after, and 77
// characters get 1 and 2.
TEST(LineFilters, CenterAcceptsEightyAndStopsAtEightyOne) {
  struct Case {
    const char* name;
    std::string input;
    int exit_code;
    std::string output;
    std::string file;
  };
  // The two sides of the limit: 80 characters pass through without padding, 81 stop the run with
  // exit code 1.
  const std::string x80(80, 'x'), y81(81, 'y');
  const std::vector<Case> cases = {
      {"80 is the limit", "a\r\n" + x80 + "\r\n" + std::string(77, 'z') + "\r\n", 0,
       "Working...done. Text centered on 80 character lines in OUT.TXT\n",
       CrLfLines({std::string(39, ' ') + "a" + std::string(40, ' '), x80,
                  " " + std::string(77, 'z') + "  "})},
      {"81 stops, earlier lines kept, later ones not written",
       "ab\r\n" + x80 + "\r\n" + y81 + "\r\nafter\r\n", 1, std::string(kCenterStop),
       CrLfLines({std::string(39, ' ') + "ab" + std::string(39, ' '), x80})},
      {"first line too long leaves the output empty", y81 + "\r\n", 1, std::string(kCenterStop),
       ""},
      {"empty input", "", 0, "Working...done. Text centered on 80 character lines in OUT.TXT\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("in.txt", c.input);
    RunResult r = RunZev({"C", "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(dir.Read("out.txt"), c.file);
  }
}

// Line numbers must not wrap at 32767, the largest signed 16-bit value. The empty lines take no
// number, so an output line's position and its number drift apart.
TEST(LineFilters, NumbersStayExactPast32767) {
  // 40000 numbered lines with an empty line after every 1000th.
  std::string input;
  for (int i = 1; i <= 40000; ++i) {
    input += "text\r\n";
    if (i % 1000 == 0) input += "\r\n";
  }
  TempDir dir;
  dir.Write("in.txt", input);
  RunResult r = RunZev({"N", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "Working...done. Line numbers added to OUT.TXT\n");
  std::vector<std::string> lines;
  const std::string out = dir.Read("out.txt");
  for (size_t from = 0; from < out.size();) {
    size_t end = out.find("\r\n", from);
    // Must stop the test here: with `end` at npos, `from = end + 2` would wrap around to 1 and the
    // loop would start over without end.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(out.substr(from, end - from));
    from = end + 2;
  }
  // 40000 numbered lines and 40 empty ones. Asserted before the indexing below, which has no
  // bounds check of its own.
  ASSERT_EQ(lines.size(), 40040u);
  // Output line of number k: k - 1 plus one empty line per full thousand before it.
  auto line_of = [&](int k) { return lines[(k - 1) + (k - 1) / 1000]; };
  // Numbers are padded to three columns and followed by one blank, so the text starts in the same
  // column up to 999. From 1000 on the number takes the room it needs and the text moves right.
  EXPECT_EQ(line_of(1), "1   text");
  EXPECT_EQ(line_of(9), "9   text");
  EXPECT_EQ(line_of(10), "10  text");
  EXPECT_EQ(line_of(99), "99  text");
  EXPECT_EQ(line_of(100), "100 text");
  EXPECT_EQ(line_of(999), "999 text");
  EXPECT_EQ(line_of(1000), "1000 text");
  EXPECT_EQ(lines[1000], "");
  EXPECT_EQ(line_of(1001), "1001 text");
  EXPECT_EQ(line_of(32767), "32767 text");
  EXPECT_EQ(line_of(32768), "32768 text");
  EXPECT_EQ(line_of(40000), "40000 text");
  // 40000 is a multiple of 1000, so the output ends with an empty line, at index 40039.
  EXPECT_EQ(lines.back(), "");
}

}  // namespace
}  // namespace zev::test
