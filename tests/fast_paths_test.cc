// The fast paths of the streaming options against straightforward forms of
// the same rules: whole runs of the program on generated inputs whose line
// ends, long lines and 26s fall on the 64 KiB boundaries of the reads, and
// the block transforms against their line forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "filters/soundex.h"
#include "platform/text_file.h"
#include "toolkit/case_map.h"
#include "toolkit/words.h"
#include "tests/generated_text.h"
#include "tests/models.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

constexpr size_t kRead = TextReader::kBufferSize;

// What is planted across every read boundary: a CR LF split between two
// reads, a CR ending one read and its LF starting the next, a lone LF, a
// long line, a 26 (which ends the input there).
const std::vector<std::string>& BoundaryPatterns() {
  static const std::vector<std::string> patterns = {
      "\r\n", "\r", "\n", "ab\r\n\r\ncd", std::string(280, 'w') + "\r\n", "\x1A"};
  return patterns;
}

void Plant(std::string& bytes, size_t period, std::string_view pattern) {
  for (size_t b = period; b + pattern.size() <= bytes.size(); b += period) {
    if (b < pattern.size()) continue;
    bytes.replace(b - (pattern.size() + 1) / 2, pattern.size(), pattern);
  }
}

// ---- W: the reference scans each line (cut to 255) by the word rule.

std::vector<std::string> ReferenceWordList(std::string_view bytes) {
  std::set<std::string> words;
  for (const std::string& line : ReferenceLines(bytes)) {
    size_t i = 0;
    while (i < line.size()) {
      auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
      if (!letter(line[i])) {
        ++i;
        continue;
      }
      std::string word;
      while (i < line.size() && (letter(line[i]) || line[i] == '\'')) {
        char c = line[i++];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (word.size() < 85) word += c;
      }
      if (word.back() == '\'') word.pop_back();
      if (word.size() >= 2) words.insert(word);
    }
  }
  return {words.begin(), words.end()};
}

// Text made of a few hundred words (some longer than 85 letters, some with
// apostrophes) between separators, in lines of all lengths.
std::string WordText(std::mt19937_64& rng, size_t size) {
  auto below = [&rng](uint64_t n) { return static_cast<size_t>(rng() % n); };
  std::vector<std::string> vocabulary;
  for (int w = 0; w < 300; ++w) {
    size_t n = w % 50 == 0 ? 84 + below(20) : 1 + below(12);
    std::string word;
    for (size_t k = 0; k < n; ++k) {
      size_t c = below(30);
      word += c < 26 ? static_cast<char>((below(4) == 0 ? 'A' : 'a') + c) : '\'';
    }
    vocabulary.push_back(word);
  }
  const std::string separators[] = {" ", "  ", ", ", ".", "-", "\t", "1", "\xe9", "(", "!"};
  std::string bytes;
  while (bytes.size() < size) {
    size_t words = below(50) == 0 ? 60 : below(14);
    for (size_t k = 0; k < words; ++k) {
      bytes += vocabulary[below(vocabulary.size())];
      bytes += separators[below(10)];
    }
    size_t end = below(100);
    bytes += end < 94 ? "\r\n" : end < 97 ? "\r" : "\n";
  }
  bytes.resize(size);
  return bytes;
}

TEST(FastPaths, UniqueWordsMatchTheLineByLineScan) {
  TempDir dir;
  std::mt19937_64 rng(21);
  for (const std::string& pattern : BoundaryPatterns()) {
    SCOPED_TRACE(testing::Message() << "pattern of " << pattern.size());
    std::string bytes = WordText(rng, 4 * kRead + 777);
    Plant(bytes, kRead, pattern);
    dir.Write("in.txt", bytes);
    std::string expected;
    for (const std::string& word : ReferenceWordList(bytes)) expected += word + "\r\n";
    ASSERT_LE(ReferenceWordList(bytes).size(), 625u);
    EXPECT_EQ(RunZev({"W", "in.txt", "out.txt"}, dir.path()).exit_code, 0);
    EXPECT_TRUE(dir.Read("out.txt") == expected);
  }
}

// ---- E: the plain model, line by line over std::strings.

std::string ReferenceExtendChop(std::string_view bytes, size_t length) {
  std::string out;
  for (const std::string& line : ExtendChopModel(ReferenceLines(bytes), length)) out += line + "\r\n";
  return out;
}

