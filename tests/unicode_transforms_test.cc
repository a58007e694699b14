// The UTF-8 forms of U, L, F and R against the Unicode data itself: every
// character through the case mappings and capitalised, and lines of every
// kind of cluster reversed, with the expected text worked out from utf8proc directly, one
// character at a time. The test binary runs at every vector level.
#include "filters/unicode_transforms.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <random>
#include <string>
#include <vector>

#include "simd/level.h"
#include "tests/models.h"

namespace zev {
namespace {

// One character of a test text: a scalar value, or an ill-formed piece that
// is a character of its own.
struct Piece {
  std::string bytes;
  char32_t code = 0;
  bool valid = true;
};

std::string EncodeModel(char32_t code) {
  std::string s;
  if (code < 0x80) {
    s += static_cast<char>(code);
  } else if (code < 0x800) {
    s += static_cast<char>(0xC0 | (code >> 6));
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    s += static_cast<char>(0xE0 | (code >> 12));
    s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (code >> 18));
    s += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  }
  return s;
}

Piece Scalar(char32_t code) { return {EncodeModel(code), code, true}; }
Piece Bad(std::string bytes) { return {std::move(bytes), 0, false}; }

std::string Join(const std::vector<Piece>& pieces) {
  std::string s;
  for (const Piece& p : pieces) s += p.bytes;
  return s;
}

// `got` against `expected`, a long text: where they first differ.
void ExpectSameText(const std::string& got, const std::string& expected) {
  ASSERT_EQ(got.size(), expected.size());
  if (got != expected) {
    size_t at = 0;
    while (got[at] == expected[at]) ++at;
    FAIL() << "first difference at byte " << at;
  }
}

// The simple case mappings as utf8proc gives them; ß has no one-character
// capital, so upper case keeps it.
char32_t UpperModel(char32_t c) {
  return c == 0xDF ? c : static_cast<char32_t>(utf8proc_toupper(static_cast<int32_t>(c)));
}
char32_t LowerModel(char32_t c) {
  return static_cast<char32_t>(utf8proc_tolower(static_cast<int32_t>(c)));
}
// The title case that starts a word (ß keeps, as in upper case).
char32_t TitleModel(char32_t c) {
  return c == 0xDF ? c : static_cast<char32_t>(utf8proc_totitle(static_cast<int32_t>(c)));
}

std::string MapModel(const std::vector<Piece>& pieces, bool upper) {
  std::string s;
  for (const Piece& p : pieces)
    s += p.valid ? EncodeModel(upper ? UpperModel(p.code) : LowerModel(p.code)) : p.bytes;
  return s;
}

// The ill-formed pieces, each a character of its own whatever follows: one
// that starts with a lead byte is followed by ASCII wherever it is used.
const std::vector<std::string>& BadPieces() {
  static const std::vector<std::string> bad = {"\xFF", "\x80", "\xBF",        "\xC0",
                                               "\xC1", "\xF5", "\xED",        "\xE4\xB8",
                                               "\xC3", "\xDF", "\xF0\x9F\x98"};
  return bad;
}

void AppendBad(std::vector<Piece>& pieces, size_t k, bool at_end = false) {
  const std::string& bytes = BadPieces()[k % BadPieces().size()];
  pieces.push_back(Bad(bytes));
  const unsigned first = static_cast<unsigned char>(bytes[0]);
  if (first >= 0xC2 && first <= 0xF4 && !at_end) pieces.push_back(Scalar('q'));
}

TEST(UnicodeTransforms, EveryCharacterThroughTheCaseMappings) {
  // Every scalar value, after 0 to 4 ASCII letters so that each falls at
  // every place of a vector and across its end, with ill-formed pieces
  // now and then.
  std::vector<Piece> pieces;
  size_t k = 0;
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    for (size_t f = 0; f < k % 5; ++f)
      pieces.push_back(Scalar(static_cast<char32_t>('a' + (k + f) % 26)));
    pieces.push_back(Scalar(code));
    if (++k % 97 == 0) AppendBad(pieces, k / 97);
  }
  const std::string text = Join(pieces);
  for (bool upper : {true, false}) {
    SCOPED_TRACE(upper ? "upper" : "lower");
    const std::string expected = MapModel(pieces, upper);
    const std::string got = upper ? UpperText(text) : LowerText(text);
    ExpectSameText(got, expected);
  }
}

