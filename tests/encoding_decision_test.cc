// End-to-end runs on inputs whose encoding the window decides: from the
// first byte of 128 or more, the next MiB (or the text up to its end or its
// first 26) is UTF-8 when a byte-order mark starts the text or when its
// well-formed characters of two to four bytes outnumber its ill-formed
// sequences. Files and pipes are decided alike. The expected encoding comes
// from a model of that rule written here, the expected output from the
// case models: UTF-8 text character by character, every ill-formed byte
// copied as it is; code page 437 byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/models.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

const std::string kBom = "\xEF\xBB\xBF";
constexpr size_t kWindow = 1 << 20;

bool DecidesUtf8(std::string_view bytes) { return Utf8DecisionModel(bytes); }

// U on the input: by character on UTF-8 text (a byte-order mark kept in
// front, lines cut to 255 characters), by byte on code page 437 text, with
// the run's line end.
std::string UpperModelFor(const std::string& input) {
  if (!DecidesUtf8(input)) return WithLineEndFor(input, EachLineModel(input, UpperModel));
  std::string_view text = input;
  std::string out;
  if (text.substr(0, 3) == kBom) {
    out = kBom;
    text.remove_prefix(3);
  }
  text = text.substr(0, text.find('\x1a'));
  std::string lines;
  for (size_t at = 0; at < text.size();) {
    const size_t stop = std::min(text.find_first_of("\r\n", at), text.size());
    lines += Utf8CaseModel(Utf8Cut255(text.substr(at, stop - at)), true) + "\r\n";
    at = stop;
    if (at < text.size() && text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (at < text.size()) ++at;
  }
  return out + WithLineEndFor(input, lines);
}

// UTF-8 lines of `bytes` bytes or more, each ended by `end`.
std::string Utf8Lines(size_t bytes, const std::string& end = "\r\n") {
  static const char* const kLines[] = {"Беззубым остаётся", "Käse und Bär", "中文 and 😀 emoji",
                                       "ωμέγα naïve café", "plain line"};
  std::string text;
  for (size_t k = 0; text.size() < bytes; ++k) text += std::string(kLines[k % 5]) + end;
  return text;
}

// Code page 437 lines: accented names, box drawing, Greek symbols.
std::string CodePage437Lines(size_t bytes) {
  static const char* const kLines[] = {"caf\x82 \x8Erger na\x8Bve",
                                       "\xDA\xC4\xC4\xC4\xBF",
                                       "\xB3 ok \xB3",
                                       "\xC0\xC4\xC4\xC4\xD9",
                                       "\xE0 + \xE1 = \xE3\xE4 \xF1 \xF8",
                                       "M\x81ller Stra\xE1"
                                       "e \xA4"};
  std::string text;
  for (size_t k = 0; text.size() < bytes; ++k) text += std::string(kLines[k % 6]) + "\r\n";
  return text;
}

std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

struct Fixture {
  const char* name;
  std::string input;
  bool utf8;  // what the rule says, checked against the model first
};

std::vector<Fixture> Fixtures() {
  const std::string u = Utf8Lines(3 << 20);
  const std::string stray =
      "Stra\xDF"
      "e\r\n";  // a Latin-1 byte
  return {
      {"UTF-8, one stray byte in the first line", "caf\xE9 " + u, true},
      {"UTF-8, one stray byte at 500 KiB", Utf8Lines(500 << 10) + stray + u, true},
      {"UTF-8, one stray byte past the window", u + stray + Utf8Lines(1000), true},
      {"UTF-8, LF lines, a stray byte", Utf8Lines(2 << 20, "\n") + stray + Utf8Lines(10, "\n"),
       true},
      {"UTF-8 whose window ends inside a character",
       std::string(kWindow - 1, 'a') + "\xC3\xA9\r\n" + u, true},
      {"UTF-8 cut at the very end", Utf8Lines(1000) + "\xE4\xB8", true},
      {"code page 437 text", CodePage437Lines(2 << 20), false},
      {"code page 437, the example", "caf\x82 \x8Erger\r\n", false},
      {"code page 437, one ill-formed character only", "caf\xC3", false},
      {"code page 437 with some UTF-8 past the window", CodePage437Lines(2 << 20) + u, false},
      {"a byte-order mark and bad bytes", kBom + Repeat("\x82\x8E\xE1 ok\r\n", 100), true},
      {"as many ill-formed as well-formed", Repeat("\xC3\xA9 \xFF\r\n", 5000), false},
      {"one well-formed more", "\xC3\xA9" + Repeat("\xC3\xA9 \xFF\r\n", 5000), true},
      {"bad in the window, good after it", Repeat("\xFF\xC3\xA9\xFE ", 200000) + "\r\n" + u, false},
      {"plain ASCII for 2 MiB, then UTF-8", Repeat(std::string(99, 'a') + "\r\n", 21000) + u, true},
      {"a 26 ends the window", "\xC3\xA9\xFF\xFF\x1A" + u, false},
      {"a 26 before the first byte of 128", "ascii\r\n\x1A" + u, false},
  };
}

TEST(EncodingDecision, TheModelReadsTheFixturesAsTheyAreMeant) {
  for (const Fixture& f : Fixtures()) EXPECT_EQ(DecidesUtf8(f.input), f.utf8) << f.name;
}

TEST(EncodingDecision, FilesAndPipesAreDecidedOnTheWindow) {
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    const std::string expected = UpperModelFor(f.input);
    TempDir dir;
    dir.Write("in.txt", f.input);
    const RunResult file = RunZev({"U", "in.txt", "file.txt"}, dir.path());
    EXPECT_EQ(file.exit_code, 0) << file.output;
    EXPECT_TRUE(SameBytes(dir.Read("file.txt"), expected));
    const RunResult pipe = RunZev({"U", "/dev/stdin", "pipe.txt"}, dir.path(), f.input);
    EXPECT_EQ(pipe.exit_code, 0) << pipe.output;
    EXPECT_TRUE(SameBytes(dir.Read("pipe.txt"), expected));
  }
}

