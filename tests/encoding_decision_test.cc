// End-to-end runs of the line filters on inputs whose encoding is known
// only at their end: a file that is well-formed UTF-8 for megabytes (many
// reads and several writes of the output) and then is not is code page 437
// throughout, whatever the program wrote before it knew; one that stays
// well-formed is UTF-8 text. The expected files come from the models: the
// code page 437 rules byte by byte, and UTF-8 text built from words whose
// upper case is written out below.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "tests/models.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

const std::string kBom = "\xEF\xBB\xBF";

// Words of UTF-8 text and their upper case.
struct Word {
  const char* text;
  const char* upper;
};
const Word kWords[] = {
    {"Ärger", "ÄRGER"}, {"über", "ÜBER"},   {"café", "CAFÉ"}, {"naïve", "NAÏVE"},
    {"中文", "中文"},   {"plain", "PLAIN"}, {"😀", "😀"},
};

// Lines of UTF-8 text of at least `bytes` bytes, each ended by `end`, and
// their upper case (U on UTF-8 text) in `upper`.
std::string Utf8Lines(size_t bytes, const std::string& end, std::string* upper) {
  std::string text;
  int k = 0;
  while (text.size() < bytes) {
    std::string line, line_upper;
    for (int w = 0; w < 1 + k % 9; ++w) {
      const Word& word = kWords[(k + w) % std::size(kWords)];
      if (w != 0) {
        line += ' ';
        line_upper += ' ';
      }
      line += word.text;
      line_upper += word.upper;
    }
    if (k % 11 == 0) line.clear(), line_upper.clear();  // an empty line now and then
    text += line + end;
    if (upper != nullptr) *upper += line_upper + end;
    ++k;
  }
  return text;
}

// U on code page 437 text, line by line, with the run's line end.
std::string UpperCodePage437(const std::string& bytes) {
  return WithLineEndFor(bytes, EachLineModel(bytes, UpperModel));
}

struct RunOutput {
  int exit_code = -1;
  std::string screen;
  std::string file;
};

