// Option D: the character frequency report and its percentages.
#include "operations/char_frequency.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/operation_run.h"
#include "tests/test_util.h"
#include "toolkit/case_map.h"

namespace zev::test {
namespace {

TEST(FormatPercentage, ThreeDecimalsRoundedHalfUp) {
  struct Case {
    uint64_t count;
    uint64_t total;
    const char* text;
  };
  const std::vector<Case> cases = {
      {1, 13, "7.692"},
      {3, 13, "23.077"},
      {2, 13, "15.385"},
      {1, 1, "100.000"},
      {1, 10000, "0.010"},
      {1, 200000, "0.001"},  // exactly 0.0005: half goes up
      {1, 200001, "0.000"},  // just below half
      {1, 3, "33.333"},
      {2, 3, "66.667"},
      {uint64_t{1} << 62, uint64_t{1} << 63, "50.000"},
      {UINT64_MAX / 3, UINT64_MAX, "33.333"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char out[16];
    size_t n = FormatPercentage(c.count, c.total, out);
    EXPECT_EQ(std::string(out, n), c.text);
  }
}

const char kHeader[] = "Character    Frequency        % of file\r\n\r\n";

std::string ReportStart(const std::string& name, const std::string& total) {
  return "Character frequency for file: " + name + "\r\n# of Characters read: " + total +
         "\r\n\r\n" + kHeader;
}

TEST(OptionD, ReportsEachPrintableCharacterFoldedToUpperCase) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string input;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"Hello World", "Hello World\r\n",
       ReportStart("IN.TXT", "13") +
           "Space:\t\t1\t\t7.692\r\nD\t\t1\t\t7.692\r\nE\t\t1\t\t7.692\r\nH\t\t1\t\t7.692\r\n"
           "L\t\t3\t\t23.077\r\nO\t\t2\t\t15.385\r\nR\t\t1\t\t7.692\r\nW\t\t1\t\t7.692\r\n"},
      {"a single line end", "\r\n", ReportStart("IN.TXT", "2")},
      {"tab, NUL and codes above 128 count in the total only; 127 and 128 are listed",
       std::string("\t\0\x81\xff\x7f\x80!", 7),
       ReportStart("IN.TXT", "7") +
           "!\t\t1\t\t14.286\r\n\x7f\t\t1\t\t14.286\r\n\x80\t\t1\t\t14.286\r\n"},
      {"counting stops at the first 26",
       "ab\x1a"
       "cd\r\n",
       ReportStart("IN.TXT", "2") + "A\t\t1\t\t50.000\r\nB\t\t1\t\t50.000\r\n"},
      {"symbols between the letters stay in code order", "a[A`{z",
       ReportStart("IN.TXT", "6") + "A\t\t2\t\t33.333\r\nZ\t\t1\t\t16.667\r\n[\t\t1\t\t16.667\r\n"
                                    "`\t\t1\t\t16.667\r\n{\t\t1\t\t16.667\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("in.txt", c.input);
    RunResult r = RunZev({"D", "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output,
              "Working... Characters in IN.TXT counted. Statistics reported in: OUT.TXT\n");
    EXPECT_EQ(dir.Read("out.txt"), c.report);
  }
}

TEST(OptionD, CountsPastTheRangeOf16Bits) {
  TempDir dir;
  // 30000 lines "aB" CR LF and a "c": 120001 characters; 30000 / 120001 is
  // 24.99979 percent.
  std::string text;
  for (int k = 0; k < 30000; ++k) text += "aB\r\n";
  text += "c";
  dir.Write("big.txt", text);
  RunResult r = RunZev({"D", "big.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), ReportStart("BIG.TXT", "120001") +
                                     "A\t\t30000\t\t25.000\r\nB\t\t30000\t\t25.000\r\n"
                                     "C\t\t1\t\t0.001\r\n");
}

TEST(OptionD, MenuModeMessageOnTheStatusRow) {
  TempDir dir;
  dir.Write("in.txt", "x\r\n");
  OperationResult r = RunOperation(ReportCharFrequency, RunMode::kInteractive, dir.File("in.txt"),
                                   dir.File("out.txt"));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.screen,
            " Characters in " + UpperAsciiName(dir.File("in.txt")) +
                " counted. Statistics reported in: " + UpperAsciiName(dir.File("out.txt")) + "\n");
  EXPECT_EQ(dir.Read("out.txt"),
            ReportStart(UpperAsciiName(dir.File("in.txt")), "3") + "X\t\t1\t\t33.333\r\n");
}

}  // namespace
}  // namespace zev::test
