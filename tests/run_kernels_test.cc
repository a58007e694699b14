// The run transforms of the streaming filters against plain models of their
// rules (tests/models.h): the reader's runs of regular lines, each block
// form on random blocks, and whole runs of the program on inputs whose line
// ends, long lines and 26s fall on the read buffer's boundaries.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "filters/block_edits.h"
#include "filters/center_line.h"
#include "filters/line_number.h"
#include "filters/simple_transforms.h"
#include "filters/soundex.h"
#include "filters/unicode_transforms.h"
#include "operations/pull_left.h"
#include "simd/level.h"
#include "tests/generated_text.h"
#include "tests/models.h"
#include "tests/test_util.h"
#include "text/text_reader.h"
#include "toolkit/case_map.h"
#include "toolkit/words.h"

namespace zev {
namespace {

using test::MixedText;
using test::ReferenceLines;
using test::SameBytes;

// The input bytes a kernel took; `written` gets the bytes it wrote.
size_t Taken(RunResult done, size_t& written) {
  written = done.written;
  return done.taken;
}

// Splits a run of regular lines; fails the test where a line is not one.
std::vector<std::string> SplitRegular(std::string_view block) {
  std::vector<std::string> lines;
  while (!block.empty()) {
    size_t cr = block.find('\r');
    EXPECT_NE(cr, std::string_view::npos);
    if (cr == std::string_view::npos) break;
    std::string_view line = block.substr(0, cr);
    EXPECT_LE(line.size(), 255u);
    EXPECT_EQ(line.find_first_of(std::string_view("\n\x1A", 2)), std::string_view::npos);
    EXPECT_EQ(block.substr(cr, 2), "\r\n");
    lines.emplace_back(line);
    block.remove_prefix(cr + 2);
  }
  return lines;
}

TEST(RegularLines, RunsAndLinesTogetherGiveEveryLine) {
  test::TempDir dir;
  std::mt19937_64 rng(77);
  const std::vector<std::string> patterns = {
      "", "\r\n", "\r", "\n", "\x1A", std::string(300, 'w'), "\n\r\n"};
  for (size_t buffer : {size_t{97}, size_t{4096}, TextReader::kBufferSize}) {
    for (const std::string& pattern : patterns) {
      std::string bytes = MixedText(rng, 3 * buffer + 500, buffer, pattern);
      SCOPED_TRACE(testing::Message() << "buffer " << buffer << ", pattern of " << pattern.size());
      std::string path = dir.Write("in.txt", bytes);
      TextReader reader(buffer);
      reader.Open(path);
      std::vector<std::string> lines;
      size_t blocks = 0;
      while (!reader.AtEnd()) {
        std::string_view block = reader.ReadRegularLines(1000);
        if (!block.empty()) {
          EXPECT_LE(block.size(), 1000u);
          ++blocks;
          for (std::string& line : SplitRegular(block)) lines.push_back(std::move(line));
          continue;
        }
        lines.emplace_back(reader.ReadLine(255));
      }
      EXPECT_EQ(lines, ReferenceLines(bytes));
      if (buffer > 1000) {
        EXPECT_GT(blocks, 0u);
      }
      reader.Close();
    }
  }
}

// Random regular lines as one block.
std::string RegularBlock(std::mt19937_64& rng, size_t count,
                         const std::string& alphabet = "aqzAQZ  .,!?()[]{}:;\"'\t") {
  std::string block;
  for (size_t l = 0; l < count; ++l) {
    size_t n = rng() % 8 == 0 ? 0 : rng() % 256;
    for (size_t k = 0; k < n; ++k) {
      size_t c = rng() % 50;
      char b = c == 0   ? static_cast<char>(128 + rng() % 128)
               : c == 1 ? static_cast<char>(1 + rng() % 9)
                        : alphabet[c % alphabet.size()];
      block += b;
    }
    block += "\r\n";
  }
  return block;
}

TEST(RunTransforms, CapitalisingMatchesTheRuleOnEveryPairOfBytes) {
  // Every byte after every byte, at every offset of a 64-byte stretch, as
  // one line and as a block of lines.
  for (int a = 0; a < 256; a += 1) {
    std::string line;
    for (int b = 0; b < 256; ++b) {
      if (b == '\r' || b == '\n' || a == '\r' || a == '\n') continue;
      line += static_cast<char>(a);
      line += static_cast<char>(b);
      line += b % 3 == 0 ? "x" : "";
    }
    for (size_t at = 0; at < line.size(); at += 200) {
      std::string_view part = std::string_view(line).substr(at, 200 + a % 50);
      std::string block = std::string(part) + "\r\n" + std::string(part.substr(a % 7)) + "\r\n";
      std::string expected =
          test::CapitaliseModel(part) + "\r\n" + test::CapitaliseModel(part.substr(a % 7)) + "\r\n";
      std::string out(block.size(), '\0');
      CapitaliseWordsInRun(block, out.data());
      ASSERT_EQ(out, expected) << "byte " << a << " at " << at;
      ASSERT_EQ(std::string(CapitaliseWords(part).View()), test::CapitaliseModel(part))
          << "byte " << a;
    }
  }
}

TEST(RunTransforms, TransformsMatchTheirLineForms) {
  InitNationalCase();
  std::mt19937_64 rng(5);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    // Odd trials: lines mostly of blanks, for the trims.
    const std::string block = trial % 2 == 0 ? RegularBlock(rng, 1 + rng() % 60)
                                             : RegularBlock(rng, 1 + rng() % 60,
                                                            std::string("  \t\x1f"
                                                                        " a!",
                                                                        7));
    std::string upper, lower, zapped, collapsed, capitalised, end_trimmed, start_trimmed;
    uint64_t words = 0;
    std::vector<std::string> lines = SplitRegular(block);
    for (const std::string& line : lines) {
      capitalised += test::CapitaliseModel(line) + "\r\n";
      end_trimmed += test::TrimEndModel(line) + "\r\n";
      start_trimmed += test::TrimStartModel(line) + "\r\n";
      upper += test::UpperModel(line) + "\r\n";
      lower += test::LowerModel(line) + "\r\n";
      if (!line.empty()) zapped += line + "\r\n";
      collapsed += test::CollapseModel(line) + "\r\n";
      words += test::WordCountModel(line);
    }
    std::string out(block.size(), '\0');
    MapUpperInRun(UpperNationalMap(), block, out.data());
    EXPECT_EQ(out, upper);
    MapLowerInRun(LowerNationalMap(), block, out.data());
    EXPECT_EQ(out, lower);
    CapitaliseWordsInRun(block, out.data());
    EXPECT_EQ(out, capitalised);
    EXPECT_EQ(out.substr(0, TrimTrailingInRun(block, out.data())), end_trimmed);
    EXPECT_EQ(out.substr(0, TrimLeadingInRun(block, out.data())), start_trimmed);
    EXPECT_EQ(out.substr(0, ZapBlankInRun(block, out.data())), zapped);
    EXPECT_EQ(out.substr(0, CollapseSpacesInRun(block, out.data())), collapsed);
    LineWordCount count = CountLinesAndWordsInBlock(block);
    EXPECT_EQ(count.lines, lines.size());
    EXPECT_EQ(count.words, words);
  }
}

// The end of the whole lines at the start of `bytes` that end in CR LF and
// hold no 26, each of at most `most` bytes.
size_t CrLfPrefixModel(std::string_view bytes, size_t most) {
  size_t at = 0;
  for (;;) {
    const size_t stop = bytes.find_first_of(std::string_view("\r\n\x1A", 3), at);
    if (stop == std::string_view::npos || bytes[stop] != '\r' || stop + 1 == bytes.size() ||
        bytes[stop + 1] != '\n' || stop - at > most)
      return at;
    at = stop + 2;
  }
}

// The byte after the last LF in bytes[0, limit), or 0.
size_t LineEndBefore(std::string_view bytes, size_t limit) {
  const size_t lf = bytes.substr(0, limit).rfind('\n');
  return lf == std::string_view::npos ? 0 : lf + 1;
}

// Splits a run of lines that end in CR LF.
std::vector<std::string> SplitCrLf(std::string_view block) {
  std::vector<std::string> lines;
  for (size_t cr; (cr = block.find('\r')) != std::string_view::npos; block.remove_prefix(cr + 2))
    lines.emplace_back(block.substr(0, cr));
  return lines;
}

// The run kernels take whole lines from the start of what they are given:
// regular ones (U, L and Z also longer ones, which they write cut to 255),
// and at least every such line that ends before the 64-byte block in which
// the regular lines end; they write for them what the line rules give. The
// breaks fall on every position of three 64-byte blocks.
// A run kernel, the line rule it must give (on a line without its line end)
// and whether it takes lines of more than 255 characters.
struct RunKernelCase {
  const char* name;
  RunResult (*fused)(std::string_view bytes, char* out);
  std::string (*model)(const std::string& line);
  bool takes_long_lines;
};

// Every run kernel of runs of lines that end in CR LF.
std::vector<RunKernelCase> CrLfRunKernels() {
  return {
      {"U",
       [](std::string_view b, char* out) { return MapUpperRun(UpperNationalMap(), b, out, false); },
       [](const std::string& l) { return test::UpperModel(l.substr(0, 255)) + "\r\n"; }, true},
      {"L",
       [](std::string_view b, char* out) { return MapLowerRun(LowerNationalMap(), b, out, false); },
       [](const std::string& l) { return test::LowerModel(l.substr(0, 255)) + "\r\n"; }, true},
      {"Z", [](std::string_view b, char* out) { return ZapBlankRun(b, out, true, false); },
       [](const std::string& l) { return l.empty() ? std::string() : l.substr(0, 255) + "\r\n"; },
       true},
      {"Z on UTF-8 text",
       [](std::string_view b, char* out) { return ZapBlankRun(b, out, false, false); },
       [](const std::string& l) { return l.empty() ? std::string() : l + "\r\n"; }, false},
      {"F", CapitaliseWordsRun,
       [](const std::string& l) { return test::CapitaliseModel(l) + "\r\n"; }, true},
      {"R", ReverseTextRun,
       [](const std::string& l) {
         const std::string cut = l.substr(0, 255);
         return std::string(cut.rbegin(), cut.rend()) + "\r\n";
       },
       true},
      {"H", TrimTrailingRun, [](const std::string& l) { return test::TrimEndModel(l) + "\r\n"; },
       true},
      {"J", CollapseSpacesRun, [](const std::string& l) { return test::CollapseModel(l) + "\r\n"; },
       true},
      {"P", TrimLeadingRun, [](const std::string& l) { return test::TrimStartModel(l) + "\r\n"; },
       true},
  };
}

TEST(RunKernels, TakeWholeRegularLinesAndWriteWhatTheLineRulesGive) {
  InitNationalCase();
  std::mt19937_64 rng(23);
  const std::vector<RunKernelCase> forms = CrLfRunKernels();
  const std::vector<std::string> breaks = {
      "", "\r", "\n", "\x1A", "\r\r\n", "\n\r\n", "\r\n\r\n\r\n", std::string(255, 'y') + "\r\n",
      std::string(256, 'y') + "\r\n", std::string(300, 'y'),
      std::string(400, 'y') + "\r\n\xe9" + std::string(500, 'Y') + "\r\n",
      // Blanks and spaces across blocks, at the ends and starts of lines.
      "x" + std::string(130, ' ') + "\r\n", " \t\x01" + std::string(70, ' ') + "\r\n",
      "\r\n" + std::string(200, '\t') + "y \r\n",
      "\r\n" + std::string(66, ' ') + "\r\n" + std::string(60, ' '),
      // Long lines cut inside blanks and spaces.
      std::string(250, 'a') + std::string(20, ' ') + "b \r\n",
      "\r\n" + std::string(300, ' ') + "x\r\n", "a" + std::string(400, ' ') + "\r\n"};
  for (const std::string& cut : breaks) {
    for (size_t pos = 0; pos < 200; ++pos) {
      std::string bytes = RegularBlock(rng, 1 + rng() % 6);
      if (pos % 3 == 0) bytes = "\r\n" + bytes;  // an empty line first
      bytes.insert(std::min(pos, bytes.size()), cut);
      bytes += RegularBlock(rng, 2);
      const size_t regular = CrLfPrefixModel(bytes, 255);
      for (const RunKernelCase& form : forms) {
        SCOPED_TRACE(testing::Message() << form.name << ", break of " << cut.size() << " at " << pos
                                        << " in " << bytes.size());
        std::string out(bytes.size(), '\0');
        const RunResult done = form.fused(bytes, out.data());
        ASSERT_LE(done.taken, CrLfPrefixModel(bytes, form.takes_long_lines ? bytes.size() : 255));
        ASSERT_TRUE(done.taken == 0 || bytes[done.taken - 1] == '\n');
        EXPECT_GE(done.taken, LineEndBefore(bytes, regular / 64 * 64));
        std::string expected;
        for (const std::string& line : SplitCrLf(std::string_view(bytes).substr(0, done.taken)))
          expected += form.model(line);
        ASSERT_LE(done.written, out.size());
        EXPECT_EQ(out.substr(0, done.written), expected);
      }
    }
  }
}

// The end of the whole lines at the start of `bytes` that end in a lone LF
// and hold no CR or 26, each of at most `most` bytes.
size_t LfPrefixModel(std::string_view bytes, size_t most) {
  size_t at = 0;
  for (;;) {
    const size_t stop = bytes.find_first_of(std::string_view("\r\n\x1A", 3), at);
    if (stop == std::string_view::npos || bytes[stop] != '\n' || stop - at > most) return at;
    at = stop + 1;
  }
}

std::string WithLfEnds(std::string text) {
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
  return text;
}

// The same for runs that write a lone LF: their lines end in one, and any CR
// ends what the run kernels take. Without vectors they take nothing.
// Every run kernel of runs of lines that end in a lone LF.
std::vector<RunKernelCase> LfRunKernels() {
  return {
      {"U",
       [](std::string_view b, char* out) { return MapUpperRun(UpperNationalMap(), b, out, true); },
       [](const std::string& l) { return test::UpperModel(l.substr(0, 255)) + "\n"; }, true},
      {"L",
       [](std::string_view b, char* out) { return MapLowerRun(LowerNationalMap(), b, out, true); },
       [](const std::string& l) { return test::LowerModel(l.substr(0, 255)) + "\n"; }, true},
      {"Z", [](std::string_view b, char* out) { return ZapBlankRun(b, out, true, true); },
       [](const std::string& l) { return l.empty() ? std::string() : l.substr(0, 255) + "\n"; },
       true},
      {"Z on UTF-8 text",
       [](std::string_view b, char* out) { return ZapBlankRun(b, out, false, true); },
       [](const std::string& l) { return l.empty() ? std::string() : l + "\n"; }, false},
  };
}

TEST(RunKernels, LinesThatEndInALoneLfTakeTheSameWay) {
  InitNationalCase();
  std::mt19937_64 rng(29);
  const std::vector<RunKernelCase> forms = LfRunKernels();
  const std::vector<std::string> breaks = {
      "",
      "\r",
      "\r\n",
      "\x1A",
      "\n\n\n",
      std::string(255, 'y') + "\n",
      std::string(256, 'y') + "\n",
      std::string(300, 'y'),
      std::string(400, 'y') + "\n\xe9" + std::string(500, 'Y') + "\n"};
  for (const std::string& cut : breaks) {
    for (size_t pos = 0; pos < 200; ++pos) {
      std::string bytes = WithLfEnds(RegularBlock(rng, 1 + rng() % 6));
      if (pos % 3 == 0) bytes = "\n" + bytes;  // an empty line first
      bytes.insert(std::min(pos, bytes.size()), cut);
      bytes += WithLfEnds(RegularBlock(rng, 2));
      const size_t regular = LfPrefixModel(bytes, 255);
      for (const RunKernelCase& form : forms) {
        SCOPED_TRACE(testing::Message() << form.name << ", break of " << cut.size() << " at " << pos
                                        << " in " << bytes.size());
        std::string out(bytes.size(), '\0');
        const RunResult done = form.fused(bytes, out.data());
        ASSERT_LE(done.taken, LfPrefixModel(bytes, form.takes_long_lines ? bytes.size() : 255));
        ASSERT_TRUE(done.taken == 0 || bytes[done.taken - 1] == '\n');
        if (VectorLevel() == Vectors::kPlain) {
          EXPECT_EQ(done.taken, 0u);
        } else {
          EXPECT_GE(done.taken, LineEndBefore(bytes, regular / 64 * 64));
        }
        std::string expected;
        std::string_view taken = std::string_view(bytes).substr(0, done.taken);
        for (size_t lf; (lf = taken.find('\n')) != std::string_view::npos;
             taken.remove_prefix(lf + 1))
          expected += form.model(std::string(taken.substr(0, lf)));
        ASSERT_LE(done.written, out.size());
        EXPECT_EQ(out.substr(0, done.written), expected);
      }
    }
  }
}

// Whole lines of `size` bytes in all, each ending in `end`, of random
// lengths below 100 characters; empty when no such lines make that size.
std::string LinesOfSize(std::mt19937_64& rng, size_t size, const std::string& end) {
  const std::string letters = "aqzAQZ  \t.x,";
  std::string text;
  while (size - text.size() >= 100 + 2 * end.size()) {
    for (size_t k = rng() % 100; k > 0; --k) text += letters[rng() % letters.size()];
    text += end;
  }
  const size_t rest = size - text.size();
  if (rest == 0) return text;
  if (rest < end.size()) return {};
  text += std::string(rest - end.size(), 'b') + end;
  return text;
}

// Checks one run kernel on `bytes` against the line model: it takes whole
// lines that end in `end`, at least those that end before the 64-byte block
// in which the regular lines end, and writes what the rule gives for them.
void CheckRunKernel(const RunKernelCase& form, const std::string& bytes, const std::string& end) {
  const bool lf = end == "\n";
  const size_t most = form.takes_long_lines ? bytes.size() : 255;
  const size_t regular = lf ? LfPrefixModel(bytes, 255) : CrLfPrefixModel(bytes, 255);
  std::string out(bytes.size(), '\0');
  const RunResult done = form.fused(bytes, out.data());
  ASSERT_LE(done.taken, lf ? LfPrefixModel(bytes, most) : CrLfPrefixModel(bytes, most));
  ASSERT_TRUE(done.taken == 0 || bytes[done.taken - 1] == '\n');
  if (!lf || VectorLevel() != Vectors::kPlain) {
    EXPECT_GE(done.taken, LineEndBefore(bytes, regular / 64 * 64));
  }
  std::string expected;
  std::string_view taken = std::string_view(bytes).substr(0, done.taken);
  for (size_t at; (at = taken.find(end)) != std::string_view::npos;
       taken.remove_prefix(at + end.size()))
    expected += form.model(std::string(taken.substr(0, at)));
  ASSERT_LE(done.written, out.size());
  EXPECT_EQ(out.substr(0, done.written), expected);
}

// `n` characters that differ from their neighbours, a space among them now
// and then.
std::string Varied(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += i % 7 == 3 ? ' ' : static_cast<char>('a' + i % 26);
  return text;
}

// The edges of the fast paths' steps of 64 and 128 bytes: each feature puts
// its byte at `anchor` (a line end's first) at every offset of five steps,
// after whole lines and before more of them: a line end (its CR the last
// byte of a step and its LF the first of the next, and every other place),
// a 26, a lone CR or LF, lines of 254 to 256 characters and a long one whose
// LF is there, a byte of 128 or more, an empty line, blanks before a line
// end and after a line start.
TEST(RunKernels, StepEdgesTakeWhatTheLineRulesGive) {
  InitNationalCase();
  std::mt19937_64 rng(31);
  struct Feature {
    std::string text;  // with E for the line end
    size_t anchor;     // the byte of it that goes to the offset
  };
  const Feature features[] = {
      {"xE", 1},
      {"\x1A", 0},
      {"ab\x1A"
       "cE",
       2},
      {"a\rbE", 1},
      {"a\nbE", 1},
      {Varied(254) + "E", 254},
      {Varied(255) + "E", 255},
      {Varied(256) + "E", 256},
      {Varied(600) + "E", 600},
      {"\x84"
       "bE",
       0},
      {"E", 0},
      {"x  \t E", 5},
      {"E  \t x", 1},
  };
  for (const std::string end : {"\r\n", "\n"}) {
    const std::vector<RunKernelCase> forms = end == "\n" ? LfRunKernels() : CrLfRunKernels();
    for (const Feature& feature : features) {
      std::string text;
      for (char c : feature.text) text += c == 'E' ? end : std::string(1, c);
      // The anchor counted in bytes of the text with its line ends.
      size_t anchor = feature.anchor;
      for (size_t i = 0; i < feature.anchor; ++i)
        if (feature.text[i] == 'E') anchor += end.size() - 1;
      for (size_t pos = anchor; pos < 5 * 128; ++pos) {
        std::string bytes = LinesOfSize(rng, pos - anchor, end);
        if (bytes.size() != pos - anchor) continue;
        bytes += text + LinesOfSize(rng, 300, end);
        for (const RunKernelCase& form : forms) {
          SCOPED_TRACE(testing::Message() << form.name << ", line end " << end.size()
                                          << ", feature " << feature.text.substr(0, 8) << " ("
                                          << feature.text.size() << ") at " << pos);
          CheckRunKernel(form, bytes, end);
        }
      }
    }
  }
}

// Whole runs on text whose first line, and most others, end in a lone LF:
// the run writes LF, and what it writes is the line rules' lines.
TEST(RunKernels, ProgramOutputsOfLfTextMatchTheLineRules) {
  test::TempDir dir;
  InitNationalCase();
  std::mt19937_64 rng(31);
  const size_t b = TextReader::kBufferSize;
  const std::vector<std::string> patterns = {
      "\n", "\r", "\r\n", std::string(280, 'x') + "\n", "  \n\n  ", "\x1A"};
  for (const std::string& pattern : patterns) {
    const std::string bytes = "first\n" + WithLfEnds(MixedText(rng, 4 * b + 999, b, pattern));
    SCOPED_TRACE(testing::Message() << "pattern of " << pattern.size());
    dir.Write("in.txt", bytes);
    std::string upper, lower, zapped;
    for (const std::string& line : ReferenceLines(bytes)) {
      upper += test::UpperModel(line) + "\n";
      lower += test::LowerModel(line) + "\n";
      if (!line.empty()) zapped += line + "\n";
    }
    for (const auto& [option, expected] :
         {std::pair{"U", upper}, std::pair{"L", lower}, std::pair{"Z", zapped}}) {
      SCOPED_TRACE(option);
      EXPECT_EQ(test::RunZev({option, "in.txt", "out.txt"}, dir.path()).exit_code, 0);
      EXPECT_TRUE(SameBytes(dir.Read("out.txt"), expected));
    }
  }
}

// In UTF-8 text a long line is cut at 255 characters, not bytes: the fused
// forms of code page 437 text must not take such lines.
TEST(RunKernels, LongLinesOfUtf8TextAreCutInCharacters) {
  test::TempDir dir;
  std::string text, zapped, upper;
  auto times = [](size_t n, const std::string& s) {
    std::string r;
    for (size_t i = 0; i < n; ++i) r += s;
    return r;
  };
  for (size_t line = 0; line < 400; ++line) {
    const size_t chars = 200 + line % 150;
    text += times(chars, "\xc3\xa9") + "\r\n\r\nab\r\n";
    zapped += times(std::min<size_t>(chars, 255), "\xc3\xa9") + "\r\nab\r\n";
    upper += times(std::min<size_t>(chars, 255), "\xc3\x89") + "\r\n\r\nAB\r\n";
  }
  dir.Write("in.txt", text);
  for (const auto& [option, expected] : {std::pair{"Z", zapped}, std::pair{"U", upper}}) {
    SCOPED_TRACE(option);
    EXPECT_EQ(test::RunZev({option, "in.txt", "out.txt"}, dir.path()).exit_code, 0);
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), expected));
  }
}

