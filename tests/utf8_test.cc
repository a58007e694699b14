#include "toolkit/utf8.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/models.h"

namespace zev::utf8 {
namespace {

// A decoder written from the definition of the encoding, independent of the
// one under test: take the bit pattern of the lead byte, gather the
// continuation bits, then refuse overlong forms, surrogates and values above
// U+10FFFF. Returns the code point and length of the first character, or
// nothing when the text does not start with a well-formed one.
struct ModelChar {
  char32_t code;
  size_t length;
};
std::optional<ModelChar> ModelDecode(std::string_view s) {
  if (s.empty()) return std::nullopt;
  unsigned b = static_cast<unsigned char>(s[0]);
  size_t n;
  char32_t code;
  if ((b & 0x80) == 0) return ModelChar{b, 1};
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    code = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    code = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    code = b & 0x07;
  } else {
    return std::nullopt;
  }
  if (s.size() < n) return std::nullopt;
  for (size_t i = 1; i < n; ++i) {
    unsigned c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (c & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return ModelChar{code, n};
}

// gtest cannot print a char32_t.
uint32_t U(char32_t c) { return static_cast<uint32_t>(c); }

// The well-formed characters of two to four bytes and the ill-formed
// pieces of `s`, by the models of the encoding.
struct ModelCounts {
  uint64_t well_formed = 0;
  uint64_t ill_formed = 0;
};
ModelCounts ModelCount(std::string_view s) {
  using test::ScalarAt;
  using test::Utf8PieceAt;
  ModelCounts counts;
  uint32_t code;
  for (size_t at = 0; at < s.size();) {
    const size_t n = ScalarAt(s, at, code);
    if (n != 0) {
      counts.well_formed += n > 1;
      at += n;
    } else {
      ++counts.ill_formed;
      at += Utf8PieceAt(s, at);
    }
  }
  return counts;
}

size_t ModelWellFormedLength(std::string_view s) {
  size_t at = 0;
  while (at < s.size()) {
    std::optional<ModelChar> c = ModelDecode(s.substr(at));
    if (!c) break;
    at += c->length;
  }
  return at;
}

TEST(Utf8, WellFormedLengthByTheRules) {
  const std::string ascii40(40, 'a');
  struct Row {
    const char* name;
    std::string bytes;
    size_t expected;
  } rows[] = {
      {"empty", "", 0},
      {"ascii", "plain text", 10},
      {"two bytes", "caf\xC3\xA9", 5},
      {"three bytes", "\xE2\x80\x94", 3},
      {"four bytes", "\xF0\x9F\x98\x80", 4},
      {"overlong two bytes", "\xC0\xAF", 0},
      {"overlong C1", "\xC1\xBF", 0},
      {"overlong three bytes", "\xE0\x9F\xBF", 0},
      {"smallest three bytes", "\xE0\xA0\x80", 3},
      {"last before surrogates", "\xED\x9F\xBF", 3},
      {"first surrogate", "\xED\xA0\x80", 0},
      {"last surrogate", "\xED\xBF\xBF", 0},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
      {"F5 lead", "\xF5\x80\x80\x80", 0},
      {"FF byte", "ab\xFF", 2},
      {"lone continuation", "a\x80z", 1},
      {"cut two-byte sequence at the end", "ab\xC3", 2},
      {"cut three-byte sequence at the end", "ab\xE2\x80", 2},
      {"cut four-byte sequence at the end", "ab\xF0\x9F\x98", 2},
      {"three-byte sequence broken by ASCII", "\xE2\x80z", 0},
      {"code page 437 e acute", "caf\x82", 3},
      {"bad byte after a long ASCII run", ascii40 + "\xC3\xA9" + ascii40 + "\x90", 82},
      {"good after a long ASCII run", ascii40 + "\xC3\xA9" + ascii40, 82},
      {"sixteen ASCII bytes after a letter, then the end", "\xC3\xA9" + std::string(16, 'a'), 18},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WellFormedLength(row.bytes), row.expected);
    EXPECT_EQ(ModelWellFormedLength(row.bytes), row.expected);  // the model agrees with the table
    EXPECT_EQ(IsWellFormed(row.bytes), row.expected == row.bytes.size());
  }
}

TEST(Utf8, EveryShortSequenceAgreesWithTheModel) {
  // Every two-byte string, and every three-byte string whose first byte is a
  // lead of a longer sequence.
  std::string s(2, '\0');
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      s[0] = static_cast<char>(a);
      s[1] = static_cast<char>(b);
      ASSERT_EQ(WellFormedLength(s), ModelWellFormedLength(s)) << a << " " << b;
      ASSERT_EQ(IsWellFormed(s), ModelWellFormedLength(s) == 2) << a << " " << b;
    }
  }
  s.assign(3, '\0');
  for (int a = 0xE0; a <= 0xF7; ++a) {
    for (int b = 0; b < 256; ++b) {
      for (int c = 0; c < 256; ++c) {
        s[0] = static_cast<char>(a);
        s[1] = static_cast<char>(b);
        s[2] = static_cast<char>(c);
        ASSERT_EQ(WellFormedLength(s), ModelWellFormedLength(s)) << a << " " << b << " " << c;
        ASSERT_EQ(IsWellFormed(s), ModelWellFormedLength(s) == 3) << a << " " << b << " " << c;
      }
    }
  }
}

