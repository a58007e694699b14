/*
 * Tests Soundex coding from the bottom up: the digit table indexed by byte, then the code of a
 * word and the filter that puts this code and a space before a line. Most expectations sit in one
 * table of lines and results, worked through after the national case map has been set up. In that
 * table a line of fewer than two characters turns into five spaces.
 */
#include "filters/soundex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_util.h"
#include "toolkit/case_map.h"

namespace zev {
namespace {

TEST(SoundexLetterTable, DigitsOfBothCasesAndNothingElse) {
  const std::string groups[] = {"BFPV", "CGJKQSXZ", "DT", "L", "MN", "R"};
  int coded = 0;
  for (int c = 0; c < 256; ++c) coded += SoundexLetterTable()[c] != 0;
  EXPECT_EQ(coded, 2 * 18);  // 26 letters less A E I O U H W Y
  for (int g = 0; g < 6; ++g) {
    for (char letter : groups[g]) {
      EXPECT_EQ(SoundexLetterTable()[static_cast<unsigned char>(letter)], '1' + g) << letter;
      // Adding 32 to an ASCII capital gives its small letter, as 'B' (66) gives 'b' (98).
      EXPECT_EQ(SoundexLetterTable()[static_cast<unsigned char>(letter + 32)], '1' + g) << letter;
    }
  }
}

TEST(PrefixSoundex, CodesAndLines) {
  // Comes before the first code is made, since one case expects \x82 to be upper-cased to E.
  InitNationalCase();
  struct Case {
    const char* name;
    std::string line;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"comma ends the word", "Hello, world", "H400 Hello, world"},
      {"Rabort", "Rabort", "R163 Rabort"},
      {"Rupart", "Rupart", "R163 Rupart"},
      {"Askcrift", "Askcrift", "A261 Askcrift"},
      {"Tamczek", "Tamczek", "T520 Tamczek"},
      {"vowels do not separate equal digits", "Dokuk", "D200 Dokuk"},
      {"first letter's digit does not suppress", "Bfid", "B130 Bfid"},
      {"LLOYD", "LLOYD", "L430 LLOYD"},
      {"leading digit suppresses its letters", "1Bob", "1000 1Bob"},
      {"digits have no code", "12 apples", "1000 12 apples"},
      {"parenthesis leads", "(note) it", "(530 (note) it"},
      {"national first letter upper-cased", "\x82lan", "E450 \x82lan"},
      {"national capital stays", "\x8Erger",
       "\x8E"
       "626 \x8Erger"},
      {"16th letter is never coded", "Aeiouaeiouaeiout", "A000 Aeiouaeiouaeiout"},
      {"15th letter is", "Aeiouaeiouaeiot", "A300 Aeiouaeiouaeiot"},
      {"tab leads", "\thi there", "\t000 \thi there"},
      {"one character", "A", "     "},
      {"empty", "", "     "},
      {"two characters", "A.", "A000 A."},
      {"no word", "  ", "0000   "},
      {"leading delimiters skipped", " ;Pat", "P300  ;Pat"},
      {"four places stop", "Bcdlmr", "B234 Bcdlmr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PrefixSoundex(c.line), c.expected);
  }
  // The code is applied to the word as given, uncut.
  EXPECT_EQ(SoundexCode("Aeiouaeiouaeiout"), "A300");
  // An empty word gives the same four zeros as the line without a word in the table above.
  EXPECT_EQ(SoundexCode(""), "0000");
}

TEST(PrefixSoundex, LongLinesLoseTheirEnd) {
  std::string line(255, 'x');
  ShortString result = PrefixSoundex(line);
  // The code and its space take 5 of the 255 characters, so 250 of the x's remain. X has the digit
  // 2 and equal digits in a row count once, hence X200.
  EXPECT_EQ(result, "X200 " + std::string(250, 'x'));
}

}  // namespace
}  // namespace zev
