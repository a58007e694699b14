// The fast paths of the streaming options against straightforward forms of
// the same rules: whole runs of the program on generated inputs whose line
// ends, long lines and 26s fall on the 64 KiB boundaries of the reads, and
// the block transforms against their line forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "filters/soundex.h"
#include "tests/generated_text.h"
#include "tests/models.h"
#include "tests/test_util.h"
#include "text/text_reader.h"
#include "toolkit/case_map.h"
#include "toolkit/words.h"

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
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), expected));
  }
}

// ---- E: the plain model, line by line over std::strings.

std::string ReferenceExtendChop(std::string_view bytes, size_t length) {
  std::string out;
  for (const std::string& line : ExtendChopModel(ReferenceLines(bytes), length))
    out += line + "\r\n";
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
      EXPECT_TRUE(SameBytes(dir.Read("out.txt"), ReferenceExtendChop(bytes, length)));
    }
  }
}

// Long runs of CR LF lines of words and space runs of every length around
// the vector widths (1 to 70 characters, some words past 255), so that
// breaks fall in every place of a block: in a word, in spaces, at the start.
std::string WordsAndSpaceRuns(std::mt19937_64& rng, size_t size) {
  auto below = [&rng](uint64_t n) { return static_cast<size_t>(rng() % n); };
  std::string bytes;
  while (bytes.size() < size) {
    const size_t kind = below(100);
    const size_t n = kind < 5 ? 0 : kind < 8 ? 256 + below(40) : below(256);
    std::string line;
    bool word = below(4) != 0;
    while (line.size() < n) {
      const size_t run = below(8) == 0 ? 1 + below(70) : 1 + below(9);
      for (size_t k = 0; k < run; ++k) line += word ? static_cast<char>('a' + below(3)) : ' ';
      if (word && below(30) == 0) line += '\t';
      word = !word;
    }
    line.resize(n);
    bytes += line + "\r\n";
  }
  return bytes;
}

TEST(FastPaths, ExtendChopBreaksLikeTheModelAroundTheVectorWidths) {
  TempDir dir;
  std::mt19937_64 rng(34);
  const std::string bytes = WordsAndSpaceRuns(rng, 2 * kRead + 777);
  dir.Write("in.txt", bytes);
  for (size_t length : {1, 2, 15, 16, 17, 31, 32, 33, 40, 63, 64, 65, 100, 200, 253, 254}) {
    SCOPED_TRACE(length);
    RunResult r = RunZev({"E", "in.txt", "out.txt"}, dir.path(), std::to_string(length) + "\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), ReferenceExtendChop(bytes, length)));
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
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), EachLine(bytes, Reversed, 0)));
    for (size_t margin : {size_t{1}, size_t{60}, size_t{99}}) {
      SCOPED_TRACE(margin);
      EXPECT_EQ(
          RunZev({"A", "in.txt", "out.txt"}, dir.path(), std::to_string(margin) + "\n").exit_code,
          0);
      EXPECT_TRUE(SameBytes(dir.Read("out.txt"), EachLine(bytes, FlushedRight, margin)));
    }
    // Option C takes lines of at most 80 characters.
    std::string short_lines;
    for (const std::string& line : ReferenceLines(bytes))
      short_lines += line.substr(0, rng() % 81) + "\r\n";
    Plant(short_lines, kRead, pattern.size() > 80 ? "\r\n" : pattern);
    dir.Write("in.txt", short_lines);
    EXPECT_EQ(RunZev({"C", "in.txt", "out.txt"}, dir.path()).exit_code, 0);
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), EachLine(short_lines, Centred, 80)));
  }
}