// Random lines of UTF-8 text, each of at most `most` bytes and ended by
// `line_end`: ASCII letters and blanks, and characters of two, three and
// four bytes (with and without another case of the same size).
std::string Utf8Lines(std::mt19937_64& rng, size_t count, const std::string& line_end,
                      size_t most = 255) {
  static const std::vector<std::string> pieces = {"a",
                                                  "Z",
                                                  " ",
                                                  "q",
                                                  "\t",
                                                  "\xc3\xa9",
                                                  "\xc3\x89",
                                                  "\xc3\xbf",
                                                  "\xc3\x9f",
                                                  "\xcf\x89",
                                                  "\xce\xa3",
                                                  "\xd0\x96",
                                                  "\xd1\x8f",
                                                  "\xc7\x85",
                                                  "\xe4\xb8\xad",
                                                  "\xe1\xbd\x90",
                                                  "\xf0\x9f\x98\x80",
                                                  "\xf0\x90\x90\xa8",
                                                  "\xf0\x90\x90\x80"};
  std::string text;
  for (size_t l = 0; l < count; ++l) {
    std::string line;
    const size_t target = rng() % 8 == 0 ? 0 : rng() % (most + 1);
    for (;;) {
      const std::string& piece = pieces[rng() % pieces.size()];
      if (line.size() + piece.size() > target) break;
      line += piece;
    }
    text += line + line_end;
  }
  return text;
}

