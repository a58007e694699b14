// The line end of what a run writes: every line ends with a lone LF when
// the input's first line end is a lone LF, with CR LF otherwise (CR LF, a
// lone CR, or no line end at all). Each option run end to end on a text
// and on twins of it that differ only in their line ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace zev::test {
namespace {

std::vector<std::string> FixtureLines(const char* name) {
  const std::string text = ReadFile(FixturePath(name));
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t lf = text.find('\n'); lf != std::string::npos;
       start = lf + 1, lf = text.find('\n', start)) {
    lines.push_back(text.substr(start, lf - start));
  }
  EXPECT_EQ(start, text.size());
  EXPECT_EQ(text.find('\r'), std::string::npos);
  return lines;
}

// The lines, the first ended by `first`, every other one by `rest`.
std::string Join(const std::vector<std::string>& lines, const std::string& first,
                 const std::string& rest) {
  std::string text;
  for (size_t k = 0; k < lines.size(); ++k) text += lines[k] + (k == 0 ? first : rest);
  return text;
}

// Each CR LF of `bytes` as a lone LF.
std::string ToLf(const std::string& bytes) {
  std::string out;
  for (size_t k = 0; k < bytes.size(); ++k) {
    if (bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') continue;
    out += bytes[k];
  }
  return out;
}

struct Output {
  RunResult run;
  std::string file;
};

Output RunOn(const TempDir& dir, const OptionRun& option, const std::string& bytes) {
  dir.Write("in.txt", bytes);
  Output out;
  out.run = RunZev({option.letter, "in.txt", "out.txt"}, dir.path(), option.keyboard);
  out.file = dir.Read("out.txt");
  return out;
}

// D's report rows, label and count, without the shares (which the line
// ends' own bytes change).
std::vector<std::string> LabelsAndCounts(const std::string& report) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t lf = report.find('\n'); lf != std::string::npos;
       start = lf + 1, lf = report.find('\n', start)) {
    std::string row = report.substr(start, lf - start);
    if (!row.empty() && row.back() == '\r') row.pop_back();
    const size_t tabs = row.find("\t\t");
    if (tabs == std::string::npos) continue;
    rows.push_back(row.substr(0, row.find("\t\t", tabs + 2)));
  }
  return rows;
}

// True when every line end in `bytes` is `line_end`.
bool EveryLineEndIs(const std::string& bytes, const std::string& line_end) {
  for (size_t k = 0; k < bytes.size(); ++k) {
    const bool cr_lf = bytes[k] == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n';
    if (cr_lf && line_end != "\r\n") return false;
    if (bytes[k] == '\n' && (k == 0 || bytes[k - 1] != '\r') && line_end != "\n") return false;
    if (bytes[k] == '\r' && !cr_lf) return false;
  }
  return true;
}

