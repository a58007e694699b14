// The count of the lines longer than 255 characters that the reader cuts,
// for the note at the end of a run.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/test_util.h"
#include "text/text_reader.h"

namespace zev {
namespace {

struct Counts {
  uint64_t bytes = 0;
  uint64_t chars = 0;
};

// The rule, line by line: the text ends at its first 26; lines end at CR
// or LF; a line is long with more than 255 bytes, or more than 255
// characters (bytes other than 0x80-0xBF) where a leading byte-order mark
// is none.
Counts Model(const std::string& text) {
  Counts counts;
  const std::string body = text.substr(0, text.find('\x1a'));
  size_t start = 0;
  for (size_t at = 0; at <= body.size(); ++at) {
    if (at != body.size() && body[at] != '\r' && body[at] != '\n') continue;
    std::string line = body.substr(start, at - start);
    int64_t chars = 0;
    for (unsigned char c : line) chars += (c & 0xC0) != 0x80;
    if (start == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) --chars;
    counts.bytes += line.size() > 255;
    counts.chars += chars > 255;
    start = at + 1;
  }
  return counts;
}

// The lines that a reader with reads of `buffer` bytes cuts, reading every
// line of `text`, and whether it read the text as UTF-8.
struct Cut {
  uint64_t lines;
  bool utf8;
};
Cut CutLines(const test::TempDir& dir, const std::string& text, size_t buffer) {
  const std::string path = dir.Write("in.txt", text);
  TextReader reader(buffer);
  reader.Open(path);
  reader.CountCutLines();
  if (!reader.AtEnd()) reader.ReadFirstLine();
  while (!reader.AtEnd()) reader.ReadLine();
  const Cut cut{reader.LongLines(), reader.Utf8()};
  reader.Close();
  return cut;
}

TEST(LinesCutByTheReader, CountInBytesAndCharacters) {
  test::TempDir dir;
  const std::string e = "\xC3\xA9";  // é, two bytes
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    const char* name;
    std::string text;
    uint64_t bytes, chars;
  };
  const std::vector<Case> cases = {
      {"none", "a\r\nb\nc\r", 0, 0},
      {"255 whole", std::string(255, 'x') + "\r\n", 0, 0},
      {"256 cut", std::string(256, 'x') + "\r\n", 1, 1},
      {"a last line without a line end", "a\r\n" + std::string(300, 'x'), 1, 1},
      {"lone CR and lone LF end lines",
       std::string(200, 'x') + "\r" + std::string(200, 'y') + "\n" + std::string(200, 'z'), 0, 0},
      {"255 characters in 510 bytes", repeat(e, 255) + "\n", 1, 0},
      {"256 characters", repeat(e, 256) + "\n", 1, 1},
      {"a byte-order mark is no character", "\xEF\xBB\xBF" + std::string(255, 'x') + "\n", 1, 0},
      {"a 26 ends the text", "a\x1a" + std::string(300, 'x'), 0, 0},
      {"a long line ended by a 26", std::string(300, 'x') + "\x1a" + std::string(300, 'y'), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t buffer : {size_t{100}, TextReader::kBufferSize}) {
      const Cut cut = CutLines(dir, c.text, buffer);
      EXPECT_EQ(cut.lines, cut.utf8 ? c.chars : c.bytes) << buffer;
    }
    const Counts model = Model(c.text);
    EXPECT_EQ(model.bytes, c.bytes);
    EXPECT_EQ(model.chars, c.chars);
  }
}

// A line that goes on from one read to the next, in reads whose other
// lines are short: 255 characters are whole, 256 are cut, at every place
// the reads may meet.
TEST(LinesCutByTheReader, ALineAcrossTwoReadsOfShortLines) {
  test::TempDir dir;
  std::string shorts;
  while (shorts.size() < 600) shorts += "a short line\r\n";
  for (const std::string& unit : {std::string("x"), std::string("\xC3\xA9")}) {
    for (int length : {255, 256}) {
      std::string line;
      for (int i = 0; i < length; ++i) line += unit;
      const std::string text = shorts + line + "\r\n" + shorts;
      const uint64_t chars = length > 255;
      const uint64_t bytes = line.size() > 255;
      for (size_t read = shorts.size() - 3; read <= shorts.size() + line.size() + 3; ++read) {
        SCOPED_TRACE(::testing::Message()
                     << unit.size() << "-byte characters, " << length << ", reads of " << read);
        const Cut cut = CutLines(dir, text, read);
        EXPECT_EQ(cut.lines, cut.utf8 ? chars : bytes);
      }
    }
  }
}

// The lines that the reader cuts, counted where it cuts them, as the rule
// counts them: read line by line through buffers small enough that lines
// cross refills, with byte-order marks, ill-formed UTF-8, lone CRs and 26s.
TEST(LinesCutByTheReader, RandomTextsMatchTheRule) {
  test::TempDir dir;
  std::mt19937 random(11);
  const std::vector<std::string> pieces = {"a",  " ",  "\xC3\xA9", "\xE2\x82\xAC", "\r\n",
                                           "\n", "\r", "\x80",     "\xBF\xBF",     "\x82"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    if (round % 5 == 0) text = "\xEF\xBB\xBF";
    const size_t size = random() % 5000;
    while (text.size() < size) {
      const unsigned pick = random() % 100;
      if (pick < 4) {
        // About the limit, in bytes and in characters.
        const size_t n = 240 + random() % 40;
        for (size_t i = 0; i < n; ++i) text += round % 3 == 0 ? "\xC3\xA9" : "L";
      } else if (pick < 5 && round % 4 == 0) {
        text += '\x1a';
      } else {
        text += pieces[random() % pieces.size()];
      }
    }
    SCOPED_TRACE(round);
    const Counts model = Model(text);
    for (size_t buffer : {size_t{61}, size_t{300}, size_t{4096}}) {
      const Cut cut = CutLines(dir, text, buffer);
      EXPECT_EQ(cut.lines, cut.utf8 ? model.chars : model.bytes) << buffer;
    }
  }
}

}  // namespace
}  // namespace zev