// U and L on UTF-8 text take whole lines (one longer than 255 characters
// written cut to 255, as the line way writes it) and write for them what
// the Unicode case mapping gives, character by character, also where a
// character's other case is of another size. The breaks fall on every
// position of three 64-byte blocks, characters cross the blocks' ends, and
// the lines end in CR LF or in a lone LF. Without vectors they take only
// lines of at most 255 bytes that end in CR LF.
TEST(RunKernels, Utf8CaseFormsTakeWholeLinesAndCutLongOnes) {
  std::mt19937_64 rng(37);
  const std::string e3 = "\xe4\xb8\xad";      // 中, three bytes
  const std::string e4 = "\xf0\x9f\x98\x80";  // an emoji, four bytes
  const std::string e2 = "\xc3\xa9";          // é, two bytes
  auto times = [](size_t n, const std::string& s) {
    std::string r;
    for (size_t i = 0; i < n; ++i) r += s;
    return r;
  };
  for (const std::string line_end : {"\r\n", "\n"}) {
    const bool lf = line_end == "\n";
    // "@" is the run's line end.
    const std::vector<std::string> breaks = {
        "", "\r", "\n", "\x1A", "\r\r\n", "@@@",
        // Lines of 254, 255 and 256 bytes, and of 255 and 256 characters.
        times(254, "y") + "@", times(255, "y") + "@", times(256, "y") + "@", times(127, e2) + "y@",
        times(85, e3) + "@", times(63, e4) + "yyy@", times(255, e2) + "@", times(256, e3) + "@",
        times(300, "y") + e4 + times(10, e2) + "@",
        // Long lines that are not whole: cut by a CR, a 26, the end.
        times(300, "y") + "\rx@", times(280, e2) + "\x1A@", times(700, e2),
        // Characters whose other case is of another size: ı İ ſ ẞ ⱥ Ⱥ, in
        // short lines and long ones.
        "x\xc4\xb1y@", "\xc4\xb0@", "\xc5\xbf@", "\xe1\xba\x9e@", "ab\xe2\xb1\xa5@", "\xc8\xba@",
        times(260, "\xc4\xb1") + "@", times(300, "A") + "\xe1\xba\x9e@",
        // Ill-formed pieces (a reader that is not sure of the whole text
        // copies them as they are), in a long line too.
        "\xc3@", "\xe4\xb8q@", "\xff\x80@", times(200, "\xe4\xb8") + times(100, e2) + "@"};
    for (bool upper : {true, false}) {
      for (const std::string& written_break : breaks) {
        std::string cut = written_break;
        for (size_t at; (at = cut.find('@')) != std::string::npos;) cut.replace(at, 1, line_end);
        for (size_t pos = 0; pos < 192; ++pos) {
          std::string bytes = Utf8Lines(rng, 1 + rng() % 6, line_end);
          if (pos % 3 == 0) bytes = line_end + bytes;  // an empty line first
          // The break right at `pos`, which may cut a character.
          bytes.insert(std::min(pos, bytes.size()), cut);
          bytes += Utf8Lines(rng, 2, line_end);
          SCOPED_TRACE(testing::Message()
                       << (upper ? "U" : "L") << (lf ? " LF" : " CR LF") << ", break of "
                       << cut.size() << " at " << pos << " in " << bytes.size());
          const size_t whole =
              lf ? LfPrefixModel(bytes, bytes.size()) : CrLfPrefixModel(bytes, bytes.size());
          std::string out(2 * bytes.size(), '\0');
          const RunResult done =
              upper ? UpperTextRun(bytes, out.data(), lf) : LowerTextRun(bytes, out.data(), lf);
          ASSERT_TRUE(done.taken == 0 || bytes[done.taken - 1] == '\n');
          if (VectorLevel() == Vectors::kPlain) {
            EXPECT_LE(done.taken, lf ? 0 : CrLfPrefixModel(bytes, 255));
          } else {
            // At least every line that ends 64 bytes before the whole
            // lines end.
            ASSERT_LE(done.taken, whole);
            EXPECT_GE(done.taken, LineEndBefore(bytes, whole < 64 ? 0 : whole - 64));
          }
          // Every line is its characters mapped one by one.
          std::string expected;
          std::string_view taken = std::string_view(bytes).substr(0, done.taken);
          for (size_t end; (end = taken.find('\n')) != std::string_view::npos;
               taken.remove_prefix(end + 1)) {
            const std::string_view line = taken.substr(0, end + 1 - line_end.size());
            expected += test::Utf8CaseModel(test::Utf8Cut255(line), upper) + line_end;
          }
          ASSERT_LE(done.written, out.size());
          EXPECT_EQ(out.substr(0, done.written), expected);
        }
      }
    }
  }
}