TEST(Utf8, LongTextsAgreeWithTheModelWhereverTheFaultLies) {
  // Texts of up to 300 bytes (now and then 3000, past the 1 KiB steps of
  // the vector check) from well-formed characters of every length, with now
  // and then a stray byte, so that faults fall at every offset of the 32-
  // and 64-byte blocks and across their edges; in half of them most
  // characters are ASCII, so that blocks of plain ASCII follow a sequence
  // left open.
  std::mt19937 random(12);
  const std::string pieces[] = {"a",
                                "Z",
                                " ",
                                "\xC3\xA9",
                                "\xCE\xA9",
                                "\xE4\xB8\xAD",
                                "\xED\x9F\xBF",
                                "\xF0\x9F\x98\x80",
                                "\xF4\x8F\xBF\xBF"};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const size_t length = random() % 8 == 0 ? random() % 3000 : random() % 300;
    const bool mostly_ascii = round % 2 == 1;
    while (text.size() < length) {
      if (random() % (mostly_ascii ? 400 : 40) == 0) {
        text += static_cast<char>(random() % 256);
      } else if (mostly_ascii && random() % 50 != 0) {
        text += 'a';
      } else {
        text += pieces[random() % std::size(pieces)];
      }
    }
    if (random() % 4 == 0 && !text.empty()) text.pop_back();  // maybe cut the last character
    ASSERT_EQ(IsWellFormed(text), ModelWellFormedLength(text) == text.size()) << round;
    SequenceCounter counter;
    const size_t cut = text.empty() ? 0 : random() % text.size();
    counter.Feed(std::string_view(text).substr(0, cut));
    counter.Feed(std::string_view(text).substr(cut));
    counter.Finish(true);
    const ModelCounts model = ModelCount(text);
    ASSERT_EQ(counter.well_formed(), model.well_formed) << round;
    ASSERT_EQ(counter.ill_formed(), model.ill_formed) << round;
  }
}

TEST(Utf8, EveryScalarValueEncodesAndDecodes) {
  char out[4];
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    size_t n = Encode(code, out);
    std::string_view bytes(out, n);
    std::optional<ModelChar> model = ModelDecode(bytes);
    ASSERT_TRUE(model && model->code == code && model->length == n) << std::hex << U(code);
    Char c = Decode(out, out + n);
    ASSERT_TRUE(c.valid && c.code == code && c.length == n) << std::hex << U(code);
  }
}

