// Input that no text file should hold: random binary bytes, a single line of
// a gibibyte, files past 4 GiB. No option may crash, hang, hold a long line
// in memory, miscount or write other than its rules say; where the rule is
// short, the output is checked against a plain model of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "tests/models.h"
#include "tests/test_util.h"
#include "toolkit/case_map.h"

namespace zev::test {
namespace {

bool SanitizerBuild() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

// The lines a forward reader sees: the text before the first 26, split at
// CR LF, lone CR and lone LF, each line cut to 255.
std::vector<std::string> ForwardLines(std::string_view bytes) {
  std::string_view text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = pos;
    while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
    lines.emplace_back(text.substr(start, std::min<size_t>(pos - start, 255)));
    if (pos < text.size()) {
      if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
      ++pos;
    }
  }
  return lines;
}

std::string EachLine(const std::vector<std::string>& lines,
                     const std::function<std::string(const std::string&)>& transform) {
  std::string out;
  for (const std::string& line : lines) {
    std::string result = transform(line);
    out += result + "\r\n";
  }
  return out;
}

std::string TotalsReport(const std::string& name, int64_t lines, int64_t words) {
  return " File processed: " + name + "\r\nNumber of lines: " + std::to_string(lines) +
         "\r\nNumber of words: " + std::to_string(words) + "\r\n";
}

// Option D's report for the byte counts `counts` of a text of `total` bytes.
std::string FrequencyReport(const std::string& name, std::map<unsigned char, uint64_t> counts,
                            uint64_t total) {
  for (unsigned char c = 'a'; c <= 'z'; ++c) {
    counts[static_cast<unsigned char>(c - 32)] += counts[c];
    counts.erase(c);
  }
  std::string out = "Character frequency for file: " + name +
                    "\r\n# of Characters read: " + std::to_string(total) +
                    "\r\n\r\nCharacter    Frequency        % of file\r\n\r\n";
  auto row = [&](const std::string& label, uint64_t count) {
    // Thousandths of a percent, half up (exact in 64 bits for any text a
    // test makes).
    const uint64_t thousandths = (count * 200000 + total) / (total * 2);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03u", static_cast<unsigned>(thousandths % 1000));
    out += label + "\t\t" + std::to_string(count) + "\t\t" +
           std::to_string(static_cast<uint64_t>(thousandths / 1000)) + fraction + "\r\n";
  };
  if (counts[' '] != 0) row("Space:", counts[' ']);
  for (int c = 33; c <= 128; ++c) {
    if (counts[static_cast<unsigned char>(c)] != 0) {
      row(std::string(1, static_cast<char>(c)), counts[static_cast<unsigned char>(c)]);
    }
  }
  return out;
}

std::string RandomBytes(std::mt19937& random, size_t size, std::string_view excluded) {
  std::string bytes;
  while (bytes.size() < size) {
    char c = static_cast<char>(random());
    if (excluded.find(c) == std::string_view::npos) bytes += c;
  }
  return bytes;
}

TEST(BinaryInput, EveryOptionEndsSoundlyAndFollowsItsRules) {
  InitNationalCase();
  std::mt19937 random(8);
  std::string every_byte;
  for (int round = 0; round < 64; ++round) {
    std::string all(256, '\0');
    std::iota(all.begin(), all.end(), '\0');
    std::shuffle(all.begin(), all.end(), random);
    all.erase(std::remove(all.begin(), all.end(), '\x1a'), all.end());
    every_byte += all;
  }
  every_byte.insert(every_byte.size() / 2, "\x1a");  // the text ends here
  struct Input {
    const char* name;
    std::string bytes;
  };
  const std::vector<Input> inputs = {
      {"every byte value, 26 in the middle", every_byte},
      {"no line ends at all", RandomBytes(random, 200 * 1024, std::string("\r\n\x1a", 3))},
      {"26 late, then 26s at the end", RandomBytes(random, 300 * 1024, "\x1a") + "\x1a" +
                                           RandomBytes(random, 100, "") + "\x1a\x1a"},
      {"26 first", "\x1a" + RandomBytes(random, 1000, "")},
  };
  const std::map<std::string, std::function<std::string(const std::string&)>> models = {
      {"B",
       [](const std::string& bytes) {
         std::string out;
         for (char c : bytes.substr(0, bytes.find('\x1a'))) {
           unsigned char low = static_cast<unsigned char>(c) & 0x7F;
           if (low == '\r' || low == '\n' || low >= 32) out += static_cast<char>(low);
         }
         return out;
       }},
      {"L",
       [](const std::string& bytes) {
         return EachLine(ForwardLines(bytes), [](const std::string& l) { return LowerModel(l); });
       }},
      {"U",
       [](const std::string& bytes) {
         return EachLine(ForwardLines(bytes), [](const std::string& l) { return UpperModel(l); });
       }},
      {"R",
       [](const std::string& bytes) {
         return EachLine(ForwardLines(bytes),
                         [](const std::string& l) { return std::string(l.rbegin(), l.rend()); });
       }},
      {"H",
       [](const std::string& bytes) {
         return EachLine(ForwardLines(bytes), [](std::string l) {
           while (!l.empty() && static_cast<unsigned char>(l.back()) <= 32) l.pop_back();
           return l;
         });
       }},
      {"N",
       [](const std::string& bytes) {
         std::string out;
         int64_t n = 0;
         for (const std::string& l : ForwardLines(bytes)) {
           if (l.empty()) {  // written, not counted
             out += "\r\n";
             continue;
           }
           ++n;
           std::string line = std::to_string(n) +
                              std::string(n < 10    ? 3
                                          : n < 100 ? 2
                                                    : 1,
                                          ' ') +
                              l;
           out += line.substr(0, 255) + "\r\n";
         }
         return out;
       }},
      {"Z",
       [](const std::string& bytes) {
         std::string out;
         for (const std::string& l : ForwardLines(bytes)) {
           if (!l.empty()) out += l + "\r\n";
         }
         return out;
       }},
      {"T",
       [](const std::string& bytes) {
         std::vector<std::string> lines = ForwardLines(bytes);
         int64_t words = 0;
         for (const std::string& l : lines) words += static_cast<int64_t>(WordCountModel(l));
         return TotalsReport("in.bin", static_cast<int64_t>(lines.size()),
                             static_cast<int64_t>(words));
       }},
      {"D",
       [](const std::string& bytes) {
         std::string text = bytes.substr(0, bytes.find('\x1a'));
         std::map<unsigned char, uint64_t> counts;
         for (char c : text) ++counts[static_cast<unsigned char>(c)];
         return FrequencyReport("IN.BIN", counts, text.size());
       }},
      {"I", InvertRunModel},
  };
  TempDir dir;
  for (const Input& input : inputs) {
    dir.Write("in.bin", input.bytes);
    const bool empty = input.bytes[0] == '\x1a';
    for (const OptionRun& option : kEveryOption) {
      SCOPED_TRACE(std::string(option.letter) + ", " + input.name);
      BoundedRunResult r =
          RunZevBounded({option.letter, "in.bin", "out.txt"}, dir.path(), option.keyboard, 60);
      ASSERT_FALSE(r.timed_out);
      // 0, or 1 after a limit the option reports in its own words (C's 80
      // characters, Q's line count and length, W's word count).
      EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << r.output;
      EXPECT_EQ(r.output.find("Runtime error"), std::string::npos) << r.output;
      ASSERT_TRUE(dir.Exists("out.txt"));
      const std::string out = dir.Read("out.txt");
      if (empty) {
        // An empty text never reaches the option.
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(out, "");
        continue;
      }
      auto model = models.find(option.letter);
      if (model != models.end()) {
        EXPECT_EQ(r.exit_code, 0);
        // The line models write CR LF; B keeps its line ends byte for
        // byte, and I's model writes the run's line end itself.
        const std::string expected = model->second(input.bytes);
        const bool as_written = model->first == "B" || model->first == "I";
        EXPECT_TRUE(SameBytes(out, as_written ? expected : WithLineEndFor(input.bytes, expected)));
      }
    }
  }
}

// Makes `name` in `dir`: `head` at the start, a hole of NULs up to `size`
// bytes minus the tail, then `tail`. The hole costs no disk space.
void MakeSparseFile(const TempDir& dir, const std::string& name, const std::string& head,
                    int64_t size, const std::string& tail) {
  int fd = ::open(dir.File(name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())),
            static_cast<ssize_t>(tail.size()));
  ASSERT_EQ(::close(fd), 0);
}