// C stops at its first line longer than 80 characters, wherever that falls
// among the reads and the runs of lines that the fast path takes; the
// lines before it are in the output, centred, and nothing after it.
TEST(FastPaths, CentreStopsAtTheFirstLongLineWhereverItFalls) {
  TempDir dir;
  std::mt19937_64 rng(52);
  std::vector<std::string> lines;
  size_t size = 0;
  while (size < 3 * kRead) {
    std::string line;
    for (size_t k = rng() % 81; k > 0; --k) line += "Soft words  here\t"[rng() % 18];
    size += line.size() + 2;
    lines.push_back(std::move(line));
  }
  const size_t last_line = size - lines.back().size() - 2;
  for (size_t offset :
       {size_t{0}, size_t{70}, size_t{13000}, kRead - 41, kRead + 1, 2 * kRead + 17, last_line}) {
    for (size_t length : {size_t{81}, size_t{255}, size_t{300}}) {
      SCOPED_TRACE(testing::Message() << "at " << offset << ", length " << length);
      std::string bytes, expected;
      size_t at = 0;
      bool stopped = false;
      for (const std::string& line : lines) {
        const bool long_one = !stopped && at >= offset;
        bytes += (long_one ? std::string(length, 'L') : line) + "\r\n";
        at += line.size() + 2;
        stopped = stopped || long_one;
        if (!stopped) expected += Centred(line, 80) + "\r\n";
      }
      dir.Write("in.txt", bytes);
      RunResult r = RunZev({"C", "in.txt", "out.txt"}, dir.path());
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.output,
                "Working...Error. Input file has lines longer than 80 characters.\n"
                "You may not use the C option on this file.\n");
      EXPECT_TRUE(SameBytes(dir.Read("out.txt"), expected));
    }
  }
}

// Short lines, so that E at the long lengths and A at the wide margins
// write many times the output buffer's size from runs of whole lines, and
// the same lines after a first line that ends in a lone LF, which every line
// of the output then ends with.
std::string ShortWordLines(std::mt19937_64& rng, size_t size) {
  auto below = [&rng](uint64_t n) { return static_cast<size_t>(rng() % n); };
  std::string bytes;
  while (bytes.size() < size) {
    const size_t n = below(24);
    std::string line;
    while (line.size() < n) line += below(5) == 0 ? ' ' : static_cast<char>('a' + below(26));
    bytes += line.substr(0, n) + "\r\n";
  }
  return bytes;
}

std::string WithLineEnd(const std::vector<std::string>& lines, std::string_view end) {
  std::string out;
  for (const std::string& line : lines) out += line + std::string(end);
  return out;
}

TEST(FastPaths, ExtendChopAndFlushRightFillTheOutputBufferManyTimes) {
  TempDir dir;
  std::mt19937_64 rng(47);
  const std::string lines = ShortWordLines(rng, 3 * kRead + 333);
  const struct {
    const char* name;
    std::string bytes;
    std::string_view end;
  } inputs[] = {{"CR LF", lines, "\r\n"}, {"first line ends in LF", "abc de\n" + lines, "\n"}};
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.name);
    dir.Write("in.txt", input.bytes);
    const std::vector<std::string> in_lines = ReferenceLines(input.bytes);
    for (size_t length : {20, 31, 32, 60, 200, 254}) {
      SCOPED_TRACE(testing::Message() << "E " << length);
      RunResult r = RunZev({"E", "in.txt", "out.txt"}, dir.path(), std::to_string(length) + "\n");
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_TRUE(SameBytes(dir.Read("out.txt"),
                            WithLineEnd(ExtendChopModel(in_lines, length), input.end)));
    }
    for (size_t margin : {1, 60, 99}) {
      SCOPED_TRACE(testing::Message() << "A " << margin);
      RunResult r = RunZev({"A", "in.txt", "out.txt"}, dir.path(), std::to_string(margin) + "\n");
      EXPECT_EQ(r.exit_code, 0);
      std::vector<std::string> padded;
      for (const std::string& line : in_lines) padded.push_back(FlushedRight(line, margin));
      EXPECT_TRUE(SameBytes(dir.Read("out.txt"), WithLineEnd(padded, input.end)));
    }
  }
}

