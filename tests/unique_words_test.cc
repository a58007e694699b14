// Option W: the word scan, the set of distinct words, the 625-word table and
// the messages.
#include "operations/unique_words.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/operation_run.h"
#include "tests/test_util.h"
#include "toolkit/case_map.h"

namespace zev::test {
namespace {

// The words of `text` in order of first appearance, as the table holds them.
std::vector<std::string> ScannedWords(const std::string& text) {
  WordSet set;
  SortTable& table = ProgramSortTable();
  EXPECT_TRUE(ScanLineWords(text, set, table));
  std::vector<std::string> words;
  for (int k = 1; k <= set.distinct(); ++k) words.emplace_back(table.View(k));
  return words;
}

using Words = std::vector<std::string>;

TEST(ScanLineWords, FoldingApostrophesAndSeparators) {
  struct Case {
    const char* name;
    std::string text;
    Words words;
  };
  const std::vector<Case> cases = {
      {"case folded", "The THE the tHe", {"the"}},
      {"inner apostrophe kept", "don't", {"don't"}},
      {"trailing apostrophe dropped", "dogs'", {"dogs"}},
      {"no leading apostrophe", "'tis", {"tis"}},
      {"only one trailing apostrophe dropped", "rock''", {"rock'"}},
      {"I' is too short", "I' a I", {}},
      {"hyphen separates", "well-known", {"well", "known"}},
      {"digits separate", "abc123def", {"abc", "def"}},
      {"codes above 127 separate", "caf\x82 na\xefve", {"caf", "na", "ve"}},
      {"punctuation separates", "(one),two;three.", {"one", "two", "three"}},
      {"first appearance order, duplicates once", "b a bb aa bb b aa", {"bb", "aa"}},
      {"root is an ordinary word", "root roots roo root", {"root", "roots", "roo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ScannedWords(c.text), c.words);
  }
}

TEST(ScanLineWords, WordsKeepTheirFirst85Letters) {
  std::string letters;
  for (int i = 0; i < 100; ++i) letters += static_cast<char>('A' + i % 26);
  std::string folded;
  for (int i = 0; i < 85; ++i) folded += static_cast<char>('a' + i % 26);
  // The rest of the run is consumed: "xy" after it is a word of its own,
  // the cut-off letters are not.
  EXPECT_EQ(ScannedWords(letters + " xy"), (Words{folded, "xy"}));
  // An apostrophe as the 85th character is the one dropped.
  EXPECT_EQ(ScannedWords(std::string(84, 'k') + "''''z"), (Words{std::string(84, 'k')}));
}

// The rule written plainly: a letter, then letters and apostrophes; the
// first 85 characters folded to lower case and kept, one trailing
// apostrophe of those dropped, two characters at least; each distinct word
// once, in the order it first appears.
Words WordsModel(const std::string& text) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  Words words;
  size_t i = 0;
  while (i < text.size()) {
    if (!letter(text[i])) {
      ++i;
      continue;
    }
    std::string word;
    for (; i < text.size() && (letter(text[i]) || text[i] == '\''); ++i) {
      if (word.size() < 85)
        word += static_cast<char>(text[i] >= 'A' && text[i] <= 'Z' ? text[i] + 32 : text[i]);
    }
    if (word.back() == '\'') word.pop_back();
    bool seen = false;
    for (const std::string& w : words) seen = seen || w == word;
    if (word.size() >= 2 && !seen) words.push_back(word);
  }
  return words;
}

// The scan goes through the text 64 bytes at a time: words that start,
// end or run on at every place in and across those blocks, next to every
// kind of byte, on texts of every length up to a few blocks and on long
// ones.
TEST(ScanLineWords, EveryPlaceInTheBlocksAgainstThePlainRule) {
  const char* const pieces[] = {"a",
                                "Zed",
                                "don't",
                                "o'",
                                "'tis",
                                "X",
                                "well",
                                "KNOWN",
                                "rock''",
                                "abcdefghijklmnop",
                                "Abcdefghijklmnopq"};
  const char separators[] = {' ', '\r',   '\n',   '-',    '0',    '9',    '@',  '[',    '`',
                             '{', '\x7f', '\x80', '\xc1', '\xe1', '\xff', '\0', '\x1a', '\t'};
  uint32_t seed = 17;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const size_t length = round < 2900 ? next(300) : 4000 + next(4000);
    while (text.size() < length) {
      switch (next(8)) {
        case 0:  // a run of one letter, of up to 200: some past 85 and past a block
          text += std::string(1 + next(200), static_cast<char>('a' + next(3)));
          break;
        case 1:
          text += '\'';
          break;
        case 2:
        case 3:
          text += separators[next(sizeof separators)];
          break;
        default:
          text += pieces[next(sizeof pieces / sizeof pieces[0])];
          break;
      }
    }
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(ScannedWords(text), WordsModel(text));
  }
}

// Words placed at every offset of the first blocks, of the lengths around
// the 16 bytes a word's key holds and the 64 bytes of a block, with
// apostrophes leading, inside and trailing, after and before every kind of
// separator.
TEST(ScanLineWords, EveryLengthAtEveryOffsetAgainstThePlainRule) {
  const size_t lengths[] = {1, 2, 3, 8, 9, 14, 15, 16, 17, 31, 32, 33, 63, 64, 65, 84, 85, 86, 100};
  const char* const leads[] = {"", " ", "'", "''", "x'", "\xe1"};
  const char* const tails[] = {"", "'", "''", "'a", " b", "\r\nZq", "\x80"};
  for (size_t offset = 0; offset < 140; ++offset) {
    for (size_t length : lengths) {
      for (const char* lead : leads) {
        for (const char* tail : tails) {
          std::string word;
          for (size_t i = 0; i < length; ++i) word += "aBcDeFgHiJ"[(i * 7 + offset) % 10];
          const std::string text = std::string(offset, '-') + lead + word + tail;
          SCOPED_TRACE("offset " + std::to_string(offset) + ", length " + std::to_string(length) +
                       ", lead \"" + lead + "\", tail \"" + tail + "\"");
          ASSERT_EQ(ScannedWords(text), WordsModel(text));
          // The same after a long run of apostrophes, which must not start
          // a word of its own.
          const std::string quoted = std::string(offset, '\'') + word + tail;
          ASSERT_EQ(ScannedWords(quoted), WordsModel(quoted));
        }
      }
    }
  }
}

// The set tells apart words that share their first 16 bytes, or their first
// 8, or differ only in length, however they came in: by the scan of a line
// or one by one.
TEST(InsertWord, WordsThatShareTheirFirstBytes) {
  const std::string base = "abcdefghijklmnop";  // 16 bytes
  const Words words = {base.substr(0, 15), base,          base + "q",    base + "r",
                       base + "qq",        base + "q'r",  "abcdefghzz",  "abcdefgh",
                       "abcdefghi",        "abcdefghi'j", "abcdefghijk", base.substr(0, 14) + "'z"};
  std::string text;
  for (const std::string& w : words) text += w + " ";
  // Scanned: each once, in order, and a second scan adds nothing.
  WordSet set;
  SortTable& table = ProgramSortTable();
  ASSERT_TRUE(ScanLineWords(text, set, table));
  ASSERT_TRUE(ScanLineWords(text, set, table));
  ASSERT_EQ(set.distinct(), static_cast<int>(words.size()));
  for (size_t k = 0; k < words.size(); ++k)
    EXPECT_EQ(table.View(static_cast<int>(k + 1)), words[k]);
  // Inserted one by one, they are the words the scan found.
  for (const std::string& w : words) EXPECT_TRUE(InsertWord(set, table, w)) << w;
  EXPECT_EQ(set.distinct(), static_cast<int>(words.size()));

  // The other way round: words inserted one by one are found by the scan.
  WordSet inserted;
  for (const std::string& w : words) ASSERT_TRUE(InsertWord(inserted, table, w));
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  ASSERT_TRUE(ScanLineWords(upper + "new", inserted, table));
  EXPECT_EQ(inserted.distinct(), static_cast<int>(words.size()) + 1);
  EXPECT_EQ(table.View(inserted.distinct()), "new");
}

// The rule for UTF-8 text, over code points as utf8proc reads and
// classifies them: a letter (an L category) starts a word; letters,
// apostrophes (39 and U+2019) and, after a letter or a mark, marks (an M
// category) go on with it; 85 code points kept, lowered by utf8proc and
// composed (NFC); one trailing apostrophe dropped; two code points at
// least; each distinct word once.
Words UnicodeWordsModel(const std::string& text) {
  std::vector<int32_t> codes;
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  for (size_t at = 0; at < text.size();) {
    utf8proc_int32_t code;
    const utf8proc_ssize_t n =
        utf8proc_iterate(p + at, static_cast<utf8proc_ssize_t>(text.size() - at), &code);
    EXPECT_GT(n, 0);
    codes.push_back(code);
    at += static_cast<size_t>(n);
  }
  auto category = [](int32_t c) { return utf8proc_category(c); };
  auto letter = [&](int32_t c) {
    return category(c) >= UTF8PROC_CATEGORY_LU && category(c) <= UTF8PROC_CATEGORY_LO;
  };
  auto mark = [&](int32_t c) {
    return category(c) >= UTF8PROC_CATEGORY_MN && category(c) <= UTF8PROC_CATEGORY_ME;
  };
  Words words;
  for (size_t i = 0; i < codes.size();) {
    if (!letter(codes[i])) {
      ++i;
      continue;
    }
    std::vector<int32_t> word;
    for (int32_t before = 0; i < codes.size(); before = codes[i++]) {
      const int32_t c = codes[i];
      const bool apostrophe = c == '\'' || c == 0x2019;
      const bool goes_on =
          letter(c) || apostrophe || (mark(c) && before != '\'' && before != 0x2019);
      if (!goes_on) break;
      if (word.size() < 85) word.push_back(utf8proc_tolower(c));
    }
    // Composed (NFC), then the trailing apostrophe dropped.
    std::string lowered;
    for (int32_t c : word) {
      utf8proc_uint8_t encoded[4];
      lowered.append(reinterpret_cast<char*>(encoded),
                     static_cast<size_t>(utf8proc_encode_char(c, encoded)));
    }
    utf8proc_uint8_t* nfc =
        utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(lowered.c_str()));
    std::string bytes(reinterpret_cast<char*>(nfc));
    std::free(nfc);
    word.clear();
    for (size_t at = 0; at < bytes.size();) {
      utf8proc_int32_t code;
      at += static_cast<size_t>(
          utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data()) + at,
                           static_cast<utf8proc_ssize_t>(bytes.size() - at), &code));
      word.push_back(code);
    }
    if (word.back() == '\'') {
      word.pop_back();
      bytes.pop_back();
    } else if (word.back() == 0x2019) {
      word.pop_back();
      bytes.resize(bytes.size() - 3);
    }
    bool seen = false;
    for (const std::string& w : words) seen = seen || w == bytes;
    if (word.size() >= 2 && !seen) words.push_back(bytes);
  }
  return words;
}