TEST(Utf8, IllFormedPiecesDecodeAsOneCharacterEach) {
  struct Row {
    const char* name;
    std::string bytes;
    std::vector<size_t> lengths;  // bytes per character
  } rows[] = {
      {"lone continuation bytes", "\x80\xBF", {1, 1}},
      {"cut three-byte sequence then ASCII", "\xE2\x80z", {2, 1}},
      {"cut four-byte sequence then ASCII", "\xF0\x9F\x98z", {3, 1}},
      {"surrogate: lead, then two lone continuations", "\xED\xA0\x80", {1, 1, 1}},
      {"overlong", "\xC0\xAF", {1, 1}},
      {"mixed", "a\xC3\xA9\xFFz", {1, 2, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<size_t> lengths;
    const char* p = row.bytes.data();
    const char* e = p + row.bytes.size();
    while (p != e) {
      Char c = Decode(p, e);
      lengths.push_back(c.length);
      p += c.length;
    }
    EXPECT_EQ(lengths, row.lengths);
    EXPECT_EQ(CountChars(row.bytes), row.lengths.size());
  }
}

TEST(Utf8, SequencesCountedInPiecesSplitAnywhere) {
  const struct {
    std::string text;
    uint64_t cut_at_end;  // 1 when a sequence is cut by the end
  } rows[] = {
      {"caf\xC3\xA9 na\xC3\xAFve \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80!", 0},
      {"caf\xC3\xA9 \xED\xA0\x80", 0},  // a surrogate: three ill-formed bytes
      {"ok \xF0\x9F\x98", 1},
      {"\xE2\x82x\xC3", 1},  // a cut sequence, then one at the end
      {"\xC3", 1},
      {"plain", 0},
  };
  for (const auto& row : rows) {
    const std::string& text = row.text;
    const ModelCounts model = ModelCount(text);
    // At the end of a window, a sequence cut there is not counted.
    const uint64_t cut_at_end = row.cut_at_end;
    for (size_t cut1 = 0; cut1 <= text.size(); ++cut1) {
      for (size_t cut2 = cut1; cut2 <= text.size(); ++cut2) {
        SCOPED_TRACE(testing::Message() << text << " cut at " << cut1 << " and " << cut2);
        for (bool text_ends : {true, false}) {
          SequenceCounter counter;
          counter.Feed(std::string_view(text).substr(0, cut1));
          counter.Feed(std::string_view(text).substr(cut1, cut2 - cut1));
          counter.Feed(std::string_view(text).substr(cut2));
          counter.Finish(text_ends);
          EXPECT_EQ(counter.well_formed(), model.well_formed);
          EXPECT_EQ(counter.ill_formed(), model.ill_formed - (text_ends ? 0 : cut_at_end));
        }
      }
    }
  }
}

TEST(Utf8, CountsAndPrefixesInCharacters) {
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // a é 中 😀 z
  EXPECT_EQ(CountChars(text), 5u);
  const size_t prefix[] = {0, 1, 3, 6, 10, 11, 11};
  for (size_t n = 0; n < 7; ++n) EXPECT_EQ(PrefixBytes(text, n), prefix[n]) << n;
  const std::string long_ascii(100, 'x');
  EXPECT_EQ(PrefixBytes(long_ascii + "\xC3\xA9", 101), 102u);
  EXPECT_EQ(PrefixBytes(long_ascii, 37), 37u);
}

TEST(Utf8, PrefixesAgreeWithTheModelOnAnyBytes) {
  // Texts of a few hundred bytes, well-formed or with an ill-formed piece
  // somewhere; the model counts its own characters one at a time.
  const std::vector<std::string> parts = {
      "a", "xyz1234 ", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\xCC\x81"};
  const std::vector<std::string> faults = {"\x80",     "\xFF",         "\xC0\xAF",
                                           "\xE4\xB8", "\xED\xA0\x80", "\xF4\x90\x80\x80"};
  std::mt19937 random(5);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t target = 200 + random() % 400;
    while (text.size() < target) text += parts[random() % parts.size()];
    if (round % 3 != 0) text.insert(random() % text.size(), faults[random() % faults.size()]);
    std::vector<size_t> starts;  // the model's character starts, and the end
    for (size_t at = 0; at < text.size();) {
      starts.push_back(at);
      std::optional<ModelChar> c = ModelDecode(std::string_view(text).substr(at));
      size_t length = 1;
      if (c) {
        length = c->length;
      } else {
        // An ill-formed piece: the longest start of a sequence that more
        // bytes could make well-formed (80s then complete it), at least one
        // byte.
        for (size_t n = 2; n <= 3 && at + n <= text.size(); ++n) {
          const std::string completed = text.substr(at, n) + std::string(4 - n, '\x80');
          std::optional<ModelChar> whole = ModelDecode(completed);
          if (whole && whole->length > n) {
            length = n;
          } else {
            break;
          }
        }
      }
      at += length;
    }
    starts.push_back(text.size());
    for (size_t n : {size_t{0}, size_t{1}, size_t{8}, size_t{100}, size_t{255}, size_t{1000}}) {
      SCOPED_TRACE(std::to_string(round) + " " + std::to_string(n));
      EXPECT_EQ(PrefixBytes(text, n), starts[std::min(n, starts.size() - 1)]);
    }
  }
}

TEST(Utf8, SimpleCaseMapping) {
  struct Row {
    char32_t code, upper, lower;
  } rows[] = {
      {U'a', U'A', U'a'},       {U'Z', U'Z', U'z'}, {U'1', U'1', U'1'}, {0xE9, 0xC9, 0xE9},  // é
      {0xC4, 0xC4, 0xE4},                                                                    // Ä
      {0x3C9, 0x3A9, 0x3C9},                                                                 // ω
      {0x3A9, 0x3A9, 0x3C9},                                                                 // Ω
      {0xDF, 0xDF, 0xDF},        // ß has no one-character capital
      {0xFF, 0x178, 0xFF},       // ÿ
      {0x434, 0x414, 0x434},     // д
      {0x130, 0x130, U'i'},      // İ
      {0x1C5, 0x1C4, 0x1C6},     // ǅ
      {0x4E2D, 0x4E2D, 0x4E2D},  // 中
      {0x2014, 0x2014, 0x2014},  // —
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.code));
    EXPECT_EQ(U(SimpleUpper(row.code)), U(row.upper));
    EXPECT_EQ(U(SimpleLower(row.code)), U(row.lower));
  }
}