// One character of UTF-8 text by the table of well-formed sequences: the
// code point and its bytes, or, for bytes that are not well-formed, their
// maximal ill-formed part (the lead byte and the continuation bytes that
// fit its sequence so far) as a character of its own (valid false).
struct ModelChar {
  size_t length;
  char32_t code;
  bool valid;
};

ModelChar DecodeModel(std::string_view text, size_t at) {
  const unsigned b = static_cast<unsigned char>(text[at]);
  if (b < 0x80) return {1, b, true};
  size_t need;
  unsigned low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return {1, b, false};
  }
  char32_t code = b & (0x7F >> need);
  for (size_t i = 1; i < need; ++i) {
    if (at + i == text.size()) return {i, b, false};
    const unsigned c = static_cast<unsigned char>(text[at + i]);
    if (i == 1 ? c < low || c > high : c < 0x80 || c > 0xBF) return {i, b, false};
    code = code << 6 | (c & 0x3F);
  }
  return {need, code, true};
}

// R on a line of UTF-8 text: cut at 255 characters, split into clusters by
// utf8proc's rules (an ill-formed piece a cluster of its own), the
// clusters in reverse order.
std::string ReverseClustersModel(std::string_view line) {
  std::vector<std::string> clusters;
  utf8proc_int32_t state = 0;
  ModelChar last{0, 0, false};
  for (size_t at = 0, chars = 0; at < line.size() && chars < 255; ++chars) {
    const ModelChar c = DecodeModel(line, at);
    bool starts = true;
    if (chars != 0 && c.valid && last.valid) {
      starts = utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(last.code),
                                                static_cast<utf8proc_int32_t>(c.code), &state);
    } else {
      state = 0;
    }
    if (starts) clusters.emplace_back();
    clusters.back() += line.substr(at, c.length);
    last = c;
    at += c.length;
  }
  std::string out;
  for (size_t i = clusters.size(); i-- != 0;) out += clusters[i];
  return out;
}

