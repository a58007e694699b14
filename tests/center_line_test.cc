/*
 * Checks how CenterText pads a text to a given width and cuts one that is too long.
 */
#include "filters/center_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_util.h"

namespace zev {
namespace {

TEST(CenterText, OddExtraSpaceGoesRight) {
  struct Case {
    size_t length;
    size_t left;
  };
  // The left share is half the extra space, rounded down: length 77 leaves 3, so 1 goes left and 2
  // right. Lengths must stay within 80, or the unsigned subtraction below wraps.
  const std::vector<Case> cases = {{80, 0}, {79, 0}, {78, 1}, {77, 1}, {0, 40}, {1, 39}, {2, 39}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'x');
    const std::string expected =
        std::string(c.left, ' ') + text + std::string(80 - c.length - c.left, ' ');
    EXPECT_EQ(CenterText(text, 80, ' '), expected);
  }
}

TEST(CenterText, OwnSpacesCountAsText) {
  EXPECT_EQ(CenterText("  ab ", 10, ' '), "    ab    ");
  EXPECT_EQ(CenterText("ab", 7, '.'), "..ab...");
  EXPECT_EQ(CenterText("abcdef", 4, ' '), "abcd");  // never wider than the field
}

}  // namespace
}  // namespace zev
