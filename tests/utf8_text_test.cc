// End-to-end runs on UTF-8 text: every option handles characters (code
// points, grapheme clusters, display columns) where the input is well-formed
// UTF-8, and every other input keeps its code page 437 bytes exactly.
// The literals are UTF-8, as this file is.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/models.h"
#include "tests/test_util.h"
#include "toolkit/utf8.h"

namespace zev::test {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

std::string Utf8Of(char32_t code) {
  char bytes[4];
  size_t n = 1;
  if (code < 0x80) {
    bytes[0] = static_cast<char>(code);
  } else if (code < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
    n = 2;
  } else if (code < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
    n = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (code >> 18));
    bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
    n = 4;
  }
  return std::string(bytes, n);
}

std::string Repeat(std::string_view text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string result;
  for (const std::string& line : lines) result += line + "\r\n";
  return result;
}

// Runs option `letter` on `input` (with `keyboard` for A's and E's prompt)
// and returns the output file.
std::string RunOn(const std::string& letter, const std::string& input,
                  const std::string& keyboard = "") {
  TempDir dir;
  dir.Write("in.txt", input);
  RunResult r = RunZev({letter, "in.txt", "out.txt"}, dir.path(), keyboard);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  return dir.Read("out.txt");
}

struct LineCase {
  const char* option;
  const char* keyboard;
  std::string input;     // one line, written with CR LF
  std::string expected;  // its output line, CR LF added
};

void CheckLineCases(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string(c.option) + ": " + c.input);
    const std::string out = RunOn(c.option, c.input + "\r\n", c.keyboard);
    EXPECT_EQ(out, c.expected + "\r\n");
    EXPECT_TRUE(IsWellFormedUtf8(out));
  }
}

// 300 two-byte letters: read as their first 255 characters (510 bytes).
const std::string kLongE = Repeat("é", 300);

TEST(Utf8Text, CaseOptionsByCharacter) {
  CheckLineCases({
      {"U", "", "café naïve Zoë straße Ärger", "CAFÉ NAÏVE ZOË STRAßE ÄRGER"},
      {"U", "", "Élodie naïve", "ÉLODIE NAÏVE"},
      {"U", "", "ωμέγα дом", "ΩΜΈΓΑ ДОМ"},
      {"U", "", "𐐨𐐩 (four bytes)", "𐐀𐐁 (FOUR BYTES)"},
      {"U", "", "nai\u0308ve 中文 👩‍💻 — “x”",
       "NAI\u0308VE 中文 👩‍💻 — “X”"},
      {"U", "", "ⱥ grows a byte", "Ⱥ GROWS A BYTE"},
      {"U", "", kLongE, Repeat("É", 255)},
      {"L", "", "CAFÉ ÄRGER ΩΜΈΓΑ 𐐀 Ⱥ", "café ärger ωμέγα 𐐨 ⱥ"},
      {"L", "", "— “QUOTE…” ⇔", "— “quote…” ⇔"},
      {"F", "", "élan VITAL", "Élan Vital"},
      {"F", "", "ärger ÉCOLE  ωmega 1st", "Ärger École  Ωmega 1St"},
      {"F", "", "(ÉTÉ) «über»", "(Été) «Über»"},
  });
}

TEST(Utf8Text, ReverseKeepsClustersWhole) {
  CheckLineCases({
      {"R", "", "naïve", "evïan"},
      {"R", "", "nai\u0308ve", "evi\u0308an"},
      {"R", "", "ab👩‍💻c", "c👩‍💻ba"},
      {"R", "", "中文 x", "x 文中"},
      {"R", "", "🇫🇷🇩🇪!", "!🇩🇪🇫🇷"},
      {"R", "", "👍🏽 ok", "ko 👍🏽"},
      {"R", "", kLongE + "x", Repeat("é", 255)},
  });
}

TEST(Utf8Text, SoundexOfUnicodeWords) {
  CheckLineCases({
      {"S", "", "élan", "É450 élan"},
      {"S", "", "Ärger", "Ä626 Ärger"},
      {"S", "", "Çelik, x", "Ç420 Çelik, x"},
      {"S", "", "é", "     "},  // one character, two bytes
      {"S", "", "中文", "中000 中文"},
      {"S", "", "Mëller", "M460 Mëller"},
      {"S", "", kLongE, "É000 " + Repeat("é", 250)},
  });
}