TEST(Utf8, CategoriesWidthsAndBaseLetters) {
  struct Row {
    char32_t code;
    bool letter, mark, format, printable;
    unsigned width;
    char32_t base;
  } rows[] = {
      {U'a', true, false, false, true, 1, U'a'},
      {U'7', false, false, false, true, 1, U'7'},
      {U'\t', false, false, false, false, 1, U'\t'},
      {0xE9, true, false, false, true, 1, U'e'},       // é
      {0xC7, true, false, false, true, 1, U'C'},       // Ç
      {0x1D6, true, false, false, true, 1, U'u'},      // ǖ: u, diaeresis, macron
      {0xF8, true, false, false, true, 1, 0xF8},       // ø has no decomposition
      {0xDF, true, false, false, true, 1, 0xDF},       // ß
      {0x2B0, true, false, false, true, 1, 0x2B0},     // ʰ, a modifier letter
      {0x4E2D, true, false, false, true, 2, 0x4E2D},   // 中
      {0xD55C, true, false, false, true, 2, 0x1112},   // 한 starts with its first jamo
      {0xFF46, true, false, false, true, 2, 0xFF46},   // fullwidth f
      {0x3000, false, false, false, true, 2, 0x3000},  // ideographic space
      {0x301, false, true, false, true, 0, 0x301},     // combining acute
      {0x903, false, true, false, true, 0, 0x903},     // a spacing mark
      {0x20DD, false, true, false, true, 0, 0x20DD},   // enclosing circle
      {0x200D, false, false, true, false, 0, 0x200D},  // zero width joiner
      {0xFEFF, false, false, true, false, 0, 0xFEFF},  // byte-order mark
      {0xAD, false, false, true, false, 0, 0xAD},      // soft hyphen
      {0x85, false, false, false, false, 1, 0x85},     // a C1 control
      {0x2014, false, false, false, true, 1, 0x2014},  // —
      {0xBD, false, false, false, true, 1, 0xBD},      // ½, ambiguous width
      {0x1F600, false, false, false, true, 2, 0x1F600},
      {0x2126, true, false, false, true, 1, 0x3A9},  // the ohm sign is omega
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.code));
    EXPECT_EQ(IsLetter(row.code), row.letter);
    EXPECT_EQ(IsMark(row.code), row.mark);
    EXPECT_EQ(IsFormat(row.code), row.format);
    EXPECT_EQ(IsPrintable(row.code), row.printable);
    EXPECT_EQ(DisplayWidth(row.code), row.width);
    EXPECT_EQ(U(BaseLetter(row.code)), U(row.base));
  }
  EXPECT_EQ(DisplayWidth(std::string_view("a\xE4\xB8\xAD"
                                          "e\xCC\x81\xFF")),
            5u);  // a 中 e ́ bad
}