// The examples of one stray byte: every other character mapped, the byte
// copied through.
TEST(EncodingDecision, OneStrayByteKeepsTheTextUtf8) {
  struct Case {
    const char* option;
    std::string input, expected;
  } cases[] = {
      {"U",
       "Беззубым остаётся\nStra\xDF"
       "e\n",
       "БЕЗЗУБЫМ ОСТАЁТСЯ\nSTRA\xDF"
       "E\n"},
      {"U", "Käse und Bär\ncaf\xE9\n", "KÄSE UND BÄR\nCAF\xE9\n"},
      {"L", "KÄSE \x82 BÄR\r\n", "käse \x82 bär\r\n"},
      // The stray byte is not a letter: the word's first letter comes after it.
      {"F", "élan \xE9té vital ärger\r\n", "Élan \xE9Té Vital Ärger\r\n"},
      {"R",
       "abç\xFF"
       "çd\r\n",
       "dç\xFF"
       "çba\r\n"},
      {"C",
       "\xFF"
       "éé",
       std::string(38, ' ') +
           "\xFF"
           "éé" +
           std::string(39, ' ') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    TempDir dir;
    dir.Write("in.txt", c.input);
    const RunResult r = RunZev({c.option, "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), c.expected));
  }
}

// Every option that writes the text copies a stray byte through once and
// writes well-formed UTF-8 around it, wherever in the read buffer it lies.
TEST(EncodingDecision, EveryOptionCopiesAStrayByteThrough) {
  std::string input;
  for (int k = 0; input.size() < (600 << 10); ++k) {
    input += "Äpfel über Öl naïve";
    if (k % 997 == 0) input += " \xFF";
    input += "\r\n";
  }
  for (const char* option :
       {"U", "L", "F", "R", "H", "J", "Z", "N", "S", "C", "P", "A", "E", "I", "Q"}) {
    SCOPED_TRACE(option);
    TempDir dir;
    const std::string small = option[0] == 'Q' ? input.substr(0, 40 * 21) : input;
    dir.Write("in.txt", small);
    const RunResult r = RunZev({option, "in.txt", "out.txt"}, dir.path(), "60\n");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    const std::string out = dir.Read("out.txt");
    const auto want = std::count(small.begin(), small.end(), '\xFF');
    EXPECT_EQ(std::count(out.begin(), out.end(), '\xFF'), want);
    std::string rest = out;
    std::erase(rest, '\xFF');
    EXPECT_TRUE(IsWellFormedUtf8(rest));
  }
}

// I keeps the last 254 characters of a longer line; an ill-formed byte is
// one of them.
TEST(EncodingDecision, InvertCountsIllFormedBytesAsCharacters) {
  const std::string long_line = "\xC3\xA9" + std::string(300, '\x80');
  const std::string input = Repeat("\xC3\xA9\xC3\xA9\r\n", 200) + long_line + "\r\nend\r\n";
  ASSERT_TRUE(DecidesUtf8(input));
  TempDir dir;
  dir.Write("in.txt", input);
  const RunResult r = RunZev({"I", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string expected =
      "\r\nend\r\n" + std::string(254, '\x80') + "\r\n" + Repeat("\xC3\xA9\xC3\xA9\r\n", 200);
  EXPECT_TRUE(SameBytes(dir.Read("out.txt"), expected));
}

}  // namespace
}  // namespace zev::test