// Every character of two bytes, and a spread of the longer ones, as the
// first letter of a word, inside one, after an apostrophe and alone.
TEST(ScanUnicodeLineWords, EveryCharacterAgainstTheUnicodeData) {
  std::vector<int32_t> codes;
  for (int32_t c = 0x80; c < 0x800; ++c) codes.push_back(c);
  for (int32_t c = 0x800; c < 0x110000; c += 97) {
    if (c < 0xD800 || c > 0xDFFF) codes.push_back(c);
  }
  for (int32_t code : codes) {
    utf8proc_uint8_t encoded[4];
    const std::string c(reinterpret_cast<char*>(encoded),
                        static_cast<size_t>(utf8proc_encode_char(code, encoded)));
    const std::string text =
        c + "Zq " + "AB" + c + c + "d " + "x'" + c + "y " + c + " " + c + "'" + " Ob" + c;
    SCOPED_TRACE("U+" + std::to_string(code));
    WordSet set;
    SortTable& table = ProgramSortTable();
    ASSERT_TRUE(ScanUnicodeLineWords(text, set, table));
    Words scanned;
    for (int k = 1; k <= set.distinct(); ++k) scanned.emplace_back(table.View(k));
    // Twice: the second time from what was kept of the first.
    ASSERT_TRUE(ScanUnicodeLineWords(text, set, table));
    ASSERT_EQ(set.distinct(), static_cast<int>(scanned.size()));
    ASSERT_EQ(scanned, UnicodeWordsModel(text));
  }
}