// Display columns by the rules, from utf8proc directly: 0 for marks and
// format characters, 2 for the wide ones, 1 for the rest.
unsigned WidthModel(char32_t code) {
  if (code < 0x80) return 1;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(code))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_CF:
      return 0;
    default:
      return utf8proc_charwidth(static_cast<utf8proc_int32_t>(code)) == 2 ? 2 : 1;
  }
}

TEST(Utf8, DisplayWidthOfEveryCharacter) {
  // Each scalar value alone and between tabs (a control, so each is a
  // cluster of its own), in the order of the code points and then
  // backwards (so that no block of them is looked at first from its
  // start), with an ill-formed byte now and then, which counts 1.
  for (bool backwards : {false, true}) {
    std::string text;
    size_t expected = 0;
    for (char32_t k = 0; k <= 0x10FFFF; ++k) {
      const char32_t code = backwards ? 0x10FFFF - k : k;
      if (code >= 0xD800 && code <= 0xDFFF) continue;
      char bytes[kMaxCharBytes];
      const std::string one(bytes, Encode(code, bytes));
      ASSERT_EQ(DisplayWidth(one), WidthModel(code)) << U(code);
      text += one;
      text += '\t';
      expected += WidthModel(code) + 1;
      if (code % 101 == 0) {
        text += "\xFF";
        expected += 1;
      }
    }
    EXPECT_EQ(DisplayWidth(text), expected);
  }
}

// The columns a terminal gives each cluster, written out by hand.
TEST(Utf8, DisplayWidthOfClusters) {
  struct Row {
    const char* name;
    std::string text;
    size_t width;
  } rows[] = {
      {"family: a ZWJ sequence of wide emoji", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 2},
      {"thumbs up with a skin tone", "\U0001F44D\U0001F3FD", 2},
      {"a heart with VS16", "\u2764\uFE0F", 2},
      {"a heart alone", "\u2764", 1},
      {"a raised finger (narrow) with a skin tone", "\u261D\U0001F3FD", 2},
      {"a white flag, VS16, ZWJ, rainbow", "\U0001F3F3\uFE0F\u200D\U0001F308", 2},
      {"a flag: two regional indicators", "\U0001F1EB\U0001F1F7", 2},
      {"one regional indicator", "\U0001F1EB", 1},
      {"two flags", "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", 4},
      {"a keycap with VS16", "1\uFE0F\u20E3", 2},
      {"a keycap without VS16", "1\u20E3", 1},
      {"hangul syllable as conjoining jamo", "\u1112\u1161\u11AB", 2},
      {"hangul syllable precomposed", "\uD55C", 2},
      {"a letter and a mark", "e\u0301", 1},
      {"a wide letter and a mark", "\u4E2D\u0301", 2},
      {"a mark alone", "\u0301\u0323", 0},
      {"a joiner alone", "\u200D", 0},
      {"a letter and a joiner", "a\u200Db", 2},
      {"a letter and a skin tone", "a\U0001F3FD", 1},
      {"ill-formed bytes", "\xFF\xC3", 2},
      {"ASCII with a mark after a word", "abcdefgh\u0301ij", 10},
      {"a line of them", "x \U0001F44D\U0001F3FD \u2764\uFE0F \u1112\u1161\u11AB", 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(DisplayWidth(row.text), row.width);
    std::string_view rest = row.text;
    if (ClusterBytes(rest) == rest.size()) {
      EXPECT_EQ(ClusterWidth(rest), row.width);
    }
  }
}

// The quick way over text whose characters stand alone agrees with the
// plain rule, a cluster at a time, on text mixed from every kind.
TEST(Utf8, DisplayWidthAgreesWithClusterByCluster) {
  const char* pieces[] = {
      "a",          "1",          " ",          "\t",         "\xFF",   "\xC3",   "\u00E9",
      "\u4E2D",     "\u0301",     "\u200D",     "\uFE0F",     "\u20E3", "\u2764", "\u261D",
      "\u1112",     "\u1161",     "\u11AB",     "\uD55C",     "\u0E33", "\u0600", "\u00AD",
      "\U0001F44D", "\U0001F3FD", "\U0001F1EB", "\U0001F468", "\u0E01", "\uFF46", "abcdefghij"};
  uint32_t seed = 7;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int n = 1 + round % 12;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += pieces[(seed >> 16) % std::size(pieces)];
    }
    size_t expected = 0;
    for (std::string_view rest = text; !rest.empty();) {
      const size_t bytes = ClusterBytes(rest);
      expected += ClusterWidth(rest.substr(0, bytes));
      rest.remove_prefix(bytes);
    }
    ASSERT_EQ(DisplayWidth(text), expected) << text;
  }
}