TEST(UnicodeTransforms, EveryCharacterThroughTheFusedCaseForms) {
  // The same characters in lines of at most 255 bytes, ended by CR LF or
  // a lone LF, through the fused forms as the line loop drives them: what
  // they take from the rest of the text, and where they take nothing (a
  // character whose other case is of another size), a line the line way.
  for (const std::string line_end : {"\r\n", "\n"}) {
    const bool lf = line_end == "\n";
    std::vector<Piece> pieces;
    size_t k = 0;
    size_t line_bytes = 0;
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
      if ((code >= 0xD800 && code <= 0xDFFF) || code == '\r' || code == '\n' || code == 26)
        continue;
      for (size_t f = 0; f < k % 5; ++f)
        pieces.push_back(Scalar(static_cast<char32_t>('a' + (k + f) % 26)));
      pieces.push_back(Scalar(code));
      if (++k % 97 == 0) AppendBad(pieces, k / 97);
      line_bytes += 12;
      if (line_bytes > 20 + k % 220) {
        pieces.push_back({line_end, 0, false});  // copied as it is by the model
        line_bytes = 0;
      }
    }
    pieces.push_back({line_end, 0, false});
    const std::string text = Join(pieces);
    for (bool upper : {true, false}) {
      SCOPED_TRACE(testing::Message() << (upper ? "upper" : "lower") << (lf ? ", LF" : ", CR LF"));
      std::string got;
      std::vector<char> out(2 * text.size() + kUnicodeLineRoom);
      size_t fused = 0;
      for (size_t at = 0; at < text.size();) {
        const std::string_view rest = std::string_view(text).substr(at);
        const RunResult done =
            upper ? UpperTextRun(rest, out.data(), lf) : LowerTextRun(rest, out.data(), lf);
        if (done.taken != 0) {
          got.append(out.data(), done.written);
          at += done.taken;
          fused += done.taken;
          continue;
        }
        const size_t end = rest.find('\n') + 1;
        const std::string_view line = rest.substr(0, end - line_end.size());
        got += upper ? UpperText(line) : LowerText(line);
        got += line_end;
        at += end;
      }
      // Without vectors, lines that end in a lone LF all go the line way.
      if (VectorLevel() != Vectors::kPlain || !lf) {
        EXPECT_GT(fused, text.size() / 10 * 9);
      }
      const std::string expected = MapModel(pieces, upper);
      ExpectSameText(got, expected);
    }
  }
}

TEST(UnicodeTransforms, CaseMappingsOfShortTexts) {
  // Every length up to a few vectors, so that the vector forms end
  // everywhere; characters that change size, cross a vector's end or are
  // ill-formed at the text's end.
  const std::vector<std::vector<Piece>> mixes = {
      {Scalar(0xE9), Scalar('x'), Scalar(0x3C9)},                      // é x ω
      {Scalar(0x2C65), Scalar(0x23A), Scalar('A')},                    // ⱥ Ⱥ: sizes change
      {Scalar(0x10428), Scalar(0x4E2D), Scalar(0xFF), Scalar(0x131)},  // 𐐨 中 ÿ ı
      {Bad("\xC3"), Scalar('z'), Bad("\xE4\xB8"), Scalar('Q'), Scalar(0x1C5)},
  };
  for (size_t m = 0; m < mixes.size(); ++m) {
    for (size_t length = 0; length < 100; ++length) {
      std::vector<Piece> pieces;
      for (size_t i = 0; i < length; ++i) pieces.push_back(mixes[m][(i * 7 + m) % mixes[m].size()]);
      // An ill-formed lead last: cut by the end of the text.
      if (m == 3 && length % 2 == 1) pieces.push_back(Bad("\xE4\xB8"));
      SCOPED_TRACE("mix " + std::to_string(m) + ", length " + std::to_string(length));
      const std::string text = Join(pieces);
      EXPECT_EQ(UpperText(text), MapModel(pieces, true));
      EXPECT_EQ(LowerText(text), MapModel(pieces, false));
    }
  }
}