// Files of lines that end in a lone LF, each option writing the whole file
// at once, with the lines it takes in runs, a long line and an empty one
// between them.
TEST(Utf8Text, LfLinesOfFNAndS) {
  const std::string x300 = Repeat("x", 300);
  struct FileCase {
    const char* option;
    std::string input;
    std::string expected;
  };
  const std::vector<FileCase> cases = {
      {"F", "ärger ÖL\n\n中文 abc\n\u01c6emal 'x\n" + x300 + "\n\u0131i \u0130X\n",
       "Ärger Öl\n\n中文 Abc\n\u01c5emal 'X\nX" + Repeat("x", 254) + "\n\u0049i \u0130x\n"},
      {"N", Repeat("é\n", 9) + "\nab\n" + kLongE + "\nz\n",
       "1   é\n2   é\n3   é\n4   é\n5   é\n6   é\n7   é\n8   é\n9   é\n\n10  ab\n11  " +
           Repeat("é", 251) + "\n12  z\n"},
      {"S", "élan vital\ne\u0301lan\n\né\nMëller, x\n" + kLongE + "\n",
       "É450 élan vital\nÉ450 e\u0301lan\n     \n     \nM460 Mëller, x\nÉ000 " + Repeat("é", 250) +
           "\n"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(std::string(c.option) + ": " + c.input);
    EXPECT_EQ(RunOn(c.option, c.input), c.expected);
  }
}

TEST(Utf8Text, ByteOptionsCutAtCharacters) {
  const std::string e254 = Repeat("é", 254);
  CheckLineCases({
      {"H", "", "café  \t", "café"},
      {"J", "", "ä  ö   ü", "ä ö ü"},
      {"Z", "", "ärger", "ärger"},
      {"N", "", "ärger", "1   ärger"},
      {"N", "", kLongE, "1   " + Repeat("é", 251)},
      {"H", "", kLongE, Repeat("é", 255)},
      {"P", "", "  " + e254, e254.substr(0, 2 * 253)},
  });
}

TEST(Utf8Text, WidthsInDisplayColumns) {
  CheckLineCases({
      // 中文 takes four columns, é one, a combining mark none.
      {"A", "10\n", "中文 text", " 中文 text"},
      {"A", "10\n", "cafe\u0301", "      cafe\u0301"},
      {"A", "3\n", "ｆｕｌｌ", "ｆｕｌｌ"},
      {"C", "", "中文 text", std::string(35, ' ') + "中文 text" + std::string(36, ' ')},
      {"C", "", "café", std::string(38, ' ') + "café" + std::string(38, ' ')},
      {"C", "", Repeat("中", 40), Repeat("中", 40)},
      {"E", "6\n", "中文", "中文  "},
      // A cluster takes the columns a terminal gives it: the family, the
      // thumb with its skin tone, the heart with VS16 and the Hangul
      // syllable in conjoining jamo two each.
      {"A", "6\n", "👨‍👩‍👧", "    👨‍👩‍👧"},
      {"A", "6\n", "👍🏽 ❤️", " 👍🏽 ❤️"},
      {"A", "4\n", "\u1112\u1161\u11AB", "  \u1112\u1161\u11AB"},
      {"C", "", "👨‍👩‍👧",
       std::string(39, ' ') + "👨‍👩‍👧" + std::string(39, ' ')},
      {"C", "", "🇫🇷 ❤️", std::string(37, ' ') + "🇫🇷 ❤️" + std::string(38, ' ')},
      {"E", "5\n", "👍🏽❤️", "👍🏽❤️ "},
      {"E", "3\n", "\u0301x", "\u0301x  "},
  });
}

TEST(Utf8Text, CenterStopsPastEightyColumns) {
  TempDir dir;
  dir.Write("in.txt", "ok\r\n" + Repeat("中", 40) + "x\r\n");
  RunResult r = RunZev({"C", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.output.find("lines longer than 80 characters"), std::string::npos);
  EXPECT_EQ(dir.Read("out.txt"), std::string(39, ' ') + "ok" + std::string(39, ' ') + "\r\n");
}

TEST(Utf8Text, ExtendChopBreaksBetweenClusters) {
  struct Case {
    const char* name;
    std::string keyboard;
    std::string input;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"wide characters, no space",
       "3\n",
       "中文中文中\r\n",
       {"中", "", "文", "", "中", "", "文", "", "中 "}},
      {"a word cut between combining clusters",
       "2\n",
       "e\u0301e\u0301e\u0301\r\n",
       {"e\u0301e\u0301", "", "e\u0301 "}},
      {"break at the last space that fits",
       "7\n",
       "ärger über öl\r\nünd\r\n",
       {"ärger", "", "über öl", "", "ünd    "}},
      {"a cluster wider than the length stays whole",
       "1\n",
       "👩‍💻ab\r\n",
       {"👩‍💻", "", "a", "", "b"}},
      {"a ZWJ sequence takes two columns", "3\n", "👩‍💻ab\r\n", {"👩‍💻a", "", "b  "}},
      {"a carry of wide characters joined to the next line",
       "5\n",
       "中文 中\r\nx\r\n",
       {"中文", "", "中 x "}},
      {"a combining mark is no column", "4\n", "nai\u0308ve\r\n", {"nai\u0308v", "", "e   "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = RunOn("E", c.input, c.keyboard);
    EXPECT_EQ(out, CrLfLines(c.lines));
    EXPECT_TRUE(IsWellFormedUtf8(out));
  }
}

// Option E on UTF-8 text, a grapheme cluster at a time: the clusters from
// utf8proc's grapheme breaks (an ill-formed piece a cluster of its own),
// their columns from the plain cluster meter. A lone space is a space; a
// space that a mark follows is not.
struct ModelCluster {
  size_t end;  // the byte after it
  size_t columns;
  bool space;
};
std::vector<ModelCluster> ClustersModel(std::string_view text) {
  std::vector<ModelCluster> clusters;
  size_t start = 0;
  bool joinable = false;  // the character before is well-formed
  uint32_t last = 0;
  utf8proc_int32_t state = 0;
  auto close = [&](size_t end) {
    if (end == start) return;
    const std::string_view bytes = text.substr(start, end - start);
    clusters.push_back({end, utf8::ClusterWidth(bytes), bytes == " "});
    start = end;
  };
  for (size_t at = 0; at < text.size();) {
    uint32_t code;
    const size_t n = ScalarAt(text, at, code);
    if (n == 0) {
      close(at);
      close(at + Utf8PieceAt(text, at));
      at = start;
      joinable = false;
      continue;
    }
    if (!joinable ||
        utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(last),
                                         static_cast<utf8proc_int32_t>(code), &state)) {
      close(at);
    }
    if (!joinable) state = 0;
    joinable = true;
    last = code;
    at += n;
  }
  close(text.size());
  return clusters;
}

// Where a work line wider than `width` columns breaks, as FindSplitPoints
// does with clusters for characters. The clusters read end with the first
// one past the width that is not a space. The head ends after the last
// cluster within the width that is not a space and that a space follows;
// with none, a text that starts with a word is cut after its clusters
// within the width, or after its first when that is wider; a text that
// starts with spaces has an empty head. The rest starts after the spaces
// that follow the head among the clusters read.
std::pair<size_t, size_t> Utf8SplitModel(const std::vector<ModelCluster>& all, size_t width) {
  std::vector<ModelCluster> read;
  size_t column = 0;
  std::vector<size_t> ends;  // the columns up to each cluster read
  for (const ModelCluster& c : all) {
    read.push_back(c);
    column += c.columns;
    ends.push_back(column);
    if (!c.space && column > width) break;
  }
  const size_t n = read.size();
  size_t head = 0;
  for (size_t i = 0; i < n && ends[i] <= width; ++i) {
    if (!read[i].space && (i + 1 == n || read[i + 1].space)) head = i + 1;
  }
  if (head == 0 && n != 0 && !read[0].space) {
    head = 1;
    while (head < n && ends[head] <= width) ++head;
  }
  size_t rest = head;
  while (rest < n && read[rest].space) ++rest;
  return {head == 0 ? 0 : read[head - 1].end, rest == 0 ? 0 : read[rest - 1].end};
}

// The lines E writes for `lines` at `length` columns, by the rules of
// ExtendChopModel with columns for characters; the 255-character bound
// counts characters.
std::vector<std::string> Utf8ExtendChopModel(const std::vector<std::string>& lines, size_t length) {
  std::vector<std::string> out;
  std::string carry;
  bool pending = false;
  auto chars = [](std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += Utf8PieceAt(text, at)) ++count;
    return count;
  };
  auto handle = [&](std::string work) {
    pending = false;
    while (chars(work) > 255) {
      const std::vector<ModelCluster> clusters = ClustersModel(work);
      const auto [head, rest] = Utf8SplitModel(clusters, length);
      out.push_back(work.substr(0, head));
      if (rest == work.size()) return;
      out.push_back("");
      work = work.substr(rest);
    }
    const std::vector<ModelCluster> clusters = ClustersModel(work);
    size_t columns = 0;
    for (const ModelCluster& c : clusters) columns += c.columns;
    if (columns <= length) {
      out.push_back(work + std::string(length - columns, ' '));
      return;
    }
    const auto [head, rest] = Utf8SplitModel(clusters, length);
    out.push_back(work.substr(0, head));
    if (rest != work.size()) {
      out.push_back("");
      carry = work.substr(rest);
      pending = true;
    }
  };
  for (const std::string& line : lines) handle(pending ? carry + " " + line : line);
  while (pending) handle(carry);
  return out;
}

// Lines of words from pieces of every kind (letters of one column, wide
// ones, marks after ASCII and after letters, emoji sequences, flags,
// Hangul jamo, ill-formed bytes, tabs, runs of spaces), short and up to
// 250 characters, at lengths from 1 to 254: E's output agrees with the
// model line by line.
TEST(Utf8Text, ExtendChopAgreesWithTheClusterModel) {
  const char* const pieces[] = {"word",
                                "a",
                                "Ärger",
                                "\u00E9t\u00E9",
                                "\u03B1\u03B2\u03B3",
                                "\u0416\u0416",
                                "\u4E2D\u6587",
                                "e\u0301",
                                "x\u0301\u0323",
                                "\u200D",
                                "\U0001F44D\U0001F3FD",
                                "\U0001F469\u200D\U0001F4BB",
                                "\u2764\uFE0F",
                                "\U0001F1EB\U0001F1F7",
                                "\u1112\u1161\u11AB",
                                "\xFF",
                                "\t",
                                "\uFF46\uFF55",
                                "1\uFE0F\u20E3",
                                "na\u00EFve",
                                "\u00AD",
                                " \u0301",
                                "o'clock",
                                "\u0600x",
                                "abcdefghijklmnop"};
  std::mt19937 rng(2027);
  std::string input;
  std::vector<std::string> lines;
  for (int line = 0; line < 400; ++line) {
    std::string text;
    const size_t target = line % 5 == 0 ? 250 : rng() % 90;
    size_t count = 0;
    while (count < target) {
      std::string piece = pieces[rng() % std::size(pieces)];
      if (!text.empty()) piece = std::string(1 + rng() % 3 / 2, ' ') + piece;
      size_t n = 0;
      for (size_t at = 0; at < piece.size(); at += Utf8PieceAt(piece, at)) ++n;
      if (count + n > 250) break;
      text += piece;
      count += n;
    }
    lines.push_back(text);
    input += text + "\r\n";
  }
  TempDir dir;
  dir.Write("in.txt", input);
  for (size_t length : {1, 2, 3, 7, 40, 60, 80, 254}) {
    SCOPED_TRACE(length);
    RunResult r = RunZev({"E", "in.txt", "out.txt"}, dir.path(), std::to_string(length) + "\n");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::vector<std::string> expected = Utf8ExtendChopModel(lines, length);
    const std::string out = dir.Read("out.txt");
    std::vector<std::string> got;
    for (size_t start = 0, end; start < out.size(); start = end + 2) {
      end = out.find("\r\n", start);
      ASSERT_NE(end, std::string::npos);
      got.push_back(out.substr(start, end - start));
    }
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "line " << i;
  }
}

TEST(Utf8Text, UniqueWordsByUnicodeLetters) {
  const std::string input = "Café café CAFÉ naïve nai\u0308ve l'été Ärger ärger's 中文 x é\r\n" +
                            Repeat("É", 90) + " 1st-Ωmega\r\n";
  EXPECT_EQ(RunOn("W", input), CrLfLines({"café", "l'été", "naïve", "st", "ärger", "ärger's",
                                          Repeat("é", 85), "ωmega", "中文"}));
}

// Canonical twins, a letter with its accent in one character (NFC) or in
// two (NFD), give the same words in W and the same code in S; W takes the
// typographic apostrophe U+2019 inside a word as it takes 39.
TEST(Utf8Text, CanonicalTwinsAndTheTypographicApostrophe) {
  // à and a + U+0300 are both words of one letter: neither is listed.
  EXPECT_EQ(RunOn("W",
                  "à a\u0300 élan e\u0301lan ÉLAN E\u0301LAN\r\n"
                  "ǘber u\u0308\u0301ber u\u0301\u0308ber\r\n"
                  "don’t don’ ’tis l’été l'été\r\n"),
            CrLfLines({"don", "don’t", "l'été", "l’été", "tis", "élan", "ú\u0308ber", "ǘber"}));
  EXPECT_EQ(RunOn("S", "élan\r\ne\u0301lan\r\nÉlan vital\r\nE\u0301lan vital\r\né\r\ne\u0301\r\n"),
            CrLfLines({"É450 élan", "É450 e\u0301lan", "É450 Élan vital", "É450 E\u0301lan vital",
                       "     ", "     "}));
}

// F gives the letter that starts a word its title case: the Georgian
// letters stay as they are (Georgian text does not use the Mtavruli
// capitals), the digraphs take their title forms.
TEST(Utf8Text, CapitaliseUsesTitleCase) {
  CheckLineCases({
      {"F", "", "აფარი აფარი", "აფარი აფარი"},
      {"F", "", "ǆemal ǅEMAL Ǆemal", "ǅemal ǅemal ǅemal"},
      {"F", "", "ǉubljana ǌego ǳ", "ǈubljana ǋego ǲ"},
      {"F", "", "straße ßtraße", "Straße ßtraße"},
  });
  // Every letter whose title case is not its upper case, at the start of
  // a word and inside one, against the Unicode data.
  std::string line, expected;
  for (char32_t code = 0x80; code < 0x110000; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    const auto c = static_cast<utf8proc_int32_t>(code);
    if (utf8proc_totitle(c) == utf8proc_toupper(c) || code == 0xDF) continue;
    line += Utf8Of(code) + "x" + Utf8Of(code) + " ";
    expected += Utf8Of(static_cast<char32_t>(utf8proc_totitle(c))) + "x" +
                Utf8Of(static_cast<char32_t>(utf8proc_tolower(c))) + " ";
  }
  ASSERT_EQ(std::count(line.begin(), line.end(), ' '), 58);
  // 58 words of three characters: one line.
  CheckLineCases(
      {{"F", "", line.substr(0, line.size() - 1), expected.substr(0, expected.size() - 1)}});
}

TEST(Utf8Text, FrequencyRowsForEveryPrintableCharacter) {
  // 16 characters: the byte-order mark is none, the joiner (a format
  // character) counts but has no row, ä counts under Ä.
  const std::string report = RunOn("D", kBom + "Äpfel äpfel €\u200D\r\n");
  EXPECT_EQ(report,
            CrLfLines({"Character frequency for file: IN.TXT", "# of Characters read: 16", "",
                       "Character    Frequency        % of file", "", "Space:\t\t2\t\t12.500",
                       "E\t\t2\t\t12.500", "F\t\t2\t\t12.500", "L\t\t2\t\t12.500",
                       "P\t\t2\t\t12.500", "Ä\t\t2\t\t12.500", "€\t\t1\t\t6.250"}));
}

TEST(Utf8Text, SortAndInvertCountCharacters) {
  EXPECT_EQ(RunOn("Q", kBom + "été\r\nZoë\r\napple\r\n\r\nÄpfel\r\n中\r\n"),
            kBom + CrLfLines({"Zoë", "apple", "Äpfel", "été", "中"}));
  // 85 two-byte characters fit in a line of Q; 86 do not.
  EXPECT_EQ(RunOn("Q", Repeat("é", 85) + "\r\nb\r\n"), CrLfLines({"b", Repeat("é", 85)}));
  TempDir dir;
  dir.Write("in.txt", Repeat("é", 86) + "\r\n");
  RunResult r = RunZev({"Q", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.output.find("Line longer than 85 characters"), std::string::npos);
  // I keeps the last 254 characters of a line, and the first line, which
  // comes last, without the byte-order mark.
  EXPECT_EQ(RunOn("I", kBom + "first é\r\nsecond\r\n" + Repeat("中", 300)),
            kBom + CrLfLines({Repeat("中", 254), "second", "first é"}));
}

TEST(Utf8Text, ReportsDoNotCountTheByteOrderMark) {
  const std::string text = "Über 2 Brücken, ein Weg.\r\nZweite Zeile\r\n";
  for (const char* option : {"T", "D", "W"}) {
    SCOPED_TRACE(option);
    EXPECT_EQ(RunOn(option, kBom + text), RunOn(option, text));
  }
}

TEST(Utf8Text, ByteOrderMarkStartsTheTextsOutputOnly) {
  const std::string input = kBom + "abc é\r\nzweite Zeile\r\n";
  EXPECT_EQ(RunOn("U", input), kBom + "ABC É\r\nZWEITE ZEILE\r\n");
  EXPECT_EQ(RunOn("S", kBom + "é\r\n"), kBom + "     \r\n");  // not part of the line
}

// The mark goes out with the first bytes of text: an output that the option
// leaves empty, because it refused its input or had nothing to write, stays
// empty, as it does for the same input without the mark.
TEST(Utf8Text, ByteOrderMarkOnlyBeforeText) {
  std::string many_lines;
  for (int i = 0; i < 626; ++i) many_lines += "é\r\n";
  const std::string centred_a = std::string(39, ' ') + "a" + std::string(40, ' ');
  struct Case {
    const char* name;
    const char* option;
    std::string text;  // the input after the mark
    const char* keyboard;
    std::string expected;
    int exit_code;
  };
  const Case cases[] = {
      {"Q, more than 625 lines", "Q", many_lines, "", "", 1},
      {"Q, a line longer than 85", "Q", "b\r\n" + Repeat("é", 86) + "\r\n", "", "", 1},
      {"Q, sorted", "Q", "é\r\nb\r\n", "", kBom + "b\r\né\r\n", 0},
      {"C, first line longer than 80", "C", Repeat("é", 81) + "\r\na\r\n", "", "", 1},
      {"C, lines before the long one", "C", "a\r\n" + Repeat("é", 81) + "\r\n", "",
       kBom + centred_a + "\r\n", 1},
      {"A, keyboard ended at the prompt", "A", "é\r\n", "", "", 1},
      {"E, keyboard ended at the prompt", "E", "é\r\n", "", "", 1},
      {"Z, empty lines only", "Z", "\r\n\r\n", "", "", 0},
      {"U, the mark alone", "U", "", "", "", 0},
      {"I, the mark and a line end", "I", "\r\n", "", kBom + "\r\n\r\n", 0},
      {"B, the mark alone", "B", "", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("in.txt", kBom + c.text);
    RunResult r = RunZev({c.option, "in.txt", "out.txt"}, dir.path(), c.keyboard);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), c.expected));
  }
}