// Lines over 255 characters inside runs of regular lines, each cut to 255
// where it lies: just over, far over, longer than a read, with a 26 in the
// part that is cut off or in the part that is kept.
TEST(FastPaths, ExtendChopAndFlushRightCutLongLinesInsideRuns) {
  TempDir dir;
  std::mt19937_64 rng(48);
  const std::string before = ShortWordLines(rng, 5000);
  const std::string after = ShortWordLines(rng, 5000);
  auto words = [&rng](size_t n) {
    std::string line;
    while (line.size() < n) line += rng() % 6 == 0 ? ' ' : static_cast<char>('a' + rng() % 26);
    return line;
  };
  const struct {
    const char* name;
    std::string line;
  } rows[] = {
      {"256", words(256)},
      {"300", words(300)},
      {"511", words(511)},
      {"longer than a read", words(kRead + 4000)},
      {"26 in the part cut off", words(270) + "\x1a" + words(40)},
      {"26 in the part kept", words(100) + "\x1a" + words(300)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string bytes = before;
    for (int k = 0; k < 40; ++k) bytes += row.line + "\r\n" + ShortWordLines(rng, 300);
    bytes += after;
    dir.Write("in.txt", bytes);
    for (size_t length : {1, 40, 60, 254}) {
      SCOPED_TRACE(testing::Message() << "E " << length);
      EXPECT_EQ(
          RunZev({"E", "in.txt", "out.txt"}, dir.path(), std::to_string(length) + "\n").exit_code,
          0);
      EXPECT_TRUE(SameBytes(dir.Read("out.txt"), ReferenceExtendChop(bytes, length)));
    }
    for (size_t margin : {1, 60, 99}) {
      SCOPED_TRACE(testing::Message() << "A " << margin);
      EXPECT_EQ(
          RunZev({"A", "in.txt", "out.txt"}, dir.path(), std::to_string(margin) + "\n").exit_code,
          0);
      EXPECT_TRUE(SameBytes(dir.Read("out.txt"), EachLine(bytes, FlushedRight, margin)));
    }
  }
}

// ---- S and N.

std::string WithSoundex(const std::string& line, size_t) { return SoundexModel(line); }

TEST(FastPaths, FlushRightPadsLongRunsOfLinesOfEveryLength) {
  TempDir dir;
  std::mt19937_64 rng(46);
  const std::string bytes = WordsAndSpaceRuns(rng, 2 * kRead + 555);
  dir.Write("in.txt", bytes);
  for (size_t margin : {1, 15, 16, 17, 31, 32, 33, 60, 64, 65, 80, 96, 97, 98, 99}) {
    SCOPED_TRACE(margin);
    RunResult r = RunZev({"A", "in.txt", "out.txt"}, dir.path(), std::to_string(margin) + "\n");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), EachLine(bytes, FlushedRight, margin)));
  }
}

TEST(FastPaths, SoundexAndNumbersMatchTheirRules) {
  TempDir dir;
  std::mt19937_64 rng(57);
  for (const std::string& pattern : BoundaryPatterns()) {
    SCOPED_TRACE(testing::Message() << "pattern of " << pattern.size());
    const std::string bytes = MixedText(rng, 3 * kRead + 55, kRead, pattern);
    dir.Write("in.txt", bytes);
    EXPECT_EQ(RunZev({"S", "in.txt", "out.txt"}, dir.path()).exit_code, 0);
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), EachLine(bytes, WithSoundex, 0)));
    std::string numbered;
    int64_t count = 0;
    for (const std::string& line : ReferenceLines(bytes))
      numbered += NumberModel(line, count) + "\r\n";
    EXPECT_EQ(RunZev({"N", "in.txt", "out.txt"}, dir.path()).exit_code, 0);
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), numbered));
  }
}

// ---- A 26 inside a run of regular lines ends the text there, for every
// option that reads through the block reader: nothing after it may reach
// the output, however the run around it is scanned.

