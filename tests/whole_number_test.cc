/*
 * Checks the parser of typed whole numbers against one table that pairs each reply with its value,
 * or with nullopt where the text must be refused. An accepted reply is an optional sign, an
 * optional $ for hexadecimal, then digits, so -$10 gives -16 but $-1 gives nothing.
 */
#include "toolkit/whole_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zev {
namespace {

TEST(ParseWholeNumber, NumbersAndNonNumbers) {
  struct Case {
    std::string reply;
    std::optional<int32_t> value;
  };
  // The limit depends on the sign: 2147483648 is refused while -2147483648 passes, and $FFFFFFFF
  // is refused, not wrapped to -1.
  const std::vector<Case> cases = {
      {"0", 0},
      {"40", 40},
      {"+7", 7},
      {"-5", -5},
      {"007", 7},
      {"$1E", 30},
      {"$1e", 30},
      {"-$10", -16},
      {"+$ff", 255},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$7FFFFFFF", 2147483647},
      {"-$80000000", INT32_MIN},
      {std::string(31, '0') + "9", 9},  // 32 characters
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"-$", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"1.5", std::nullopt},
      {"$1G", std::nullopt},
      {"$-1", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"1$", std::nullopt},
      {"0x1E", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"$80000000", std::nullopt},
      {"$FFFFFFFF", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {std::string(32, '0') + "9", std::nullopt},  // 33 characters
      {"\xb3"
       "1",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(ParseWholeNumber(c.reply), c.value);
  }
}

}  // namespace
}  // namespace zev