// Text mixed from pieces of every kind a cluster step meets: ASCII, letters
// of two bytes and three, combining marks after ASCII and after them, a
// joiner, emoji with skin tones and VS16, flags, Hangul jamo, a prepended
// mark, controls, the soft hyphen, ill-formed bytes.
std::string MixedText(uint32_t& seed, int pieces) {
  static const char* const kPieces[] = {"a",          "Z",
                                        " ",          "\t",
                                        "\x7F",       "\xFF",
                                        "\xC3",       "\xE4\xB8",
                                        "\u00E9",     "\u03B1",
                                        "\u0416",     "\u00AD",
                                        "\u0085",     "\u4E2D",
                                        "\u0301",     "\u0323",
                                        "\u05B0",     "\u0903",
                                        "\u200D",     "\uFE0F",
                                        "\u20E3",     "\u2764",
                                        "\u261D",     "\u1112",
                                        "\u1161",     "\u11AB",
                                        "\uD55C",     "\u0600",
                                        "\u00A9",     "\U0001F44D",
                                        "\U0001F3FD", "\U0001F1EB",
                                        "\U0001F468", "\uFF46",
                                        "abcdefghij", "1",
                                        "e\u0301",    "\u00E9t\u00E9",
                                        "\u0E33",     "\u200B",
                                        "\U0001F3F3"};
  std::string text;
  for (int i = 0; i < pieces; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += kPieces[(seed >> 16) % std::size(kPieces)];
  }
  return text;
}

// A cluster at a time, the quick step and the plain rules agree, wherever
// a text starts and ends.
TEST(Utf8, ClusterStepsAgreeWithTheRules) {
  uint32_t seed = 11;
  const ClusterStepper stepper;
  for (int round = 0; round < 20000; ++round) {
    const std::string text = MixedText(seed, 1 + round % 14);
    const char* p = text.data();
    const char* const e = p + text.size();
    for (std::string_view rest = text; !rest.empty();) {
      const size_t bytes = ClusterBytes(rest);
      const unsigned width = ClusterWidth(rest.substr(0, bytes));
      const ClusterSpan plain = NextCluster(p, e);
      const ClusterSpan quick = stepper.Next(p, e);
      ASSERT_EQ(plain.end - p, static_cast<ptrdiff_t>(bytes)) << text;
      ASSERT_EQ(plain.width, width) << text;
      ASSERT_EQ(quick.end - p, static_cast<ptrdiff_t>(bytes)) << text;
      ASSERT_EQ(quick.width, width) << text;
      rest.remove_prefix(bytes);
      p += bytes;
    }
  }
}

// The columns of a text by the rules: its clusters one at a time.
size_t ClusterByCluster(std::string_view text) {
  size_t width = 0;
  while (!text.empty()) {
    const size_t bytes = ClusterBytes(text);
    width += ClusterWidth(text.substr(0, bytes));
    text.remove_prefix(bytes);
  }
  return width;
}