TEST(FastPaths, ExtendChopMatchesTheStringModel) {
  TempDir dir;
  std::mt19937_64 rng(33);
  for (const std::string& pattern : BoundaryPatterns()) {
    SCOPED_TRACE(testing::Message() << "pattern of " << pattern.size());
    const std::string bytes = MixedText(rng, 3 * kRead + 321, kRead, pattern);
    dir.Write("in.txt", bytes);
    for (size_t length : {size_t{1}, size_t{7}, size_t{60}, size_t{254}}) {
      SCOPED_TRACE(length);
      RunResult r = RunZev({"E", "in.txt", "out.txt"}, dir.path(), std::to_string(length) + "\n");
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_TRUE(dir.Read("out.txt") == ReferenceExtendChop(bytes, length));
    }
  }
}

// ---- R, C and A: each line on its own, by the plain rule.

std::string EachLine(std::string_view bytes, std::string (*rule)(const std::string&, size_t),
                     size_t parameter) {
  std::string out;
  for (const std::string& line : ReferenceLines(bytes)) out += rule(line, parameter) + "\r\n";
  return out;
}

std::string Reversed(const std::string& line, size_t) { return {line.rbegin(), line.rend()}; }

std::string Centred(const std::string& line, size_t width) {
  const size_t left = (width - line.size()) / 2;
  return std::string(left, ' ') + line + std::string(width - line.size() - left, ' ');
}

std::string FlushedRight(const std::string& line, size_t width) {
  return std::string(line.size() < width ? width - line.size() : 0, ' ') + line;
}

TEST(FastPaths, ReverseCentreAndFlushRightMatchThePlainRules) {
  TempDir dir;
  std::mt19937_64 rng(45);
  for (const std::string& pattern : BoundaryPatterns()) {
    SCOPED_TRACE(testing::Message() << "pattern of " << pattern.size());
    const std::string bytes = MixedText(rng, 3 * kRead + 99, kRead, pattern);
    dir.Write("in.txt", bytes);
    EXPECT_EQ(RunZev({"R", "in.txt", "out.txt"}, dir.path()).exit_code, 0);
    EXPECT_TRUE(dir.Read("out.txt") == EachLine(bytes, Reversed, 0));
    for (size_t margin : {size_t{1}, size_t{60}, size_t{99}}) {
      SCOPED_TRACE(margin);
      EXPECT_EQ(RunZev({"A", "in.txt", "out.txt"}, dir.path(), std::to_string(margin) + "\n").exit_code, 0);
      EXPECT_TRUE(dir.Read("out.txt") == EachLine(bytes, FlushedRight, margin));
    }
    // Option C takes lines of at most 80 characters.
    std::string short_lines;
    for (const std::string& line : ReferenceLines(bytes)) short_lines += line.substr(0, rng() % 81) + "\r\n";
    Plant(short_lines, kRead, pattern.size() > 80 ? "\r\n" : pattern);
    dir.Write("in.txt", short_lines);
    EXPECT_EQ(RunZev({"C", "in.txt", "out.txt"}, dir.path()).exit_code, 0);
    EXPECT_TRUE(dir.Read("out.txt") == EachLine(short_lines, Centred, 80));
  }
}

// ---- S and N: the code of the word TakeWord gives, then the line; the
// line number.

std::string WithSoundex(const std::string& line, size_t) {
  if (line.size() <= 1) return "     ";
  ShortString word = TakeWord(1, line, kSoundexDelimiters);
  return std::string(SoundexCode(word.View().substr(0, 15)).View()) + " " + line.substr(0, 250);
}

TEST(FastPaths, SoundexAndNumbersMatchTheirRules) {
  TempDir dir;
  InitNationalCase();
  std::mt19937_64 rng(57);
  for (const std::string& pattern : BoundaryPatterns()) {
    SCOPED_TRACE(testing::Message() << "pattern of " << pattern.size());
    const std::string bytes = MixedText(rng, 3 * kRead + 55, kRead, pattern);
    dir.Write("in.txt", bytes);
    EXPECT_EQ(RunZev({"S", "in.txt", "out.txt"}, dir.path()).exit_code, 0);
    EXPECT_TRUE(dir.Read("out.txt") == EachLine(bytes, WithSoundex, 0));
    // N: the running number of each non-empty line, a filler, the line.
    std::string numbered;
    size_t count = 0;
    for (const std::string& line : ReferenceLines(bytes)) {
      if (!line.empty()) {
        std::string number = std::to_string(++count);
        number += std::string(count < 10 ? 3 : count < 100 ? 2 : 1, ' ');
        numbered += (number + line).substr(0, 255);
      }
      numbered += "\r\n";
    }
    EXPECT_EQ(RunZev({"N", "in.txt", "out.txt"}, dir.path()).exit_code, 0);
    EXPECT_TRUE(dir.Read("out.txt") == numbered);
  }
}

}  // namespace
}  // namespace zev::test