// R's run kernel for UTF-8 text, for runs that write CR LF and for those
// that write a lone LF: it takes the whole lines at the start of what it is
// given (of any length; it cuts a long one at 255 characters), at least
// every one that ends before the 64-byte block in which they end, and
// writes each line's clusters in reverse order. The lines mix clusters of
// every kind, with lines of 254 to 256 bytes and long ones, and a break
// falls on every position of three 64-byte blocks, so that characters and
// clusters cross the edges of the vectors.
TEST(RunKernels, ReverseOfUtf8TextKeepsClustersWhole) {
  std::mt19937_64 rng(37);
  const std::vector<std::string> pieces = {
      "a",
      "Z",
      " ",
      "\t",
      ".",
      "\xC3\xA9",  // é
      "\xCF\x89",  // ω
      "\xE4\xB8\xAD",
      "\xE6\x97\xA5",                                  // 中 日
      "\xF0\x9F\x98\x80",                              // 😀
      "e\xCC\x81",                                     // e and a combining acute
      "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",  // woman, ZWJ, laptop
      "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",              // a flag: two regional indicators
      "\xF0\x9F\x87\xAB",                              // a regional indicator alone
      "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8",          // Hangul L V T
      "\xEA\xB0\x81",                                  // a Hangul syllable
      "\xD8\x80",                                      // a prepend mark (U+0600)
      "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7",          // Devanagari with a virama
      "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",              // thumbs up, skin tone
      "\xE2\x9D\xA4\xEF\xB8\x8F",                      // heart and a variation selector
      "\xEF\xBB\xBF",                                  // U+FEFF inside a line
      "\xFF",
      "\x80",
      "\xC3",
      "\xE4\xB8",
      "\xF0\x9F\x98",  // ill-formed pieces
      "\xED\xA0\x80",
      "\xE0\x80\xAF"};  // a surrogate, an overlong form
  // Mostly ASCII and plain letters, as text is.
  auto piece = [&]() -> const std::string& {
    const size_t k = rng() % 64;
    return pieces[k < 40 ? k % 8 : 8 + k % (pieces.size() - 8)];
  };
  auto line_of = [&](size_t bytes) {
    std::string line;
    while (line.size() < bytes) line += piece();
    // Cut to the length, which may cut a character short: an ill-formed
    // piece then.
    while (line.size() > bytes) line.pop_back();
    return line;
  };
  auto lines = [&](size_t count, const std::string& end) {
    std::string text;
    for (size_t l = 0; l < count; ++l) {
      const size_t kind = rng() % 16;
      const size_t bytes = kind == 0   ? 254 + rng() % 3
                           : kind == 1 ? 257 + rng() % 500
                           : kind == 2 ? 0
                                       : rng() % 140;
      std::string line = kind == 3 ? std::string(rng() % 140, 'x') : line_of(bytes);
      // A line of 256 two-byte letters, cut at 255 of them.
      if (kind == 4) {
        line.clear();
        for (int i = 0; i < 256; ++i) line += "\xC3\xA9";
      }
      text += line + end;
    }
    return text;
  };
  for (bool lone_lf : {false, true}) {
    const std::string end = lone_lf ? "\n" : "\r\n";
    const std::vector<std::string> breaks = {"",
                                             "\r",
                                             "\n",
                                             "\x1A",
                                             "\r\r\n",
                                             "\n\r\n",
                                             lone_lf ? "\r\n" : "\n\n",
                                             "\xC3\r\n",
                                             std::string(255, 'y') + "\xC3\xA9" + end};
    for (const std::string& cut : breaks) {
      for (size_t pos = 0; pos < 192; ++pos) {
        std::string bytes = lines(1 + rng() % 5, end);
        if (pos % 3 == 0) bytes = end + bytes;  // an empty line first
        // The break at `pos` of the first three blocks, moved off the
        // middle of a character to the next ASCII byte.
        size_t at = std::min(pos, bytes.size());
        while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) >= 0x80) ++at;
        bytes.insert(at, cut);
        bytes += lines(2, end);
        // The whole lines at the start, of any length, as the rule gives them.
        size_t regular = 0;
        for (;;) {
          const size_t stop = bytes.find_first_of(std::string_view("\r\n\x1A", 3), regular);
          if (stop == std::string::npos || bytes.compare(stop, end.size(), end) != 0) break;
          if (!lone_lf && bytes[stop + 1] != '\n') break;
          regular = stop + end.size();
        }
        SCOPED_TRACE(testing::Message() << (lone_lf ? "LF" : "CR LF") << ", break of " << cut.size()
                                        << " at " << at << " in " << bytes.size());
        std::string out(bytes.size(), '\0');
        const RunResult done = ReverseClustersRun(bytes, out.data(), lone_lf);
        ASSERT_LE(done.taken, regular);
        ASSERT_TRUE(done.taken == 0 || bytes[done.taken - 1] == '\n');
        EXPECT_GE(done.taken, LineEndBefore(bytes, regular / 64 * 64));
        std::string expected;
        std::string_view taken = std::string_view(bytes).substr(0, done.taken);
        for (size_t stop; (stop = taken.find(end)) != std::string_view::npos;
             taken.remove_prefix(stop + end.size()))
          expected += ReverseClustersModel(taken.substr(0, stop)) + end;
        ASSERT_LE(done.written, out.size());
        ASSERT_EQ(out.substr(0, done.written), expected);
      }
    }
    // Much text, taken in as many calls as the form needs, as the line loop
    // calls it: every line but those that end in the last block a call
    // looks at, and what the rules make of them.
    const std::string bytes = lines(4000, end);
    std::string expected, written;
    size_t taken = 0;
    for (RunResult done{1, 0}; done.taken != 0; taken += done.taken) {
      const std::string_view rest = std::string_view(bytes).substr(taken);
      std::string out(rest.size(), '\0');
      done = ReverseClustersRun(rest, out.data(), lone_lf);
      written += out.substr(0, done.written);
    }
    SCOPED_TRACE(lone_lf ? "LF" : "CR LF");
    // The last call took nothing: no line ended before its last block.
    const std::string_view left = std::string_view(bytes).substr(taken);
    EXPECT_EQ(LineEndBefore(left, left.size() / 64 * 64), 0u);
    std::string_view rest = std::string_view(bytes).substr(0, taken);
    for (size_t stop; (stop = rest.find(end)) != std::string_view::npos;
         rest.remove_prefix(stop + end.size()))
      expected += ReverseClustersModel(rest.substr(0, stop)) + end;
    EXPECT_EQ(written, expected);
  }
}