constexpr long kMemoryBoundKib = 64 * 1024;

// One line of a gibibyte (some words, NULs, a few words), then a short line.
TEST(HugeLine, AGibibyteLineIsNeverHeldInMemory) {
  if (SanitizerBuild()) GTEST_SKIP() << "memory and time are measured in the optimised build";
  TempDir dir;
  const int64_t size = int64_t{1} << 30;
  const std::string head =
      "Alpha beta gamma delta epsilon ";  // the line's first 255 are these + NULs
  const std::string tail = "zeta eta theta\r\nlast line here\r\n";
  MakeSparseFile(dir, "big.txt", head, size, tail);
  const std::string first255 = (head + std::string(255, '\0')).substr(0, 255);
  const std::string line_end_part = "zeta eta theta";
  const std::map<std::string, std::string> expected = {
      {"Z", first255 + "\r\nlast line here\r\n"},
      {"U", UpperModel(first255) + "\r\nLAST LINE HERE\r\n"},
      {"L", LowerModel(first255) + "\r\nlast line here\r\n"},
      {"T", TotalsReport("big.txt", 2, 5 + 3)},
      {"D", FrequencyReport(
                "BIG.TXT",
                [&] {
                  std::map<unsigned char, uint64_t> counts;
                  counts[0] = static_cast<uint64_t>(size) - head.size() - tail.size();
                  for (char c : head + tail) ++counts[static_cast<unsigned char>(c)];
                  return counts;
                }(),
                static_cast<uint64_t>(size))},
      {"I", "\r\nlast line here\r\n" +
                (std::string(254, '\0') + line_end_part).substr(line_end_part.size()) + "\r\n"},
  };
  for (const OptionRun& option : kEveryOption) {
    SCOPED_TRACE(option.letter);
    BoundedRunResult r =
        RunZevBounded({option.letter, "big.txt", "out.txt"}, dir.path(), option.keyboard, 100);
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << r.output;
    EXPECT_EQ(r.output.find("Runtime error"), std::string::npos) << r.output;
    EXPECT_LT(r.peak_rss_kib, kMemoryBoundKib);
    std::printf("[ figures  ] %s on a 1 GiB line: peak RSS %ld KiB\n", option.letter,
                r.peak_rss_kib);
    auto it = expected.find(option.letter);
    if (it != expected.end()) {
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_TRUE(SameBytes(dir.Read("out.txt"), it->second));
    }
    ::unlink(dir.File("out.txt").c_str());  // G's output is a gibibyte too
  }
}

