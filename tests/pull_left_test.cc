// Option P: leading blanks and control characters removed from every line.
#include "operations/pull_left.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/test_util.h"

namespace zev::test {
namespace {

// The trimming is checked first as a function on single strings, then through the program on whole
// files, where line ends and the completion message count as well. Codes 0 to 32 are dropped from
// the start until the first higher code; from there on everything stays, later blanks included.
TEST(TrimLeading, CodesUpTo32Only) {
  EXPECT_EQ(TrimLeading("   abc"), "abc");
  // The length 10 is given because a C string would end at the leading zero byte: six codes to
  // drop, then the four of "x y ".
  EXPECT_EQ(TrimLeading(std::string("\0\x01\t\x0c \x1f"
                                    "x y ",
                                    10)),
            "x y ");
  EXPECT_EQ(TrimLeading(" \t "), "");
  EXPECT_EQ(TrimLeading(""), "");
  // Code 255 stops the trimming. Compared as a signed char it would be -1, below 32, and would be
  // lost with the blank after it.
  EXPECT_EQ(TrimLeading("\xff"
                        " a"),
            "\xff"
            " a");
  EXPECT_EQ(TrimLeading("!a"), "!a");
}

TEST(OptionP, EveryLineTrimmedOnTheLeftOnly) {
  TempDir dir;
  // Eight lines go in and eight come out: the line of blanks becomes an empty line instead of
  // vanishing, and the last line gains a line end.
  dir.Write("in.txt",
            "   first\r\n"
            "\t\tinner  and trailing  \r\n"
            "\x01\x0c\x1f control\r\n"
            "\xff"
            " kept\r\n"
            "  \t \r\n"
            "\r\n"
            "plain\r\n"
            "  last without line end");
  RunResult r = RunZev({"P", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "Working...Done. Text pulled flush left.\n");
  EXPECT_EQ(dir.Read("out.txt"),
            "first\r\n"
            "inner  and trailing  \r\n"
            "control\r\n"
            "\xff"
            " kept\r\n"
            "\r\n"
            "\r\n"
            "plain\r\n"
            "last without line end\r\n");
}

TEST(OptionP, EmptyInputGetsTheDriversCompletion) {
  TempDir dir;
  dir.Write("in.txt", "");
  RunResult r = RunZev({"P", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "Working...done. Left margin trimmed in OUT.TXT\n");
  EXPECT_EQ(dir.Read("out.txt"), "");
}

}  // namespace
}  // namespace zev::test