TEST(LineEnds, EveryOptionKeepsTheStyleOfTheFirstLineEnd) {
  TempDir dir;
  const std::vector<std::string> lines = FixtureLines("unix_notes.txt");
  ASSERT_GT(lines.size(), 10u);
  const std::string crlf = Join(lines, "\r\n", "\r\n");
  struct Twin {
    const char* name;
    std::string bytes;
    std::string line_end;  // what the run writes
    bool lone_cr;          // a lone CR ends the first line
  };
  const std::vector<Twin> twins = {
      {"LF throughout", Join(lines, "\n", "\n"), "\n", false},
      // Past the first line, runs of CR LF lines that the line filters
      // could copy as they stand.
      {"LF first, CR LF after", Join(lines, "\n", "\r\n"), "\n", false},
      {"CR LF first, LF after", Join(lines, "\r\n", "\n"), "\r\n", false},
      {"lone CR first, LF after", Join(lines, "\r", "\n"), "\r\n", true},
  };
  for (const OptionRun& option : kEveryOption) {
    const std::string letter = option.letter;
    const Output want = RunOn(dir, option, crlf);
    ASSERT_EQ(want.run.exit_code, 0) << letter << want.run.output;
    ASSERT_NE(want.file.find("\r\n"), std::string::npos) << letter;
    for (const Twin& twin : twins) {
      SCOPED_TRACE(letter + ", " + twin.name);
      // I splits at LFs and G reads bytes: to both a lone CR is no LF.
      if (twin.lone_cr && (letter == "I" || letter == "G")) continue;
      const Output got = RunOn(dir, option, twin.bytes);
      EXPECT_EQ(got.run.exit_code, 0);
      EXPECT_EQ(got.run.output, want.run.output);
      if (letter == "B") {
        // Bytes, not lines: every line end kept as it came, the tab dropped.
        std::string stripped = twin.bytes;
        stripped.erase(std::remove(stripped.begin(), stripped.end(), '\t'), stripped.end());
        EXPECT_EQ(got.file, stripped);
      } else if (letter == "G") {
        // A WordStar file: CR LF whatever the input.
        EXPECT_EQ(got.file, want.file);
      } else if (letter == "D") {
        // The line ends count in the total and the shares; the rows of
        // the characters are the same.
        EXPECT_EQ(LabelsAndCounts(got.file), LabelsAndCounts(want.file));
        EXPECT_NE(got.file.find(twin.line_end + "# of Characters read: " +
                                std::to_string(twin.bytes.size()) + twin.line_end),
                  std::string::npos);
        EXPECT_TRUE(EveryLineEndIs(got.file, twin.line_end));
      } else {
        EXPECT_EQ(got.file, twin.line_end == "\n" ? ToLf(want.file) : want.file);
      }
    }
  }
}

// UTF-8 text takes the same line ends through the filters that count its
// characters and columns.
TEST(LineEnds, Utf8TextKeepsTheStyleOfTheFirstLineEnd) {
  TempDir dir;
  const std::vector<std::string> lines = FixtureLines("utf8_notes.txt");
  const std::string crlf = Join(lines, "\r\n", "\r\n");
  const std::string lf = Join(lines, "\n", "\n");
  const std::string lf_first = Join(lines, "\n", "\r\n");
  for (const OptionRun& option : kEveryOption) {
    const std::string letter = option.letter;
    // B and G are byte rules, checked above; D counts bytes.
    if (letter == "B" || letter == "G" || letter == "D") continue;
    const Output want = RunOn(dir, option, crlf);
    ASSERT_EQ(want.run.exit_code, 0) << letter << want.run.output;
    for (const std::string* twin : {&lf, &lf_first}) {
      SCOPED_TRACE(letter + (twin == &lf ? ", LF throughout" : ", LF first, CR LF after"));
      const Output got = RunOn(dir, option, *twin);
      EXPECT_EQ(got.run.exit_code, 0);
      EXPECT_EQ(got.file, ToLf(want.file));
    }
  }
}

// A text without any line end is a DOS text of one line: CR LF.
TEST(LineEnds, NoLineEndWritesCrLf) {
  TempDir dir;
  const std::string text = "Apples  and pears";
  const std::string line = text + "\r\n";
  struct Case {
    const char* letter;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"U", "APPLES  AND PEARS\r\n"},
      {"Z", line},
      {"J", "Apples and pears\r\n"},
      {"I", line},
      {"Q", line},
      {"W", "and\r\napples\r\npears\r\n"},
      {"T", " File processed: in.txt\r\nNumber of lines: 1\r\nNumber of words: 3\r\n"},
      {"G", "Apple\xf3\xa0 an\xe4 pears\r\n"},
      {"B", text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    dir.Write("in.txt", text);
    RunResult r = RunZev({c.letter, "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.Read("out.txt"), c.expected);
  }
  dir.Write("in.txt", text);
  RunResult e = RunZev({"E", "in.txt", "out.txt"}, dir.path(), "10\n");
  EXPECT_EQ(e.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "Apples\r\n\r\nand pears \r\n");
}

}  // namespace
}  // namespace zev::test