// Past 4 GiB: a hole of NULs (one line without a line end), then a few real
// lines. Counts and positions must not wrap at 32 bits.
TEST(HugeFile, PastFourGibibytesCountedAndInvertedExactly) {
  if (SanitizerBuild()) GTEST_SKIP() << "memory and time are measured in the optimised build";
  TempDir dir;
  const int64_t size = (int64_t{9} << 29) + 12345;  // 4.5 GiB and a bit
  const std::string tail = "\r\nOne two\r\nthree, four five\r\nsix\r\n";
  MakeSparseFile(dir, "big.txt", "", size, tail);
  std::map<unsigned char, uint64_t> counts;
  counts[0] = static_cast<uint64_t>(size) - tail.size();
  for (char c : tail) ++counts[static_cast<unsigned char>(c)];
  struct Case {
    const char* letter;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // The NUL line holds no word: NUL is a delimiter.
      {"T", TotalsReport("big.txt", 4, 6)},
      {"D", FrequencyReport("BIG.TXT", counts, static_cast<uint64_t>(size))},
      {"I", "\r\nsix\r\nthree, four five\r\nOne two\r\n" + std::string(254, '\0') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    BoundedRunResult r = RunZevBounded({c.letter, "big.txt", "out.txt"}, dir.path(), "", 110);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_LT(r.peak_rss_kib, kMemoryBoundKib);
    EXPECT_EQ(dir.Read("out.txt"), c.expected);
  }
}

}  // namespace
}  // namespace zev::test