// Widths worked out by hand where the count goes by blocks of 16 and 32
// bytes: characters of two and three bytes across a block's edge, a mark
// or a joiner as the first byte of a block (joining the character before
// it), the soft hyphen and the pictographs of the two-byte range, a CR,
// ill-formed bytes and the overlong and surrogate forms of three bytes.
TEST(Utf8, DisplayWidthAcrossBlockEdges) {
  const std::string a15(15, 'a');
  const std::string a31(31, 'a');
  const std::string a63(63, 'a');
  struct Row {
    std::string text;
    size_t width;
  } rows[] = {
      {"", 0},
      {a15 + "\u00E9", 16},                                  // é across the first edge
      {a31 + "\u00E9" + a31, 63},                            // and the second
      {a15 + "\u4E2D", 17},                                  // a wide letter across it
      {std::string(14, 'a') + "\u4E2D" + a15, 31},           // its last byte past it
      {a15 + "e\u0301", 16},                                 // the mark opens the next block
      {a31 + "\u0301" + "b", 32},                            // a mark after the block's last letter
      {a15 + "\u00AD" + a15, 30},                            // the soft hyphen takes no column
      {a31 + "\u00A9\uFE0F", 33},                            // © with VS16 is wide
      {a15 + "\u00A9" + a15, 31},                            // © alone is one column
      {a15 + "\r" + a15, 31},                                // a CR alone is one
      {a15 + "\xFF" + a15, 31},                              // an ill-formed byte is one
      {a15 + "\xC3", 16},                                    // a lead byte cut short
      {a15 + "\xE0\x80\x80" + a15, 33},                      // overlong: three pieces
      {a15 + "\xED\xA0\x80" + a15, 33},                      // a surrogate: three pieces
      {a15 + "\xE4\xB8" + a15, 31},                          // a cut sequence is one piece
      {a63 + "\U0001F44D\U0001F3FD" + "z", 66},              // thumbs up, skin tone, at 64
      {"x\u200D" + a31 + "\U0001F468\u200D\U0001F469", 34},  // joiners, a family
      {std::string(40, ' ') + "\u0416\u03B1\u00E9\u4E2D", 45},
      {"\u0301" + a31, 31},  // a mark that starts the text
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(DisplayWidth(row.text), row.width);
    EXPECT_EQ(ClusterByCluster(row.text), row.width);
  }
}

// The count by blocks agrees with the rules, a cluster at a time, on texts
// long enough for several blocks, with characters of every kind at every
// place of a block and at its end; the count asked to stop at a limit
// gives the width when it is within the limit and more when it is not.
TEST(Utf8, DisplayWidthByBlocksAgreesWithTheRules) {
  static const char* const kLetters[] = {"a",      " ",      "\u00E9", "\u0416", "\u03B1", "\u05D0",
                                         "\u4E2D", "\u3042", "\u2019", "\u00BF", "\u1EBF"};
  uint32_t seed = 13;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 30000; ++round) {
    // Mostly letters that stand alone, a run of ASCII now and then, and a
    // few pieces of any kind among them.
    std::string text;
    const size_t size = next() % 140;
    while (text.size() < size) {
      const unsigned pick = next() % 16;
      if (pick < 10) {
        text += kLetters[next() % std::size(kLetters)];
      } else if (pick < 12) {
        text += std::string(next() % 40, 'a' + static_cast<char>(next() % 26));
      } else {
        text += MixedText(seed, 1);
      }
    }
    const size_t expected = ClusterByCluster(text);
    ASSERT_EQ(DisplayWidth(text), expected) << text;
    const size_t limit = next() % 120;
    const size_t limited = DisplayWidth(text, limit);
    if (expected <= limit) {
      ASSERT_EQ(limited, expected) << text << " limit " << limit;
    } else {
      ASSERT_GT(limited, limit) << text << " limit " << limit;
    }
  }
}