// Sequences cut short by a line end, and continuation bytes that start the
// next line: each line is its own, its ill-formed pieces clusters of their
// own, however the bytes on either side of the line end would combine.
TEST(RunKernels, ReverseOfUtf8TextKeepsLinesApartAtCutSequences) {
  const std::vector<std::pair<std::string, std::string>> pairs = {{"abc\xE4", "\x80xyz"},
                                                                  {"ab\xE4\xB8", "\xADxy"},
                                                                  {"a\xC3",
                                                                   "\xA9"
                                                                   "b"},
                                                                  {"\xF0\x9F\x98", "\x80z"},
                                                                  {"x\xE4",
                                                                   "\xB8\xAD"
                                                                   "y"},
                                                                  {"\xE4", "\x80\x80"}};
  for (bool lone_lf : {false, true}) {
    const std::string end = lone_lf ? "\n" : "\r\n";
    for (const auto& [first, second] : pairs) {
      SCOPED_TRACE(testing::Message()
                   << (lone_lf ? "LF " : "CR LF ") << first.size() << " " << second.size());
      std::string bytes, expected;
      for (int i = 0; i < 40; ++i) {
        const std::string& line = i % 2 == 0 ? first : second;
        bytes += line + end;
        expected += ReverseClustersModel(line) + end;
      }
      std::string out(bytes.size(), '\0');
      const RunResult done = ReverseClustersRun(bytes, out.data(), lone_lf);
      EXPECT_GE(done.taken, LineEndBefore(bytes, bytes.size() / 64 * 64));
      EXPECT_EQ(out.substr(0, done.written), expected.substr(0, done.written));
    }
  }
}

// Whole runs on UTF-8 text with both kinds of line end, empty and long
// lines (cut at 255 characters) and characters whose case is of another
// size, across the read buffer's boundaries: every line as the line rule
// gives it.
TEST(RunKernels, ProgramOutputsOfUtf8TextMatchTheLineRule) {
  test::TempDir dir;
  std::mt19937_64 rng(43);
  const size_t b = TextReader::kBufferSize;
  for (const std::string line_end : {"\r\n", "\n"}) {
    std::string bytes;
    std::vector<std::string> lines;
    while (bytes.size() < 3 * b + 777) {
      std::string line = Utf8Lines(rng, 1, "", rng() % 40 == 0 ? 900 : 255);
      if (rng() % 50 == 0) line += "\xc4\xb1\xe1\xba\x9e";  // ı ẞ
      bytes += line + line_end;
      lines.push_back(line);
    }
    dir.Write("in.txt", bytes);
    for (bool upper : {true, false}) {
      SCOPED_TRACE(testing::Message() << (upper ? "U" : "L") << " " << line_end.size());
      std::string expected;
      for (const std::string& line : lines)
        expected += test::Utf8CaseModel(test::Utf8Cut255(line), upper) + line_end;
      EXPECT_EQ(test::RunZev({upper ? "U" : "L", "in.txt", "out.txt"}, dir.path()).exit_code, 0);
      EXPECT_TRUE(SameBytes(dir.Read("out.txt"), expected));
    }
  }
}

// The program end to end on UTF-8 files of CR LF and of LF lines: each line
// of a table, in random order over several reads, reversed as the rules
// say, long ones cut at 255 characters.
TEST(RunKernels, ProgramReversesUtf8LinesByClusters) {
  test::TempDir dir;
  auto times = [](size_t n, const std::string& s) {
    std::string r;
    for (size_t i = 0; i < n; ++i) r += s;
    return r;
  };
  std::string ascii, ascii_reversed;
  for (int i = 0; i < 254; ++i) ascii += static_cast<char>('a' + i % 26);
  ascii_reversed.assign(ascii.rbegin(), ascii.rend());
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"naïve", "evïan"},
      {"nai\u0308ve", "evi\u0308an"},
      {"ab👩‍💻c", "c👩‍💻ba"},
      {"中文 x", "x 文中"},
      {"🇫🇷🇩🇪!", "!🇩🇪🇫🇷"},
      {"👍🏽 ok", "ko 👍🏽"},
      {"한국어", "어국한"},
      {"\u1100\u1161\u11A8x", "x\u1100\u1161\u11A8"},
      {"\u0600abc", "cb\u0600a"},
      {"\u0915\u094Dab", "ba\u0915\u094D"},
      {"", ""},
      {ascii, ascii_reversed},
      {"é" + ascii.substr(0, 253), ascii_reversed.substr(1) + "é"},
      {times(300, "é") + "x", times(255, "é")},
      {"x" + times(254, "é") + "yz", times(254, "é") + "x"},
      {times(130, "日本") + "!", "日" + times(127, "本日")},
  };
  std::mt19937_64 rng(43);
  for (const std::string end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end.size() == 2 ? "CR LF" : "LF");
    std::string text, expected;
    while (text.size() < 3 * TextReader::kBufferSize + 777) {
      const auto& [line, reversed] = rows[rng() % rows.size()];
      text += line + end;
      expected += reversed + end;
    }
    dir.Write("in.txt", text);
    EXPECT_EQ(test::RunZev({"R", "in.txt", "out.txt"}, dir.path()).exit_code, 0);
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), expected));
  }
}

