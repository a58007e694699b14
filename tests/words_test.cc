/*
 * Checks how a line is split into words under a given delimiter set, and how integers are written
 * as decimal text. The sets' members are pinned first, since the later word counts depend on them:
 * the same text can hold a different number of words under each set.
 */
#include "toolkit/words.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/test_util.h"
#include "toolkit/number_text.h"

namespace zev {
namespace {

TEST(DelimiterSets, Members) {
  int totals = 0, soundex = 0;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end. Each Contains result adds 0 or 1, so the sums are the sizes of the sets.
  for (int c = 0; c < 256; ++c) {
    totals += kTotalsDelimiters.Contains(static_cast<unsigned char>(c));
    soundex += kSoundexDelimiters.Contains(static_cast<unsigned char>(c));
  }
  EXPECT_EQ(totals, 45);
  EXPECT_EQ(soundex, 6);
  EXPECT_FALSE(kTotalsDelimiters.Contains(','));
  EXPECT_TRUE(kSoundexDelimiters.Contains(','));
  EXPECT_TRUE(kTotalsDelimiters.Contains('\t'));
  EXPECT_FALSE(kSoundexDelimiters.Contains('\t'));
  for (char c : {'-', '\'', '/', '0', '\x7f', '\xff'}) {
    EXPECT_FALSE(kTotalsDelimiters.Contains(c)) << int(c);
    EXPECT_FALSE(kSoundexDelimiters.Contains(c)) << int(c);
  }
}

TEST(Words, CountStartAndTake) {
  const DelimiterSet space_only{' '};
  struct Case {
    const char* name;
    std::string text;
    const DelimiterSet* set;
    unsigned count;
  };
  const std::vector<Case> counts = {
      {"empty", "", &kTotalsDelimiters, 0},
      {"only delimiters", " .;\t", &kTotalsDelimiters, 0},
      {"comma does not separate for T", "a,b c", &kTotalsDelimiters, 2},
      {"semicolon separates", "a;b", &kTotalsDelimiters, 2},
      {"tab separates for T", "\thi there", &kTotalsDelimiters, 2},
      {"comma separates for S", "a,b c", &kSoundexDelimiters, 3},
      {"tab is part of a word for S", "\thi there", &kSoundexDelimiters, 2},
      {"one character", "x", &kSoundexDelimiters, 1},
  };
  for (const Case& c : counts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountWords(c.text, *c.set), c.count);
  }
  std::string alternating;
  for (int i = 0; i < 128; ++i) alternating += "a ";
  // The 128 pairs make 256 characters; cutting to 255 drops only the last space, so 128 one-letter
  // words remain, the most that 255 characters can hold.
  alternating.resize(255);
  EXPECT_EQ(CountWords(alternating, space_only), 128u);

  // Positions count from 1, so the second word here starts at 7, and 0 means there is no such
  // word, as for word 0 or one past the last.
  EXPECT_EQ(WordStartPosition(2, "  ab  cd", space_only), 7u);
  EXPECT_EQ(WordStartPosition(1, "x", space_only), 1u);
  EXPECT_EQ(WordStartPosition(0, "x", space_only), 0u);
  EXPECT_EQ(WordStartPosition(3, "a b", space_only), 0u);
  EXPECT_EQ(TakeWord(1, "  hello, world", kSoundexDelimiters), "hello");
  EXPECT_EQ(TakeWord(2, "  hello, world", kSoundexDelimiters), "world");
  EXPECT_EQ(TakeWord(3, "a b", kSoundexDelimiters), "");
  EXPECT_EQ(TakeWord(0, "a b", kSoundexDelimiters), "");
  EXPECT_EQ(TakeWord(1, "\thi there", kSoundexDelimiters), "\thi");
}

TEST(NumberToText, Values) {
  // The values sit on both sides of the 16-bit and 32-bit limits. INT64_MIN has no positive
  // counterpart in int64_t, so a plain negation before writing the digits would overflow.
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {0, "0"},
      {-5, "-5"},
      {32767, "32767"},
      {65535, "65535"},
      {-32768, "-32768"},
      {INT32_MIN, "-2147483648"},
      {32768, "32768"},
      {int64_t{1} << 32, "4294967296"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(NumberToText(value), text) << value;
}

}  // namespace
}  // namespace zev
