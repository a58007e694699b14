// Option D: the character frequency report and its percentages.
#include "operations/char_frequency.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/operation_run.h"
#include "tests/test_util.h"
#include "toolkit/case_map.h"

namespace zev::test {
namespace {

TEST(FormatPercentage, ThreeDecimalsRoundedHalfUp) {
  struct Case {
    uint64_t count;
    uint64_t total;
    const char* text;
  };
  const std::vector<Case> cases = {
      {1, 13, "7.692"},
      {3, 13, "23.077"},
      {2, 13, "15.385"},
      {1, 1, "100.000"},
      {1, 10000, "0.010"},
      {1, 200000, "0.001"},  // exactly 0.0005: half goes up
      {1, 200001, "0.000"},  // just below half
      {1, 3, "33.333"},
      {2, 3, "66.667"},
      {uint64_t{1} << 62, uint64_t{1} << 63, "50.000"},
      {UINT64_MAX / 3, UINT64_MAX, "33.333"},
      {UINT64_MAX, UINT64_MAX, "100.000"},
      {UINT64_MAX - 1, UINT64_MAX, "100.000"},
      {1, UINT64_MAX, "0.000"},
      // 0.0005% of an odd total past 2^63: rounded up only from half on.
      {9223372036855, 1844674407370955161, "0.001"},
      {9223372036854, 1844674407370955161, "0.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char out[16];
    size_t n = FormatPercentage(c.count, c.total, out);
    EXPECT_EQ(std::string(out, n), c.text);
  }
}

const char kHeader[] = "Character    Frequency        % of file\r\n\r\n";

std::string ReportStart(const std::string& name, const std::string& total) {
  return "Character frequency for file: " + name + "\r\n# of Characters read: " + total +
         "\r\n\r\n" + kHeader;
}

TEST(OptionD, ReportsEachPrintableCharacterFoldedToUpperCase) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string input;
    std::string report;
  };
  const std::vector<Case> cases = {
      {"Hello World", "Hello World\r\n",
       ReportStart("IN.TXT", "13") +
           "Space:\t\t1\t\t7.692\r\nD\t\t1\t\t7.692\r\nE\t\t1\t\t7.692\r\nH\t\t1\t\t7.692\r\n"
           "L\t\t3\t\t23.077\r\nO\t\t2\t\t15.385\r\nR\t\t1\t\t7.692\r\nW\t\t1\t\t7.692\r\n"},
      {"a single line end", "\r\n", ReportStart("IN.TXT", "2")},
      {"tab, NUL and codes above 128 count in the total only; 127 and 128 are listed",
       std::string("\t\0\x81\xff\x7f\x80!", 7),
       ReportStart("IN.TXT", "7") +
           "!\t\t1\t\t14.286\r\n\x7f\t\t1\t\t14.286\r\n\x80\t\t1\t\t14.286\r\n"},
      {"counting stops at the first 26",
       "ab\x1a"
       "cd\r\n",
       ReportStart("IN.TXT", "2") + "A\t\t1\t\t50.000\r\nB\t\t1\t\t50.000\r\n"},
      {"symbols between the letters stay in code order", "a[A`{z",
       ReportStart("IN.TXT", "6") + "A\t\t2\t\t33.333\r\nZ\t\t1\t\t16.667\r\n[\t\t1\t\t16.667\r\n"
                                    "`\t\t1\t\t16.667\r\n{\t\t1\t\t16.667\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("in.txt", c.input);
    RunResult r = RunZev({"D", "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output,
              "Working... Characters in IN.TXT counted. Statistics reported in: OUT.TXT\n");
    EXPECT_EQ(dir.Read("out.txt"), c.report);
  }
}

TEST(OptionD, CountsPastTheRangeOf16Bits) {
  TempDir dir;
  // 30000 lines "aB" CR LF and a "c": 120001 characters; 30000 / 120001 is
  // 24.99979 percent.
  std::string text;
  for (int k = 0; k < 30000; ++k) text += "aB\r\n";
  text += "c";
  dir.Write("big.txt", text);
  RunResult r = RunZev({"D", "big.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), ReportStart("BIG.TXT", "120001") +
                                     "A\t\t30000\t\t25.000\r\nB\t\t30000\t\t25.000\r\n"
                                     "C\t\t1\t\t0.001\r\n");
}

// Option D's report of `text` read as code page 437 (no 26 in it), the
// rule written out plainly: every byte in the total, a-z under A-Z, the
// space row, then the rows of 33 to 128.
std::string Cp437FrequencyModel(const std::string& text) {
  std::vector<uint64_t> counts(256, 0);
  for (unsigned char c : text) ++counts[c >= 'a' && c <= 'z' ? c - 32 : c];
  std::string out = ReportStart("IN.TXT", std::to_string(text.size()));
  for (int c = 32; c <= 128; ++c) {
    if (counts[c] == 0) continue;
    const std::string label = c == ' ' ? "Space:" : std::string(1, static_cast<char>(c));
    // Exact in 64 bits for any text a test makes.
    const uint64_t total = text.size();
    const uint64_t thousandths = (counts[c] * 200000 + total) / (total * 2);
    const unsigned fraction = static_cast<unsigned>(thousandths % 1000);
    out += label + "\t\t" + std::to_string(counts[c]) + "\t\t" +
           std::to_string(static_cast<uint64_t>(thousandths / 1000)) + "." +
           static_cast<char>('0' + fraction / 100) + static_cast<char>('0' + fraction / 10 % 10) +
           static_cast<char>('0' + fraction % 10) + "\r\n";
  }
  return out;
}

// Large inputs are counted by pairs of bytes once the first megabyte is
// counted: sizes on both sides of that, odd ones so that pairs and reads
// end anywhere, of text with every byte but 26 and long runs of one byte.
TEST(OptionD, LargeInputsCountEveryByteOnce) {
  TempDir dir;
  std::mt19937 random(37);
  for (size_t size : {size_t{(1 << 20) - 3}, size_t{(1 << 20) + 5}, size_t{3 * (1 << 20) + 7}}) {
    SCOPED_TRACE(size);
    std::string text;
    while (text.size() < size) {
      const unsigned pick = random() % 16;
      if (pick == 0) {
        text.append(random() % 300, "  xZ\x80"[random() % 5]);
      } else if (pick < 4) {
        text += "The quick brown fox, 1234.\r\n";
      } else {
        const char c = static_cast<char>(random() % 256);
        if (c != '\x1A') text += c;
      }
    }
    text.resize(size);
    dir.Write("in.txt", text);
    RunResult r = RunZev({"D", "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), Cp437FrequencyModel(text)));
  }
}

// Option D's report of the well-formed UTF-8 `text` (no 26, no byte-order
// mark, CR LF line ends): each character once in the total, letters under
// their simple upper case (ß has none: the Unicode data gives it "SS" only,
// where utf8proc has the capital sharp s), the space row, the rows of 33 to 127, then the rows of
// the characters above that are neither control nor format characters, in
// code point order. The categories and case come from utf8proc itself.
std::string Utf8FrequencyModel(const std::string& text) {
  std::map<char32_t, uint64_t> counts;
  uint64_t total = 0;
  for (size_t i = 0; i < text.size(); ++total) {
    const unsigned lead = static_cast<unsigned char>(text[i]);
    const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = n == 1 ? lead : lead & (0x7Fu >> n);
    for (size_t k = 1; k < n; ++k)
      code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += n;
    const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(code));
    if (category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_LO && code != 0xDF) {
      code = static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(code)));
    }
    if (code < 32) continue;
    const utf8proc_category_t folded = utf8proc_category(static_cast<utf8proc_int32_t>(code));
    if (code >= 128 && (folded == UTF8PROC_CATEGORY_CC || folded == UTF8PROC_CATEGORY_CF)) continue;
    ++counts[code];
  }
  std::string out = ReportStart("IN.TXT", std::to_string(total));
  for (const auto& [code, count] : counts) {
    std::string label = code == ' ' ? "Space:" : "";
    if (code != ' ') {
      char bytes[4];
      label.assign(bytes, static_cast<size_t>(
                              utf8proc_encode_char(static_cast<utf8proc_int32_t>(code),
                                                   reinterpret_cast<utf8proc_uint8_t*>(bytes))));
    }
    // Thousandths of a percent, half up (exact in 64 bits for any text a
    // test makes).
    const uint64_t thousandths = (count * 200000 + total) / (total * 2);
    const unsigned fraction = static_cast<unsigned>(thousandths % 1000);
    out += label + "\t\t" + std::to_string(count) + "\t\t" +
           std::to_string(static_cast<uint64_t>(thousandths / 1000)) + "." +
           static_cast<char>('0' + fraction / 100) + static_cast<char>('0' + fraction / 10 % 10) +
           static_cast<char>('0' + fraction % 10) + "\r\n";
  }
  return out;
}

// UTF-8 text of about `size` bytes: ASCII words among characters of two,
// three and four bytes (letters that fold to ASCII letters or to others, a
// control and a format character, which have no row), so that characters
// fall across every stretch of 64 bytes and every read.
std::string MixedUtf8(std::mt19937& random, size_t size) {
  const std::vector<std::string> pieces = {"a",
                                           "Z",
                                           "word ",
                                           " ",
                                           "\r\n",
                                           "\t",
                                           "'",
                                           "\x7f",
                                           "\u00e9",
                                           "\u00c4",
                                           "\u00e4",
                                           "\u00df",
                                           "\u017f" /* long s: S */,
                                           "\u0131" /* dotless i: I */,
                                           "\u03a9",
                                           "\u03c9",
                                           "\xc2\x85" /* a control */,
                                           "\u00a0",
                                           "\u07ff",
                                           "\u20ac",
                                           "\u4e2d",
                                           "\u200d" /* a format character */,
                                           "\u212a" /* Kelvin */,
                                           "\uff41",
                                           "\U0001f600",
                                           "\U0001d400",
                                           "\U00010428" /* folds to U+10400 */};
  std::string text = "first line\r\n";
  while (text.size() < size) {
    const size_t pick = random() % 100;
    text += pieces[pick < 40 ? pick % 8 : 8 + pick % (pieces.size() - 8)];
  }
  return text;
}

TEST(OptionD, Utf8TextCountsEveryCharacterOnce) {
  TempDir dir;
  std::mt19937 random(31);
  // Inputs shorter than a stretch of 64 bytes, a few stretches, and several
  // reads of the input, on both sides of the first megabyte.
  for (size_t size : {size_t{20}, size_t{70}, size_t{1000}, size_t{300000}, size_t{700000},
                      size_t{(1 << 20) + 3}, size_t{2500001}}) {
    SCOPED_TRACE(size);
    const std::string text = MixedUtf8(random, size);
    dir.Write("in.txt", text);
    RunResult r = RunZev({"D", "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), Utf8FrequencyModel(text)));
  }
}

TEST(OptionD, MenuModeMessageOnTheStatusRow) {
  TempDir dir;
  dir.Write("in.txt", "x\r\n");
  OperationResult r = RunOperation(ReportCharFrequency, RunMode::kInteractive, dir.File("in.txt"),
                                   dir.File("out.txt"));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.screen,
            " Characters in " + UpperAsciiName(dir.File("in.txt")) +
                " counted. Statistics reported in: " + UpperAsciiName(dir.File("out.txt")) + "\n");
  EXPECT_EQ(dir.Read("out.txt"),
            ReportStart(UpperAsciiName(dir.File("in.txt")), "3") + "X\t\t1\t\t33.333\r\n");
}

}  // namespace
}  // namespace zev::test
