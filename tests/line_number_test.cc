/*
 * Checks the numbering of single lines without running the program. The caller owns the counter
 * and passes it to each call, which raises it for a line that is not empty and puts the new value
 * in front.
 */
#include "filters/line_number.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_util.h"

namespace zev {
namespace {

TEST(PrefixLineNumber, EmptyLinesAreNeitherNumberedNorCounted) {
  int64_t counter = 0;
  EXPECT_EQ(PrefixLineNumber("a", counter), "1   a");
  EXPECT_EQ(PrefixLineNumber("", counter), "");
  EXPECT_EQ(PrefixLineNumber("b", counter), "2   b");
  // A line holding just a blank is not empty: it gets a number, three filler blanks and then its
  // own blank.
  EXPECT_EQ(PrefixLineNumber(" ", counter), "3    ");
  EXPECT_EQ(PrefixLineNumber("c", counter), "4   c");
  EXPECT_EQ(counter, 4);
}

TEST(PrefixLineNumber, FillerNarrowsAsTheNumberGrows) {
  struct Case {
    int64_t previous;
    std::string expected;
  };
  // The last case goes past the unsigned 32-bit range.
  const std::vector<Case> cases = {
      {8, "9   x"},       {9, "10  x"},
      {98, "99  x"},      {99, "100 x"},
      {998, "999 x"},     {999, "1000 x"},
      {32766, "32767 x"}, {32767, "32768 x"},
      {65535, "65536 x"}, {4294967295, "4294967296 x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    int64_t counter = c.previous;
    EXPECT_EQ(PrefixLineNumber("x", counter), c.expected);
    EXPECT_EQ(counter, c.previous + 1);
  }
}

TEST(PrefixLineNumber, CutAt255) {
  int64_t counter = 999;
  // The prefix "1000 " takes 5 of the 255 characters, so the last 5 of the text are lost.
  ShortString result = PrefixLineNumber(std::string(255, 'y'), counter);
  EXPECT_EQ(result, "1000 " + std::string(250, 'y'));
}

}  // namespace
}  // namespace zev