// Regular lines of every kind the filters treat apart (blanks at either
// end, runs of spaces, empty lines, tabs, high bytes, apostrophes), each
// with a word of its own, so that any line after the 26 shows.
std::string RegularText(size_t lines) {
  const std::string shapes[] = {"  Leading blanks and %, here.  ",
                                "",
                                "plain %   with  runs  of spaces",
                                "\tTabbed % start; Mixed CASE \x82\x85\x81\x90",
                                "don't stop: O'Brien's % (test) [x] {y}",
                                "%",
                                "x"};
  std::string text;
  for (size_t n = 0; n < lines; ++n) {
    std::string word = "w";
    for (char digit : std::to_string(n)) word += static_cast<char>('a' + (digit - '0'));
    std::string line = shapes[n % 7];
    const size_t mark = line.find('%');
    if (mark != std::string::npos) line.replace(mark, 1, word);
    text += line + "\r\n";
  }
  return text;
}

TEST(FastPaths, ACtrlZInsideARunOfRegularLinesEndsTheText) {
  TempDir dir;
  const std::string text = RegularText(400);
  // Where the 26 goes, counted from the start of line 200 (which has text).
  size_t line_start = 0;
  for (int n = 0; n < 200; ++n) line_start = text.find("\r\n", line_start) + 2;
  const size_t line_end = text.find('\r', line_start);
  ASSERT_GT(line_end - line_start, size_t{4});
  struct Place {
    const char* name;
    size_t at;
  };
  const Place places[] = {{"at a line start", line_start},
                          {"inside a line", line_start + 3},
                          {"before a CR", line_end},
                          {"between CR and LF", line_end + 1}};
  auto each_line = [](auto rule) {
    return [rule](const std::string& bytes) { return EachLineModel(bytes, rule); };
  };
  using Model = std::function<std::string(const std::string&)>;
  const std::vector<std::pair<std::string, Model>> options = {
      {"U", each_line(UpperModel)},
      {"L", each_line(LowerModel)},
      {"F", each_line(CapitaliseModel)},
      {"H", each_line(TrimEndModel)},
      {"J", each_line(CollapseModel)},
      {"P", each_line(TrimStartModel)},
      {"S", each_line(SoundexModel)},
      {"N",
       [](const std::string& bytes) {
         int64_t counter = 0;
         return EachLineModel(
             bytes, [&counter](const std::string& line) { return NumberModel(line, counter); });
       }},
      {"Z",
       [](const std::string& bytes) {
         std::string out;
         for (const std::string& line : LinesModel(bytes)) {
           if (!line.empty()) out += line + "\r\n";
         }
         return out;
       }},
      {"W",
       [](const std::string& bytes) {
         std::string out;
         for (const std::string& word : ReferenceWordList(bytes)) out += word + "\r\n";
         return out;
       }},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    std::string bytes = text;
    bytes.insert(place.at, 1, '\x1a');
    dir.Write("in.txt", bytes);
    for (const auto& [option, model] : options) {
      SCOPED_TRACE(option);
      EXPECT_EQ(RunZev({option, "in.txt", "out.txt"}, dir.path()).exit_code, 0);
      EXPECT_TRUE(SameBytes(dir.Read("out.txt"), model(bytes)));
    }
    EXPECT_EQ(RunZev({"A", "in.txt", "out.txt"}, dir.path(), "60\n").exit_code, 0);
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), EachLine(bytes, FlushedRight, 60)));
    EXPECT_EQ(RunZev({"E", "in.txt", "out.txt"}, dir.path(), "60\n").exit_code, 0);
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), ReferenceExtendChop(bytes, 60)));
    size_t words = 0;
    const std::vector<std::string> lines = LinesModel(bytes);
    for (const std::string& line : lines) words += WordCountModel(line);
    RunResult totals = RunZev({"T", "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(totals.output, "Working...done.  Number of lines: " + std::to_string(lines.size()) +
                                 ".  Number of words: " + std::to_string(words) + "\n");
  }
}

}  // namespace
}  // namespace zev::test