// ASCII stretches of every length before and after what is not ASCII: a
// letter, a mark or U+2019 that goes on with the ASCII word before it, an
// apostrophe before a letter, a character that ends a word, a word longer
// than 85 characters and one of more than 16 bytes across the edge.
TEST(ScanUnicodeLineWords, AsciiStretchesMeetOtherCharacters) {
  const std::vector<std::string> joins = {
      "\xc3\xa9",                                      // é
      "\xcc\x81",                                      // a combining acute
      "\xe2\x80\x99s",                                 // U+2019
      "'\xc3\xa9t\xc3\xa9",                            // an apostrophe, then été
      "\xe2\x80\x94",                                  // an em dash
      "\xe4\xb8\xad\xe6\x96\x87",                      // two ideographs
      "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb",  // a ZWJ sequence
  };
  const std::string filler = "Tom's dog, Ran a mile; the DOGS' yard  x y zz\r\nover";
  for (const std::string& join : joins) {
    for (size_t before = 0; before < 90; ++before) {
      std::string text;
      for (size_t i = 0; i < before; ++i) text += filler[(i * 7) % filler.size()];
      text += "Word" + join + "tail ";
      for (size_t i = 0; i < 70 + before % 30; ++i)
        text += filler[(i * 5 + before) % filler.size()];
      text += join + std::string(before % 3 == 0 ? 90 : 17, 'k') + join + " end";
      SCOPED_TRACE(testing::Message() << "join " << join << ", " << before << " before");
      WordSet set;
      SortTable& table = ProgramSortTable();
      ASSERT_TRUE(ScanUnicodeLineWords(text, set, table));
      Words scanned;
      for (int k = 1; k <= set.distinct(); ++k) scanned.emplace_back(table.View(k));
      ASSERT_EQ(scanned, UnicodeWordsModel(text));
    }
  }
}

