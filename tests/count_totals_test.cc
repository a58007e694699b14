// Option T: line and word totals on the screen and in the report file.
#include "operations/count_totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/models.h"
#include "tests/operation_run.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

// The totals are passed as text, so each test spells out the exact digits it expects. "Working..."
// belongs to a run of the whole program: the last test calls the option directly and expects the
// text from "done." on.
std::string Screen(const std::string& lines, const std::string& words) {
  return "Working...done.  Number of lines: " + lines + ".  Number of words: " + words + "\n";
}

// Built with CR LF ends. Where a case may have other line ends, the caller passes the result
// through WithLineEndFor.
std::string Report(const std::string& name, const std::string& lines, const std::string& words) {
  return " File processed: " + name + "\r\nNumber of lines: " + lines +
         "\r\nNumber of words: " + words + "\r\n";
}

TEST(OptionT, CountsLinesAndWordsByItsDelimiters) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string input;
    const char* lines;
    const char* words;
    const char* note = "";  // after the totals
  };
  // Some counts traced: the ten letters a to j, each set apart by a mark, give 10 words, and "12
  // 3.4" gives 12, 3 and 4. In the last case 254 spaces put the x at character 255, so the y run
  // is cut and 1 word is left. Literals are split after \x01 and the like because a hex escape
  // would swallow a following c or d as another digit.
  const std::vector<Case> cases = {
      {"one line", "Hello World\r\n", "1", "2"},
      {"comma joins", "one,two\r\n", "1", "1"},
      {"comma and space", "one, two\r\n", "1", "2"},
      {"hyphen and apostrophe join", "well-known don't\r\n", "1", "2"},
      {"parentheses, brackets, braces and stops separate", "(a)[b]{c}d.e:f;g?h!i\"j\r\n", "1",
       "10"},
      {"digits are words", "12 3.4\r\n", "1", "3"},
      {"control characters separate",
       "a\tb\x01"
       "c\x1f"
       "d\r\n",
       "1", "4"},
      {"empty lines count as lines", "a\r\n\r\n\r\nb c\r\n", "4", "3"},
      {"last line without a line end", "a\r\nb", "2", "2"},
      {"lone LF and lone CR", "a\nb\rc\r\n", "3", "3"},
      {"26 in the middle ends the input",
       "a b\r\nc\x1a"
       "d e f\r\ng\r\n",
       "2", "3"},
      {"only the first 255 characters count",
       std::string(254, ' ') + "x " + std::string(100, 'y') + "\r\n", "1", "1",
       "Note: 1 line longer than 255 characters was cut.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("In.Txt", c.input);
    RunResult r = RunZev({"t", "In.Txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, Screen(c.lines, c.words) + c.note);
    // The input name as typed, not upper-cased.
    EXPECT_EQ(dir.Read("out.txt"), WithLineEndFor(c.input, Report("In.Txt", c.lines, c.words)));
  }
}

// The line total 40001 is above 32767, the signed 16-bit limit, and the word total 120001 is above
// 65535, the unsigned one.
TEST(OptionT, TotalsPastTheRangeOf16Bits) {
  TempDir dir;
  // 40000 lines of three words (one with a hyphen), plus a last line of one.
  std::string text;
  // A hyphen joins, so each line has three words: 3 * 40000 + 1 = 120001.
  for (int k = 0; k < 40000; ++k) text += "alpha beta-gamma (delta)\r\n";
  text += "end";
  dir.Write("big.txt", text);
  RunResult r = RunZev({"T", "big.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, Screen("40001", "120001"));
  EXPECT_EQ(dir.Read("out.txt"), Report("big.txt", "40001", "120001"));
}

TEST(OptionT, MenuWithoutAnOutputWritesNothingElse) {
  TempDir dir;
  dir.Write("in.txt", "one two\r\nthree\r\n");
  // An empty output name binds the output to standard output; only the
  // screen text may appear there.
  OperationResult r = RunOperation(CountTotals, RunMode::kInteractive, dir.File("in.txt"), "");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.screen, "done.  Number of lines: 2.  Number of words: 3\n");

  // The same call with a named output: the screen text stays as it was and the report goes to the
  // file.
  OperationResult named =
      RunOperation(CountTotals, RunMode::kInteractive, dir.File("in.txt"), dir.File("out.txt"));
  EXPECT_EQ(named.exit_code, 0);
  EXPECT_EQ(named.screen, "done.  Number of lines: 2.  Number of words: 3\n");
  // The report repeats the input name it was given, here the whole path.
  EXPECT_EQ(dir.Read("out.txt"), Report(dir.File("in.txt"), "2", "3"));
}

}  // namespace
}  // namespace zev::test