// The one-column measure: true exactly when every character is ASCII or a
// character below U+0800 of no special grapheme-break class (or a control)
// that is one column wide, by utf8proc's own properties; then the count of
// characters and the offset of the one asked for, by the model of the
// encoding. Texts of every length around the eight-byte steps, with the
// first other character anywhere.
TEST(Utf8, OneColumnMeasureAgreesWithTheModel) {
  const ClusterStepper stepper;
  const char* const kOneColumn[] = {"a",      " ",      "\t",     "\u00E9", "\u03B1",
                                    "\u0416", "\u0085", "\u00D7", "\u05D0", "xy"};
  const char* const kOthers[] = {"\u0301", "\u00AD", "\u4E2D",     "\xFF",   "\xC3",
                                 "\u0600", "\u00A9", "\U0001F44D", "\u200D", "\u0903"};
  auto one_column = [](std::string_view text) {
    uint32_t code;
    for (size_t at = 0, n; at < text.size(); at += n) {
      n = test::ScalarAt(text, at, code);
      if (n == 0 || code >= 0x800) return false;
      if (code < 0x80) continue;
      const auto* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(code));
      const int cls = property->boundclass;
      const bool narrow = property->category != UTF8PROC_CATEGORY_MN &&
                          property->category != UTF8PROC_CATEGORY_MC &&
                          property->category != UTF8PROC_CATEGORY_ME &&
                          property->category != UTF8PROC_CATEGORY_CF &&
                          utf8proc_charwidth(static_cast<utf8proc_int32_t>(code)) != 2;
      if (!narrow || (cls != UTF8PROC_BOUNDCLASS_OTHER && cls != UTF8PROC_BOUNDCLASS_CONTROL)) {
        return false;
      }
    }
    return true;
  };
  uint32_t seed = 5;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int n = static_cast<int>(next() % 30);
    const int other_at = round % 3 == 0 ? -1 : static_cast<int>(next() % 31);
    for (int i = 0; i < n; ++i) {
      text += i == other_at ? kOthers[next() % std::size(kOthers)]
                            : kOneColumn[next() % std::size(kOneColumn)];
    }
    const size_t at = next() % 40;
    const ClusterStepper::OneColumnText got = stepper.MeasureOneColumn(text, at);
    ASSERT_EQ(got.one_column, one_column(text)) << text;
    if (!got.one_column) continue;
    size_t chars = 0;
    size_t offset = text.size();
    for (size_t k = 0; k < text.size(); k += test::Utf8PieceAt(text, k), ++chars) {
      if (chars == at) offset = k;
    }
    ASSERT_EQ(got.columns, chars) << text;
    ASSERT_EQ(got.offset, offset) << text << " at " << at;
    ASSERT_EQ(DisplayWidth(text), chars) << text;
  }
  // Asked to stop past the character `at`: the same, or, when it stops
  // early, more than `at` characters, the offset of that one, and all of
  // one column up to the first after it that is not a space.
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int n = static_cast<int>(next() % 40);
    const int other_at = static_cast<int>(next() % 60);
    for (int i = 0; i < n; ++i) {
      text += i == other_at ? kOthers[next() % std::size(kOthers)]
                            : kOneColumn[next() % std::size(kOneColumn)];
    }
    const size_t at = next() % 30;
    const ClusterStepper::OneColumnText whole = stepper.MeasureOneColumn(text, at);
    const ClusterStepper::OneColumnText got = stepper.MeasureOneColumn(text, at, true);
    if (!got.one_column || got.columns <= at ||
        (whole.one_column && got.columns == whole.columns)) {
      ASSERT_EQ(got.one_column, whole.one_column) << text;
      ASSERT_EQ(got.columns, whole.columns) << text;
      ASSERT_EQ(got.offset, whole.offset) << text;
      continue;
    }
    size_t chars = 0;
    size_t k = 0;
    size_t offset = text.size();
    for (; k < text.size(); k += test::Utf8PieceAt(text, k), ++chars) {
      if (chars == at) offset = k;
      if (chars >= at && text[k] != ' ') break;
    }
    ASSERT_LT(k, text.size()) << text;
    ASSERT_GT(got.columns, at) << text;
    ASSERT_EQ(got.offset, offset) << text << " at " << at;
    ASSERT_TRUE(one_column(text.substr(0, k + test::Utf8PieceAt(text, k)))) << text;
  }
}

TEST(Utf8, GraphemeClusters) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<size_t> clusters;  // bytes per cluster
  } rows[] = {
      {"letters", "ab", {1, 1}},
      {"combining mark stays with its letter", "e\xCC\x81x", {3, 1}},
      {"two marks", "a\xCC\x81\xCC\xA3", {5}},
      {"emoji ZWJ sequence", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBBx", {11, 1}},
      {"flags pair up", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", {8, 8}},
      {"hangul jamo", "\xE1\x84\x80\xE1\x85\xA1z", {6, 1}},
      {"emoji with skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD!", {8, 1}},
      {"ill-formed byte before a mark", "\xFF\xCC\x81", {1, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<size_t> clusters;
    std::string_view rest = row.text;
    while (!rest.empty()) {
      size_t n = ClusterBytes(rest);
      clusters.push_back(n);
      rest.remove_prefix(n);
    }
    EXPECT_EQ(clusters, row.clusters);
  }
}

}  // namespace
}  // namespace zev::utf8