TEST(Utf8Text, CodePage437FilesKeepTheirBytes) {
  // "café Ärger" in code page 437: é is 130, Ä is 142; not UTF-8.
  const std::string cp437 = "caf\x82 \x8Erger na\x8Bve\r\n";
  EXPECT_EQ(RunOn("U", cp437), "CAFE \x8ERGER NAIVE\r\n");
  EXPECT_EQ(RunOn("L", cp437), "caf\x82 \x84rger na\x8Bve\r\n");
  EXPECT_EQ(RunOn("R", cp437),
            "ev\x8B"
            "an regr\x8E \x82"
            "fac\r\n");
  // UTF-8 text up to a last byte that breaks it: code page 437 throughout,
  // so Ä (C3 84) has its second byte raised as the code page's ä.
  EXPECT_EQ(RunOn("U", "Ärger\r\nend \x82\r\n"), "\xC3\x8ERGER\r\nEND E\r\n");
  // A cut sequence at the very end is not well-formed either.
  EXPECT_EQ(RunOn("U", "Ärger\r\n\xC3"), "\xC3\x8ERGER\r\n\xC3\r\n");
  // Plain ASCII reads the same either way.
  EXPECT_EQ(RunOn("U", "plain text\r\n"), "PLAIN TEXT\r\n");
  // A 26 ends the text: a bad byte after it does not count.
  EXPECT_EQ(RunOn("U", "Ärger\r\n\x1A\x82"), "ÄRGER\r\n");
}

TEST(Utf8Text, BrokenPastTheFirstMebibyte) {
  // Valid for 2 MiB, then one code page 437 byte.
  std::string input;
  while (input.size() < 2 * 1024 * 1024) input += "Ärger über alles\r\n";
  input += "fin \x82\r\n";
  TempDir dir;
  dir.Write("in.txt", input);
  // A file and a pipe are both decided on their first MiB: UTF-8, and the
  // bad byte past it is copied unchanged.
  RunResult file = RunZev({"U", "in.txt", "file.txt"}, dir.path());
  RunResult pipe = RunZev({"U", "/dev/stdin", "pipe.txt"}, dir.path(), input);
  for (const auto& [run, name] : {std::pair{file, "file.txt"}, std::pair{pipe, "pipe.txt"}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(run.exit_code, 0);
    const std::string out = dir.Read(name);
    EXPECT_EQ(out.substr(0, 20), "ÄRGER ÜBER ALLES\r\n");
    EXPECT_EQ(out.substr(out.size() - 7), "FIN \x82\r\n");
    EXPECT_EQ(out.size(), input.size());
  }
}

}  // namespace
}  // namespace zev::test