RunOutput RunOption(const std::string& letter, const std::string& input) {
  TempDir dir;
  dir.Write("in.txt", input);
  RunResult r = RunZev({letter, "in.txt", "out.txt"}, dir.path());
  return {r.exit_code, r.output, dir.Read("out.txt")};
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// 3 MiB: 24 reads and six writes of the output before the end comes.
constexpr size_t kLong = 3 << 20;

TEST(EncodingDecision, UpperCaseAsTheWholeFileDecides) {
  std::string crlf_upper, lf_upper;
  const std::string crlf = Utf8Lines(kLong, "\r\n", &crlf_upper);
  const std::string lf = Utf8Lines(kLong, "\n", &lf_upper);
  std::string short_upper;
  const std::string short_text = Utf8Lines(2000, "\r\n", &short_upper);
  struct Case {
    const char* name;
    std::string input;
    bool utf8;
    std::string utf8_output;  // when utf8
  };
  const std::vector<Case> cases = {
      {"well-formed throughout", crlf, true, crlf_upper},
      {"well-formed, lines ending in LF", lf, true, lf_upper},
      {"a byte-order mark, well-formed", kBom + crlf, true, kBom + crlf_upper},
      {"ill-formed in the first read", "fin \x82\r\n" + crlf, false, ""},
      {"ill-formed far on", crlf + "fin \x82\r\n" + short_text, false, ""},
      {"ill-formed far on, LF", lf + "fin \x82\n" + short_text, false, ""},
      {"ill-formed in the last read", crlf + "\x82", false, ""},
      {"cut at the very end", crlf + "\xC3", false, ""},
      {"cut at the very end, LF", lf + "\xE4\xB8", false, ""},
      {"a surrogate far on", crlf + "\xED\xA0\x80\r\n", false, ""},
      {"an overlong form far on", crlf + "\xC0\xAF\r\n", false, ""},
      {"a byte-order mark, ill-formed far on", kBom + crlf + "\x82\r\n", false, ""},
      {"a 26 before the ill-formed byte", crlf + "\x1A" + "fin \x82\r\n", true, crlf_upper},
      {"a 26, the ill-formed byte reads later", crlf + "\x1A" + std::string(300000, 'a') + "\x82",
       true, crlf_upper},
      {"a 26 cuts a sequence", crlf + "\xC3\x1A\xA9", false, ""},
      {"plain ASCII far on, then ill-formed",
       std::string(300000, 'a') + "\r\n" + short_text + "\x82", false, ""},
      {"plain ASCII, then well-formed far on", std::string(300000, 'a') + "\r\n" + crlf, true,
       std::string(255, 'A') + "\r\n" + crlf_upper},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunOutput run = RunOption("U", c.input);
    EXPECT_EQ(run.exit_code, 0) << run.screen;
    EXPECT_EQ(Occurrences(run.screen, "Working..."), 1u) << run.screen;
    const std::string expected = c.utf8 ? c.utf8_output : UpperCodePage437(c.input);
    EXPECT_TRUE(SameBytes(run.file, expected));
  }
}

// Where the output cannot be emptied and written again (a pipe), the file
// is decided before a line is written, as ever.
TEST(EncodingDecision, OutputToAPipeIsDecidedFirst) {
  const std::string input = Utf8Lines(kLong, "\r\n", nullptr) + "fin \x82\r\n";
  TempDir dir;
  dir.Write("in.txt", input);
  RunResult r = RunZev({"U", "in.txt", "/dev/stdout"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  // Standard output carries the output alone, written once.
  EXPECT_TRUE(SameBytes(r.output, UpperCodePage437(input)));
}

// N numbers the lines of the run that stands from 1, whatever the first
// reading numbered.
TEST(EncodingDecision, NumbersStartAgainAtOne) {
  const std::string input = Utf8Lines(kLong, "\r\n", nullptr) + "\x82\r\n";
  int64_t counter = 0;
  const std::string expected =
      EachLineModel(input, [&](const std::string& line) { return NumberModel(line, counter); });
  const RunOutput run = RunOption("N", input);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(SameBytes(run.file, expected));
}

// C stops at a line longer than 80 characters, counted in display columns
// in UTF-8 text and in bytes in code page 437: the stop follows the
// encoding the whole file has, wherever the byte that decides it lies.
TEST(EncodingDecision, CenterStopsAsTheWholeFileDecides) {
  auto centred = [](const std::string& line, size_t width) {
    const size_t left = (80 - width) / 2;
    return std::string(left, ' ') + line + std::string(80 - width - left, ' ') + "\r\n";
  };
  const std::string wide = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "中";  // 60 columns, 90 bytes
    return s;
  }();
  const std::string wider = wide + wide;  // 120 columns
  // Many lines of 12 columns, 13 bytes.
  const std::string tail_line = "caf\xC3\xA9 au lait";
  std::string tail, tail_centred;
  while (tail.size() < kLong) {
    tail += tail_line + "\r\n";
    tail_centred += centred(tail_line, 12);
  }
  struct Case {
    const char* name;
    std::string input;
    int exit_code;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // 60 columns in UTF-8, 90 bytes in code page 437.
      {"wide line, well-formed", "ok\r\n" + wide + "\r\n" + tail, 0,
       centred("ok", 2) + centred(wide, 60) + tail_centred},
      {"wide line, ill-formed far on", "ok\r\n" + wide + "\r\n" + tail + "\x82", 1,
       centred("ok", 2)},
      // 120 columns: a stop either way, after the lines before it.
      {"too wide a line, well-formed", "caf\xC3\xA9\r\n" + wider + "\r\n" + tail, 1,
       centred("caf\xC3\xA9", 4)},
      {"too wide a line, ill-formed far on", "caf\xC3\xA9\r\n" + wider + "\r\n" + tail + "\x82", 1,
       centred("caf\xC3\xA9", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunOutput run = RunOption("C", c.input);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.screen;
    EXPECT_EQ(Occurrences(run.screen, "Working..."), 1u) << run.screen;
    EXPECT_EQ(run.screen.find("lines longer than 80") != std::string::npos, c.exit_code == 1)
        << run.screen;
    EXPECT_TRUE(SameBytes(run.file, c.expected));
  }
}

}  // namespace
}  // namespace zev::test