// N and S on a block of regular lines through their run kernels, which
// take all of it.
std::string NumberAll(std::string_view block, int64_t& counter) {
  std::string out(block.size() * kNumberedGrowth, '\0');
  size_t written = 0;
  EXPECT_EQ(Taken(PrefixLineNumbersRun(block, counter, out.data()), written), block.size());
  out.resize(written);
  return out;
}
std::string SoundexAll(std::string_view block) {
  std::string out(block.size() * kSoundexGrowth, '\0');
  size_t written = 0;
  EXPECT_EQ(Taken(PrefixSoundexRun(block, out.data()), written), block.size());
  out.resize(written);
  return out;
}

TEST(RunTransforms, NumbersCountOnAcrossEveryCarry) {
  // Counters that are about to gain a digit, with lines empty and full.
  std::mt19937_64 rng(8);
  for (int64_t start : {int64_t{0}, int64_t{7}, int64_t{95}, int64_t{997}, int64_t{99995},
                        int64_t{999999999999999990}}) {
    SCOPED_TRACE(start);
    const std::string block = RegularBlock(rng, 40);
    std::string expected;
    int64_t count = start;
    for (const std::string& line : SplitRegular(block))
      expected += test::NumberModel(line, count) + "\r\n";
    int64_t counter = start;
    EXPECT_EQ(NumberAll(block, counter), expected);
    EXPECT_EQ(counter, count);
    // S on the same lines.
    std::string coded;
    for (const std::string& line : SplitRegular(block)) coded += test::SoundexModel(line) + "\r\n";
    EXPECT_EQ(SoundexAll(block), coded);
  }
}