TEST(ScanUnicodeLineWords, The626thWordInAnAsciiStretchFindsTheTableFull) {
  // 625 distinct words, each with a letter that is not ASCII, then ASCII
  // words that are new.
  std::string text;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b)
      if (text.size() < 625 * 5) {
        text.push_back(a);
        text.push_back(b);
        text.append("\xc3\xa9 ");
      }
  WordSet set;
  SortTable& table = ProgramSortTable();
  ASSERT_TRUE(ScanUnicodeLineWords(text, set, table));
  ASSERT_EQ(set.distinct(), 625);
  EXPECT_TRUE(ScanUnicodeLineWords(text + "ab\xc3\xa9 and so on, the known words again", set,
                                   table) == false);
  EXPECT_EQ(set.distinct(), 625);
}

TEST(InsertWord, TheTableHoldsAtMost625Words) {
  WordSet set;
  SortTable& table = ProgramSortTable();
  std::vector<std::string> words;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b) words.push_back(std::string{a, b});
  for (int k = 0; k < 625; ++k) ASSERT_TRUE(InsertWord(set, table, words[k]));
  EXPECT_TRUE(InsertWord(set, table, words[3]));  // a known word is only counted
  EXPECT_FALSE(InsertWord(set, table, words[625]));
  EXPECT_EQ(set.distinct(), 625);
  EXPECT_EQ(table.View(625), words[624]);
}