// F by the rules: a space or line feed makes the next letter start a word;
// a letter is upper-cased when it starts one, lowered otherwise; anything
// else is lowered and leaves a word start pending.
bool IsLetterModel(char32_t c) {
  switch (utf8proc_category(static_cast<int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

std::string CapitaliseModel(const std::vector<Piece>& pieces) {
  std::string s;
  bool pending = true;
  for (const Piece& p : pieces) {
    if (!p.valid) {
      s += p.bytes;
    } else if (p.code == ' ' || p.code == '\n') {
      s += p.bytes;
      pending = true;
    } else if (IsLetterModel(p.code)) {
      s += EncodeModel(pending ? TitleModel(p.code) : LowerModel(p.code));
      pending = false;
    } else {
      s += EncodeModel(LowerModel(p.code));
    }
  }
  return s;
}

TEST(UnicodeTransforms, CapitaliseEveryCharacterAtAWordStartAndInside) {
  // Every scalar value at the start of a word and inside one, the words
  // cut by spaces, line feeds or nothing, with things between that leave
  // a word start pending (digits, punctuation, marks, ill-formed pieces).
  std::vector<Piece> pieces;
  const char32_t between[] = {'1', '(', '\t', 0x301, 0x2014, '\r'};
  size_t k = 0;
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    ++k;
    pieces.push_back(Scalar(k % 3 == 0 ? '\n' : ' '));
    if (k % 4 == 0) pieces.push_back(Scalar(between[k % 6]));
    if (k % 11 == 0) AppendBad(pieces, k / 11);
    pieces.push_back(Scalar(code));
    for (size_t f = 0; f < k % 4; ++f) pieces.push_back(Scalar(k % 2 ? 'x' : 0xC9));
    pieces.push_back(Scalar(code));
  }
  const std::vector<Piece> expected_pieces = pieces;
  const std::string got = CapitaliseText(Join(pieces));
  const std::string expected = CapitaliseModel(expected_pieces);
  ExpectSameText(got, expected);
}

TEST(UnicodeTransforms, CapitaliseTextsOfWords) {
  // Words of letters of every size, some whose cases differ in size (ı İ
  // ⱥ Ⱥ ſ), and a titlecase letter (ǅ), at every place of the vectors.
  const std::vector<char32_t> letters = {'a',   'B',    0xE9,  0x3A9, 0x434, 0x4E2D, 0x10428, 0x131,
                                         0x130, 0x2C65, 0x23A, 0x17F, 0x1C5, 0xDF,   0xFF};
  const std::vector<char32_t> others = {' ', ' ', '\n', '.', '7', '\'', 0x2019, 0x300, 0xA0};
  std::mt19937 random(6);
  for (int round = 0; round < 3000; ++round) {
    std::vector<Piece> pieces;
    const size_t length = random() % 200;
    const unsigned rare = round % 4 == 0 ? 15 : 7;  // the letters past 'B', é, Ω, д seldom
    for (size_t i = 0; i < length; ++i) {
      if (random() % 4 == 0) {
        pieces.push_back(Scalar(others[random() % others.size()]));
      } else if (random() % 32 == 0) {
        AppendBad(pieces, random());
      } else {
        const size_t l = random() % 64;
        pieces.push_back(Scalar(letters[l < 60 ? l % 5 : 5 + (l % rare) % 10]));
      }
    }
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(CapitaliseText(Join(pieces)), CapitaliseModel(pieces));
  }
}

TEST(UnicodeTransforms, CapitaliseFusedAsTheLineLoopDrivesIt) {
  // Lines ended by CR LF or a lone LF, through F's fused form as the line
  // loop drives it (a line it leaves goes the line way), against the rules
  // a line at a time, each line first cut at 255 characters. The lines mix
  // ASCII words with letters of two, three and four bytes, letters whose
  // cases differ in size (ı İ ⱥ Ⱥ), a titlecase letter (ǅ), marks after
  // ASCII letters, a ZWJ sequence, ill-formed pieces, and lines of more
  // than 255 bytes (some of more than 255 characters), so that characters
  // meet every place of the 64-byte blocks and their ends.
  const std::vector<char32_t> letters = {'a',    'Q',    'z',    0xE9,    0x3A9, 0x434,
                                         0x1EBF, 0x4E2D, 0x3042, 0x10428, 0x131, 0x130,
                                         0x2C65, 0x23A,  0x1C5,  0xDF,    0x1F00};
  const std::vector<char32_t> others = {' ', ' ', ' ', '.', '7', 0x2019, 0x301, 0xA0, 0x3000};
  std::mt19937 random(26);
  for (const std::string line_end : {"\r\n", "\n"}) {
    const bool lf = line_end == "\n";
    std::vector<std::vector<Piece>> lines;
    for (int l = 0; l < 3000; ++l) {
      std::vector<Piece> line;
      const size_t length = l % 50 == 0 ? 200 + random() % 200 : random() % 90;
      for (size_t i = 0; i < length; ++i) {
        const unsigned pick = random() % 100;
        if (pick < 20) {
          line.push_back(Scalar(others[random() % others.size()]));
        } else if (pick < 22) {
          AppendBad(line, random());
        } else if (pick < 23) {
          // A woman technologist: a ZWJ sequence of two emoji.
          for (char32_t c : {0x1F469, 0x200D, 0x1F4BB}) line.push_back(Scalar(c));
        } else {
          const size_t k = random() % 64;
          line.push_back(Scalar(letters[k < 48 ? k % 3 : 3 + k % (letters.size() - 3)]));
        }
      }
      lines.push_back(line);
    }
    std::string text;
    std::string expected;
    for (std::vector<Piece> line : lines) {
      text += Join(line) + line_end;
      if (line.size() > 255) line.resize(255);
      expected += CapitaliseModel(line) + line_end;
    }
    SCOPED_TRACE(lf ? "LF" : "CR LF");
    std::string got;
    std::vector<char> out(2 * text.size() + kUnicodeLineRoom);
    size_t fused = 0;
    for (size_t at = 0; at < text.size();) {
      const std::string_view rest = std::string_view(text).substr(at);
      const RunResult done = CapitaliseTextRun(rest, out.data(), lf);
      if (done.taken != 0) {
        ASSERT_EQ(rest[done.taken - 1], '\n');
        got.append(out.data(), done.written);
        at += done.taken;
        fused += done.taken;
        continue;
      }
      const size_t end = rest.find('\n') + 1;
      got += CapitaliseText(test::Utf8Cut255(rest.substr(0, end - line_end.size())));
      got += line_end;
      at += end;
    }
    EXPECT_GT(fused, text.size() / 10 * 9);
    ExpectSameText(got, expected);
  }
}

TEST(UnicodeTransforms, CapitaliseFusedStopsWhereTheRunBreaks) {
  // What breaks a run of whole lines (a 26, a lone CR, the other line end),
  // at every place of the first blocks: the fused form takes whole lines
  // only, none past the break, every one that ends before it, each as the
  // rules capitalise it.
  for (const std::string line_end : {"\r\n", "\n"}) {
    const bool lf = line_end == "\n";
    for (const std::string cut : {"\x1A", "\r", lf ? "\r\n" : "\n"}) {
      for (size_t pos = 0; pos < 200; ++pos) {
        std::string text;
        std::vector<std::vector<Piece>> lines;
        for (int l = 0; l < 6; ++l) {
          std::vector<Piece> line;
          for (size_t i = 0; i < 5 + 7 * static_cast<size_t>(l); ++i) {
            line.push_back(Scalar((i + l) % 4 == 0 ? ' ' : (i + pos) % 3 == 0 ? 0x3B1 : 'x'));
          }
          lines.push_back(line);
          text += Join(line) + line_end;
        }
        const size_t at = std::min(pos, text.size());
        text.insert(at, cut);
        SCOPED_TRACE(testing::Message() << (lf ? "LF" : "CR LF") << ", break "
                                        << static_cast<int>(cut[0]) << " at " << at);
        std::vector<char> out(2 * text.size() + 16);
        const RunResult done = CapitaliseTextRun(text, out.data(), lf);
        ASSERT_LE(done.taken, at + 1);
        ASSERT_TRUE(done.taken == 0 || text[done.taken - 1] == '\n');
        size_t before = 0;  // the end of the lines that end before the break
        for (size_t end = text.find('\n'); end != std::string::npos && end + 1 < at;
             end = text.find('\n', end + 1)) {
          before = end + 1;
        }
        EXPECT_GE(done.taken, before);
        // The lines taken are the text's own (a CR LF that the break
        // completes holds the line's own CR).
        std::string expected;
        for (size_t k = 0, l = 0; k < done.taken; k = text.find('\n', k) + 1, ++l) {
          expected += CapitaliseModel(lines[l]) + line_end;
        }
        EXPECT_EQ(std::string(out.data(), done.written), expected);
      }
    }
  }
}

// N on a line of well-formed UTF-8 by the rules: a non-empty line gets the
// next number and a filler of three spaces below 10, two below 100 and one
// from then on, all cut at 255 characters; an empty line stays empty and is
// not counted.
std::string NumberTextModel(std::string_view line, int64_t& counter) {
  if (line.empty()) return "";
  ++counter;
  std::string text = std::to_string(counter);
  text.append(counter < 10 ? 3 : counter < 100 ? 2 : 1, ' ');
  size_t chars = text.size();
  for (size_t at = 0; at < line.size(); ++at) {
    const bool starts = (static_cast<unsigned char>(line[at]) & 0xC0) != 0x80;
    if (starts && ++chars > 255) break;
    text += line[at];
  }
  return text;
}

TEST(UnicodeTransforms, NumberFusedAsTheLineLoopDrivesIt) {
  // Lines of every length up to 300 bytes, some of two-, three- and
  // four-byte characters, empty ones between, numbered from where the
  // number gains a digit or loses a filler space, and from just below
  // where the fused form stops.
  const std::vector<std::string> chars = {"a", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", " "};
  for (const std::string line_end : {"\r\n", "\n"}) {
    const bool lf = line_end == "\n";
    for (const int64_t first :
         {int64_t{0}, int64_t{8}, int64_t{97}, int64_t{995}, int64_t{999'999'999'990}}) {
      std::string text;
      std::vector<std::string> lines;
      for (size_t l = 0; l < 400; ++l) {
        std::string line;
        const size_t bytes = l % 7 == 3 ? 0 : (l * 37) % 301;
        while (line.size() < bytes) line += chars[(l + line.size()) % (l % 3 == 0 ? 1 : 5)];
        lines.push_back(line);
        text += line + line_end;
      }
      SCOPED_TRACE(testing::Message() << (lf ? "LF" : "CR LF") << ", from " << first);
      std::string expected;
      int64_t model_counter = first;
      for (const std::string& line : lines) {
        expected += NumberTextModel(line, model_counter) + line_end;
      }
      std::string got;
      std::vector<char> out(8 * text.size());
      int64_t counter = first;
      size_t fused = 0;
      for (size_t at = 0; at < text.size();) {
        const std::string_view rest = std::string_view(text).substr(at);
        const RunResult done = PrefixLineNumbersTextRun(rest, counter, out.data(), lf);
        ASSERT_LE(done.written, 8 * done.taken);
        if (done.taken != 0) {
          ASSERT_EQ(rest[done.taken - 1], '\n');
          got.append(out.data(), done.written);
          at += done.taken;
          fused += done.taken;
          continue;
        }
        const size_t end = rest.find('\n') + 1;
        const std::string line = test::Utf8Cut255(rest.substr(0, end - line_end.size()));
        got.append(out.data(), PrefixLineNumberText(line, counter, out.data()));
        got += line_end;
        at += end;
      }
      EXPECT_EQ(counter, model_counter);
      if (first < 1000) {
        EXPECT_GT(fused, text.size() / 2);
      } else {
        EXPECT_LT(fused, text.size() / 10);
      }
      ASSERT_EQ(got.size(), expected.size());
      EXPECT_EQ(got, expected);
    }
  }
}

// The clusters of a line by utf8proc's rules, an ill-formed piece being
// one of its own, in reverse order; the line first cut at 255 characters.
std::string ReverseModel(std::vector<Piece> pieces) {
  if (pieces.size() > 255) pieces.resize(255);
  std::vector<std::string> clusters;
  utf8proc_int32_t state = 0;
  bool last_valid = false;
  char32_t last = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    bool starts = true;
    if (i != 0 && p.valid && last_valid) {
      starts = utf8proc_grapheme_break_stateful(static_cast<int32_t>(last),
                                                static_cast<int32_t>(p.code), &state);
    } else {
      state = 0;
    }
    if (starts) clusters.emplace_back();
    clusters.back() += p.bytes;
    last_valid = p.valid;
    last = p.code;
  }
  std::string s;
  for (size_t i = clusters.size(); i-- != 0;) s += clusters[i];
  return s;
}

TEST(UnicodeTransforms, ReverseKeepsEveryKindOfClusterWhole) {
  // The characters of every grapheme-break class and then some.
  const std::vector<char32_t> kinds = {
      'a',     'Z',     ' ',     '\t',    '\r',   '\n',   0xE9,   0xF8,    0x3B1,   0x434,
      0xAB,    0xAD,    0x85,    0x301,   0x308,  0x200D, 0xFE0F, 0x1F469, 0x1F4BB, 0x2764,
      0x1F1EB, 0x1F1F7, 0x1100,  0x1161,  0x11A8, 0xAC00, 0xAC01, 0x4E2D,  0x915,   0x94D,
      0x903,   0x600,   0x1F44D, 0x1F3FD, 0x5D0,  0x5B0,  0x627,  0x64B,   0xFEFF,  0x2028};
  // Lines mostly of plain letters, as text is, now and then another kind:
  // of any letters, of ASCII and two-byte letters alone (whose leads may
  // have other kinds of characters, as C2 and CC do), or of those and
  // three-byte ones.
  const std::vector<char32_t> plain = {'e',   'n',   ' ',    0xE9,    0xF1,
                                       0x3B5, 0x3BF, 0x4E2D, 0x1F600, '.'};
  const std::vector<char32_t> two_byte = {'e',   ' ',   '\r', 0xE9, 0x3B1,
                                          0x434, 0x7FF, 0xB5, 0xAB, 0x300};
  // Three-byte characters too, mostly plain ones (ideographs, the
  // ideographic space, a dash), now and then one of another class (a
  // Hangul syllable, a joiner, a Hangul leading consonant).
  const std::vector<char32_t> three_byte = {'e',    0xE9,   0x4E2D, 0x65E5, ' ',
                                            0x3000, 0x2014, 0xAC00, 0x200D, 0x1100};
  std::mt19937 random(17);
  for (int line = 0; line < 6000; ++line) {
    std::vector<Piece> pieces;
    const size_t length = line % 10 == 0 ? 240 + random() % 40 : random() % 90;
    const unsigned other_odds = line % 3 == 0 ? 0 : 1 + line % 7;
    const std::vector<char32_t>& pool = line / 3 % 3 == 0   ? plain
                                        : line / 3 % 3 == 1 ? two_byte
                                                            : three_byte;
    const bool only_pool = line % 4 == 1;
    for (size_t i = 0; i < length; ++i) {
      if (!only_pool && other_odds != 0 && random() % 40 < other_odds) {
        if (random() % 8 == 0) {
          AppendBad(pieces, random());
        } else {
          pieces.push_back(Scalar(kinds[random() % kinds.size()]));
        }
      } else {
        // Mostly the first six of the pool, the others seldom.
        const size_t k = random() % 64;
        pieces.push_back(Scalar(pool[k < 60 ? k % 6 : 6 + k % 4]));
      }
    }
    if (line % 50 == 7) AppendBad(pieces, random(), true);
    SCOPED_TRACE("line " + std::to_string(line));
    ASSERT_EQ(ReverseClusters(Join(pieces)), ReverseModel(pieces));
  }
}

TEST(UnicodeTransforms, ReverseAtTheEdgesOfVectors) {
  // Lead bytes cut by the line's end, and lines that fill whole vectors.
  const std::string e = "\xC3\xA9";  // é
  auto times = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  struct Row {
    std::string line, reversed;
  } rows[] = {
      {"\xC3", "\xC3"},
      {"ab" + e, e + "ba"},
      {std::string(31, 'a') + "\xC3", "\xC3" + std::string(31, 'a')},
      {times(e, 15) + "b\xC3",
       "\xC3"
       "b" +
           times(e, 15)},
      {times(e, 31) + "b\xC3",
       "\xC3"
       "b" +
           times(e, 31)},
      {times(e, 16), times(e, 16)},
      {"x" + times(e, 16) + "y", "y" + times(e, 16) + "x"},
      {times(e, 15) + "\xC3\xC3", "\xC3\xC3" + times(e, 15)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(ReverseClusters(row.line), row.reversed);
  }
}

}  // namespace
}  // namespace zev