// Lines whose first words take every letter, digit and delimiter, with
// delimiters in front, words cut at 15 and lines of every length, each
// block ending in a line short enough for the paths near a block's end.
TEST(RunTransforms, SoundexCodesEveryLetterAndEveryWordShape) {
  InitNationalCase();
  std::mt19937_64 rng(31);
  const std::string letters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\t(')-\x81\xe9";
  const std::string delimiters = " !,.;?";
  for (int trial = 0; trial < 400; ++trial) {
    std::string block;
    const size_t count = 1 + rng() % 12;
    for (size_t l = 0; l < count; ++l) {
      std::string line;
      for (size_t k = rng() % 4; k > 0; --k) line += delimiters[rng() % delimiters.size()];
      // Words of 0 to 20 characters, many of one or two letters repeated,
      // so that equal digits meet.
      const size_t word = rng() % 21;
      const std::string pair = {letters[rng() % letters.size()], letters[rng() % letters.size()]};
      for (size_t k = 0; k < word; ++k)
        line += trial % 3 == 0 ? pair[rng() % 2] : letters[rng() % letters.size()];
      if (rng() % 2 == 0) line += delimiters[rng() % delimiters.size()];
      for (size_t k = l + 1 == count ? rng() % 3 : rng() % 260; k > 0 && line.size() < 255; --k)
        line += letters[rng() % letters.size()];
      block += line.substr(0, 255) + "\r\n";
    }
    std::string expected;
    for (const std::string& line : SplitRegular(block))
      expected += test::SoundexModel(line) + "\r\n";
    ASSERT_EQ(SoundexAll(block), expected) << "trial " << trial;
  }
}

// One line of every length from 0 to 255, alone and after others, so that
// each length meets the end of the block at every place of a vector.
TEST(RunTransforms, PrefixesKeepLinesOfEveryLength) {
  InitNationalCase();
  for (size_t length = 0; length <= 255; ++length) {
    for (size_t before : {size_t{0}, size_t{1}, size_t{40}}) {
      SCOPED_TRACE(testing::Message() << "length " << length << " after " << before);
      std::string block;
      if (before != 0) block += "Ashcroft " + std::string(before, 'x') + "\r\n\r\nk\r\n";
      std::string line;
      for (size_t k = 0; k < length; ++k) line += "Tymczak rides "[k % 14];
      block += line + "\r\n";
      std::string coded, numbered;
      int64_t count = 996;
      for (const std::string& each : SplitRegular(block)) {
        coded += test::SoundexModel(each) + "\r\n";
        numbered += test::NumberModel(each, count) + "\r\n";
      }
      EXPECT_EQ(SoundexAll(block), coded);
      int64_t counter = 996;
      EXPECT_EQ(NumberAll(block, counter), numbered);
      EXPECT_EQ(counter, count);
    }
  }
}

// The whole lines at the start of `bytes` that end in CR LF and hold no LF
// and no 26, of any length, the rule written out plainly; `taken` is the
// bytes they take.
std::vector<std::string> CrLfLinesAtStart(std::string_view bytes, size_t& taken) {
  std::vector<std::string> lines;
  taken = 0;
  while (true) {
    const size_t stop = bytes.find_first_of(std::string_view("\r\n\x1A", 3), taken);
    if (stop == std::string_view::npos || bytes[stop] != '\r' || stop + 1 == bytes.size() ||
        bytes[stop + 1] != '\n')
      break;
    lines.emplace_back(bytes.substr(taken, stop - taken));
    taken = stop + 2;
  }
  return lines;
}

// S, N and C on bytes that hold anything: the lines before the first break
// are done (lines longer than 255 characters as their cut to 255; for C
// only those of at most 80 characters), the break and what follows it are
// left, whatever the break is and wherever it falls in the vectors.
TEST(RunTransforms, LinesAreTakenUpToTheFirstBreak) {
  InitNationalCase();
  std::mt19937_64 rng(41);
  const std::string alphabet = "Tymczak rides  Ashcroft, 1a.b\t\xe9;";
  // A cut line at the very end of the bytes ("x") breaks the run too.
  const std::vector<std::string> breaks = {
      "\r", "\n", "\x1A", "\r\r\n", std::string(256, 'w') + "\r\n", "\n\r", "\r\x1A", "x",
      // Long lines, which are not breaks for S and N: one whose first word
      // is cut at 255 characters, one of 600.
      std::string(252, ' ') + "Abcd efg" + std::string(40, 'x') + "\r\n",
      std::string(600, 'p') + "\r\n"};
  for (const std::string& cut : breaks) {
    for (int trial = 0; trial < 80; ++trial) {
      SCOPED_TRACE(testing::Message() << "break of " << cut.size() << ", trial " << trial);
      std::string bytes;
      const size_t most = trial % 2 == 0 ? 91 : 256;
      for (size_t l = rng() % 14; l > 0; --l) {
        std::string line;
        for (size_t k = rng() % 4 == 0 ? rng() % 3 : rng() % most; k > 0; --k)
          line += alphabet[rng() % alphabet.size()];
        bytes += line + "\r\n";
      }
      bytes += cut;
      // Enough after the break for the vectors to reach it.
      if (cut != "x") bytes += "after\r\n" + std::string(rng() % 300, 'a') + "\r\n";
      size_t taken = 0;
      const std::vector<std::string> lines = CrLfLinesAtStart(bytes, taken);
      std::string coded, numbered, centred;
      int64_t count = 97;
      size_t centred_taken = 0;
      bool centring = true;
      for (const std::string& line : lines) {
        coded += test::SoundexModel(line) + "\r\n";
        numbered += test::NumberModel(line, count) + "\r\n";
        centring = centring && line.size() <= 80;
        if (centring) {
          const size_t left = (80 - line.size()) / 2;
          centred +=
              std::string(left, ' ') + line + std::string(80 - left - line.size(), ' ') + "\r\n";
          centred_taken += line.size() + 2;
        }
      }
      std::string out(bytes.size() * kSoundexGrowth, '\0');
      size_t written = 0;
      EXPECT_EQ(Taken(PrefixSoundexRun(bytes, out.data()), written), taken);
      EXPECT_EQ(out.substr(0, written), coded);
      out.assign(bytes.size() * kNumberedGrowth, '\0');
      int64_t counter = 97;
      EXPECT_EQ(Taken(PrefixLineNumbersRun(bytes, counter, out.data()), written), taken);
      EXPECT_EQ(out.substr(0, written), numbered);
      EXPECT_EQ(counter, count);
      out.assign(bytes.size() * kCenterGrowth, '\0');
      EXPECT_EQ(CenterLinesRun(bytes, out.data(), written), centred_taken);
      EXPECT_EQ(out.substr(0, written), centred);
    }
  }
}

// S and N on inputs of many thousands of lines, which their run kernels
// take a window at a time: lines of every length across the windows' ends,
// runs of empty lines (many line ends in one stretch of 64 bytes), a line
// longer than a window, and a break late in the input; N from counters
// whose next numbers gain a digit, up to the widest prefix held in a
// vector and past it.
TEST(RunKernels, PrefixesTakeLongInputsWindowByWindow) {
  InitNationalCase();
  std::mt19937_64 rng(43);
  const std::string alphabet = "Tymczak rides  Ashcroft, 1a.b\t\xe9;";
  const std::vector<std::string> breaks = {"",     "\r", "\n\r\n",
                                           "\x1A", "x",  std::string(40000, 'w') + "\r\nafter\r\n"};
  const int64_t starts[] = {0, 95, 99995, 99999999999995, 999999999999990};
  for (size_t trial = 0; trial < 2 * breaks.size(); ++trial) {
    const std::string& cut = breaks[trial / 2];
    SCOPED_TRACE(testing::Message() << "break of " << cut.size() << ", trial " << trial);
    std::string bytes;
    while (bytes.size() < 70000) {
      const size_t kind = rng() % 20;
      std::string line;
      if (kind == 0) {
        bytes += std::string(2 * (rng() % 40), '\r');  // filled in below
        continue;
      }
      const size_t n = kind == 1 ? 256 + rng() % 400 : kind < 4 ? rng() % 3 : rng() % 140;
      for (size_t k = 0; k < n; ++k) line += alphabet[rng() % alphabet.size()];
      bytes += line + "\r\n";
    }
    // The runs of empty lines.
    for (size_t at = 0; (at = bytes.find("\r\r", at)) != std::string::npos; at += 2)
      bytes[at + 1] = '\n';
    // At the end, or after a line in the middle.
    bytes.insert(trial % 2 == 0 ? bytes.size() : bytes.find("\r\n", bytes.size() / 2) + 2, cut);
    size_t taken = 0;
    const std::vector<std::string> lines = CrLfLinesAtStart(bytes, taken);
    std::string coded;
    for (const std::string& line : lines) coded += test::SoundexModel(line) + "\r\n";
    std::string out(bytes.size() * kSoundexGrowth, '\0');
    size_t written = 0;
    ASSERT_EQ(Taken(PrefixSoundexRun(bytes, out.data()), written), taken);
    ASSERT_TRUE(out.substr(0, written) == coded);
    for (int64_t start : starts) {
      SCOPED_TRACE(start);
      std::string numbered;
      int64_t count = start;
      for (const std::string& line : lines) numbered += test::NumberModel(line, count) + "\r\n";
      out.assign(bytes.size() * kNumberedGrowth, '\0');
      int64_t counter = start;
      ASSERT_EQ(Taken(PrefixLineNumbersRun(bytes, counter, out.data()), written), taken);
      ASSERT_TRUE(out.substr(0, written) == numbered);
      EXPECT_EQ(counter, count);
    }
  }
}

TEST(RunTransforms, EveryByteIsADelimiterExactlyWhenTheTableSaysSo) {
  // Each byte between letters (one word or two) and after a space, at every
  // place where a vector starts or ends, in the 32- and the 16-byte parts
  // and in the byte-by-byte tail.
  for (int c = 0; c < 256; ++c) {
    for (size_t at :
         {size_t{1}, size_t{15}, size_t{16}, size_t{31}, size_t{32}, size_t{33}, size_t{47},
          size_t{48}, size_t{63}, size_t{64}, size_t{79}, size_t{80}, size_t{98}}) {
      SCOPED_TRACE(testing::Message() << "byte " << c << " at " << at);
      std::string text(100, 'a');
      text[at] = static_cast<char>(c);
      text[at + 1 == 100 ? 0 : at + 1] = ' ';
      EXPECT_EQ(CountLinesAndWordsInBlock(text).words, test::WordCountModel(text));
      text[at - 1] = ' ';
      EXPECT_EQ(CountLinesAndWordsInBlock(text).words, test::WordCountModel(text));
      EXPECT_EQ(CountLinesAndWordsInBlock(text).lines, c == '\n' ? 1u : 0u);
    }
  }
}

// The program end to end: output bytes (or totals) as the line rules give
// them, on inputs that put line ends and long lines on the 64 KiB
// boundaries of the reads.
TEST(RunTransforms, ProgramOutputsMatchTheLineRules) {
  test::TempDir dir;
  InitNationalCase();
  std::mt19937_64 rng(11);
  const size_t b = TextReader::kBufferSize;
  const std::vector<std::string> patterns = {"\r\n", "\r", std::string(280, 'x') + "\r\n",
                                             "  \r\n\r\n  "};
  for (const std::string& pattern : patterns) {
    std::string bytes = MixedText(rng, 4 * b + 999, b, pattern);
    SCOPED_TRACE(testing::Message() << "pattern of " << pattern.size());
    dir.Write("in.txt", bytes);
    std::string upper, lower, zapped, collapsed, capitalised, end_trimmed, start_trimmed;
    int64_t words = 0;
    std::vector<std::string> lines = ReferenceLines(bytes);
    for (const std::string& line : lines) {
      capitalised += test::CapitaliseModel(line) + "\r\n";
      end_trimmed += test::TrimEndModel(line) + "\r\n";
      start_trimmed += test::TrimStartModel(line) + "\r\n";
      upper += test::UpperModel(line) + "\r\n";
      lower += test::LowerModel(line) + "\r\n";
      if (!line.empty()) zapped += line + "\r\n";
      collapsed += test::CollapseModel(line) + "\r\n";
      words += test::WordCountModel(line);
    }
    const std::vector<std::pair<std::string, std::string>> runs = {
        {"U", upper},       {"L", lower},       {"Z", zapped},       {"J", collapsed},
        {"F", capitalised}, {"H", end_trimmed}, {"P", start_trimmed}};
    for (const auto& [option, expected] : runs) {
      SCOPED_TRACE(option);
      EXPECT_EQ(test::RunZev({option, "in.txt", "out.txt"}, dir.path()).exit_code, 0);
      EXPECT_TRUE(SameBytes(dir.Read("out.txt"), expected));
    }
    test::RunResult totals = test::RunZev({"T", "in.txt", "out.txt"}, dir.path());
    EXPECT_NE(totals.output.find("Number of lines: " + std::to_string(lines.size()) +
                                 ".  Number of words: " + std::to_string(words)),
              std::string::npos)
        << totals.output;
  }
}

}  // namespace
}  // namespace zev
