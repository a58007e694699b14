/*
 * Calls the line filters directly, without starting the program, mostly through tables of a line
 * and its expected result. ReplaceAll also serves as the reference for CollapseSpaces, on the
 * table and on random lines, so a change to it can fail the tests of both. Bytes above 127 are
 * written as escapes, and many cases are there to show that such bytes are not taken for negative
 * codes or for plain letters.
 */
#include "filters/simple_transforms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/test_util.h"
#include "toolkit/case_map.h"

namespace zev {
namespace {

// Shared by the tables that need just one line in and one line out; `name` only labels a failure.
struct Case {
  const char* name;
  std::string line;
  std::string expected;
};

// A space makes the next plain letter a capital, and only such a letter uses that up. In "1st
// place" the digit passes through and the "s" is still first, which gives "1St Place"; in "x-ray"
// the "x" has used it up, so the "r" stays small.
TEST(CapitaliseWords, OnlyTheSpaceStartsAWord) {
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"plain", "hello world", "Hello World"},
      {"capitals lowered", "HELLO WORLD", "Hello World"},
      {"digit leaves the start pending", "1st place", "1St Place"},
      {"hyphen does not separate, both spaces kept", "x-ray  vision", "X-ray  Vision"},
      {"parenthesis leaves the start pending", "(note) it", "(Note) It"},
      {"apostrophe", "don't stop", "Don't Stop"},
      {"tab does not separate", "a\tb c", "A\tb C"},
      {"national capital neither lowered nor a first letter",
       "\x8E"
       "PFEL",
       "\x8E"
       "Pfel"},
      {"national small letter is not the first letter", "\x82lan vital", "\x82Lan Vital"},
      {"leading spaces", "   abc", "   Abc"},
      {"high bytes kept", "\xFF\xE1 \x80z", "\xFF\xE1 \x80Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CapitaliseWords(c.line), c.expected);
  }
}

TEST(ReverseText, EveryCharacterTakesPart) {
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"one", "x", "x"},
      {"trailing spaces come first", "abc  ", "  cba"},
      {"tabs and high bytes", "\ta\xFF b",
       "b \xFF"
       "a\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReverseText(c.line), c.expected);
  }
  std::string full;
  // Codes 1 to 255, each once, so a byte that lands in the wrong place cannot be mistaken for the
  // right one.
  for (int i = 0; i < 255; ++i) full += static_cast<char>(1 + i);
  ShortString reversed = ReverseText(full);
  ASSERT_EQ(reversed.size(), 255u);
  for (size_t i = 0; i < 255; ++i) EXPECT_EQ(reversed[i], full[254 - i]);
  // Every length, so that each way of splitting a line into blocks of
  // sixteen and eight and the rest is met; nothing beyond the line written.
  for (size_t n = 0; n <= 255; ++n) {
    std::string line = full.substr(0, n);
    // Five bytes longer than the longest line and filled with a marker, so that a write past the
    // end shows up and stays inside the array.
    char out[260];
    std::memset(out, '#', sizeof(out));
    ASSERT_EQ(ReverseText(line, out), n);
    EXPECT_EQ(std::string(out, n), std::string(line.rbegin(), line.rend())) << n;
    // The byte after the text keeps its marker, so this form adds no terminating zero; the caller
    // has to use the returned length.
    EXPECT_EQ(out[n], '#') << n;
  }
}

// Trimming goes backwards from the end and stops at the first code that stays. In "a \x98" the
// last byte is 152, so the space before it is kept; as a signed char that byte would be negative
// and would be trimmed.
TEST(TrimTrailing, ControlCharactersGoCodesFrom127Stay) {
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"spaces and tabs only", " \t \t ", ""},
      {"trailing tab", "abc\t", "abc"},
      {"every control code", std::string("x\0\x01\x0C\x1F \x1B", 7), "x"},
      {"inside and start untouched", " \ta \tb", " \ta \tb"},
      {"127 stays", "a\x7F", "a\x7F"},
      {"152 stays", "a \x98", "a \x98"},
      {"255 stays", "a\xFF", "a\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TrimTrailing(c.line), c.expected);
  }
}

TEST(CollapseSpaces, RunsAnywhereBecomeOneSpace) {
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"runs at start, inside and end", "  a   b  ", " a b "},
      {"no double spaces", "a b\tc", "a b\tc"},
      {"tabs stay and do not join runs", "a \t  b\t\t", "a \t b\t\t"},
      {"255 spaces", std::string(255, ' '), " "},
      {"one space", " ", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CollapseSpaces(c.line), c.expected);
    // Replacing two spaces by one until no pair is left comes to the same result: four spaces
    // become three, two, then one.
    EXPECT_EQ(ReplaceAll(c.line, "  ", " "), c.expected);
  }
}

TEST(CollapseSpaces, SameAsRepeatedReplacementOnRandomLines) {
  // The fixed seed gives the same lines on every run, so a failure can be repeated.
  std::mt19937 random(12345);
  // Mostly spaces, so that long runs are common.
  const std::string alphabet = "     \t a\xFF";
  for (int round = 0; round < 5000; ++round) {
    // Lengths run from 0 to 255, the empty line included.
    std::string line(random() % 256, ' ');
    for (char& c : line) c = alphabet[random() % alphabet.size()];
    SCOPED_TRACE(line);
    ASSERT_EQ(CollapseSpaces(line), ReplaceAll(line, "  ", " ").View());
  }
}

// A replacement shorter than the pattern is applied until the pattern is gone. One that contains
// the pattern must still come to an end, and an empty pattern leaves the text as it is.
TEST(ReplaceAll, SearchesAgainFromTheStart) {
  struct ReplaceCase {
    const char* name;
    std::string text, pattern, replacement, expected;
  };
  const std::vector<ReplaceCase> cases = {
      // Each replacement forms a new occurrence in front: aaab, aab, ab, b.
      {"replacement forms a new occurrence", "aaab", "ab", "b", "b"},
      {"removal", "xaxbx", "x", "", "ab"},
      {"not found", "hello", "zz", "z", "hello"},
      // The repetition would never end; each original occurrence once.
      {"longer replacement", "a-b-c", "-", "--", "a--b--c"},
      {"equal length containing the pattern", "aa", "a", "a", "aa"},
      {"empty pattern", "abc", "", "x", "abc"},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReplaceAll(c.text, c.pattern, c.replacement), c.expected);
  }
}

TEST(NationalCase, LinesKeepTheirLength) {
  // The case tables are set up before the first national conversion.
  InitNationalCase();
  EXPECT_EQ(LowerNational("\x8E\x90\xA5"), "\x84\x82\xA4");  // ÄÉÑ -> äéñ
  // Code 0x82 goes to a plain "E", not to 0x90, although lowering 0x90 gives 0x82 above. Raising
  // and then lowering a line therefore need not bring it back.
  EXPECT_EQ(UpperNational("caf\x82"), "CAFE");
  EXPECT_EQ(UpperNational(""), "");
}

}  // namespace
}  // namespace zev