std::string TwoLetterWords(int n) {
  std::string text;
  int k = 0;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b)
      if (k++ < n) text += std::string{a, b} + (k % 10 == 0 ? "\r\n" : " ");
  return text;
}

TEST(OptionW, ListsTheDistinctWordsInByteOrder) {
  TempDir dir;
  dir.Write("in.txt",
            "The dog's bone, THE DOGS' bones.\r\n"
            "don't DONT dont I a root\n"
            "well-known abc123def \xe9t\xe9 x'y\r\n" +
                // Only the first 255 characters of a line are scanned.
                std::string(253, ' ') + "zzzzzz\r\n");
  RunResult r = RunZev({"W", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output,
            "Working... Reading...14 Unique Words found. Sorting...Writing...done!\n"
            "Note: 1 line longer than 255 characters was cut.\n");
  EXPECT_EQ(dir.Read("out.txt"),
            "abc\r\nbone\r\nbones\r\ndef\r\ndog's\r\ndogs\r\ndon't\r\ndont\r\nknown\r\nroot\r\n"
            "the\r\nwell\r\nx'y\r\nzz\r\n");
}

TEST(OptionW, NoWordsGiveAnEmptyList) {
  TempDir dir;
  dir.Write("in.txt", "1 2 3 a I\r\n-- !!\r\n");
  RunResult r = RunZev({"W", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "Working... Reading...0 Unique Words found. Sorting...Writing...done!\n");
  EXPECT_EQ(dir.Read("out.txt"), "");
}

TEST(OptionW, Exactly625WordsAndThe626th) {
  TempDir dir;
  std::string expected;
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b)
      if (expected.size() < 625 * 4) expected += std::string{a, b} + "\r\n";
  // Written in reverse order so that the list really is sorted.
  std::string reversed_625;
  for (size_t at = expected.size(); at != 0; at -= 4)
    reversed_625 += expected.substr(at - 4, 2) + " ";
  dir.Write("in.txt", reversed_625 + "\r\n" + TwoLetterWords(625));
  RunResult ok = RunZev({"W", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(ok.exit_code, 0);
  // The reversed words are one line of 1875 characters, cut to 255.
  EXPECT_EQ(ok.output,
            "Working... Reading...625 Unique Words found. Sorting...Writing...done!\n"
            "Note: 1 line longer than 255 characters was cut.\n");
  EXPECT_EQ(dir.Read("out.txt"), expected);

  dir.Write("in.txt", TwoLetterWords(626));
  RunResult full = RunZev({"W", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(full.output,
            "Working... Reading...Error. More than 625 unique words found. Exiting.\n");
  EXPECT_EQ(dir.Read("out.txt"), "");
}

TEST(OptionW, MenuModeMessagesOnTheStatusRow) {
  TempDir dir;
  dir.Write("in.txt", "beta alpha\r\n");
  OperationResult ok = RunOperation(ListUniqueWords, RunMode::kInteractive, dir.File("in.txt"),
                                    dir.File("words.txt"));
  EXPECT_EQ(ok.exit_code, 0);
  EXPECT_EQ(ok.screen,
            " Reading...2 Unique Words found. Sorting...Writing...done!\n"
            " Unique word list in: " +
                UpperAsciiName(dir.File("words.txt")) + "\n");
  EXPECT_EQ(dir.Read("words.txt"), "alpha\r\nbeta\r\n");

  dir.Write("in.txt", TwoLetterWords(626));
  OperationResult full = RunOperation(ListUniqueWords, RunMode::kInteractive, dir.File("in.txt"),
                                      dir.File("words.txt"));
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(full.screen,
            " Reading...\n Error. More than 625 unique words found. Unable to continue.\n");
  EXPECT_EQ(dir.Read("words.txt"), "");
}

}  // namespace
}  // namespace zev::test
