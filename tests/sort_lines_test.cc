// Option Q: the sort of the shared table, its limits and messages.
#include "operations/sort_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/operation_run.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

// Loads the lines into slots 1 to n of the shared table, sorts that range in place and copies it
// out again. Slots above n keep whatever an earlier call left there, so n has to bound both the
// sort and the copy.
std::vector<std::string> SortedByTable(std::vector<std::string> lines) {
  SortTable& table = ProgramSortTable();
  int n = static_cast<int>(lines.size());
  for (int k = 1; k <= n; ++k) table.Set(k, lines[k - 1]);
  QuickSortLines(table, 1, n);
  std::vector<std::string> out;
  for (int k = 1; k <= n; ++k) out.emplace_back(table.View(k));
  return out;
}

// Byte order with codes taken unsigned, a prefix first.
std::vector<std::string> Model(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    // Compared as signed char, \x82 would be negative and come before 'a'; as unsigned it is 130
    // and follows '~', which is 126. The string that runs out first is the smaller one, so "abc"
    // precedes "abc ".
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
  return lines;
}

std::string Numbered(int k) {
  char text[16];
  std::snprintf(text, sizeof text, "line %04d", k);
  return text;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

TEST(QuickSortLines, MatchesByteOrderOnEveryShapeOfInput) {
  // A fixed seed gives the same lines on every run, so a failure can be repeated.
  std::mt19937 random(5);
  std::vector<std::string> shuffled, sorted, reversed, equal, few_values;
  for (int k = 0; k < SortTable::kEntries; ++k) {
    std::string s;
    // Lengths run from 1 to 85, the longest line the option accepts. The bytes may take any value,
    // CR, LF and NUL included, because these lines go straight into the table and not through a
    // file.
    int length = 1 + static_cast<int>(random() % 85);
    for (int i = 0; i < length; ++i) s += static_cast<char>(random() % 256);
    shuffled.push_back(s);
    sorted.push_back(Numbered(k));
    equal.push_back("same");
    // Three lengths times three letters allow nine different strings at most, so a large table is
    // nearly all duplicates.
    few_values.push_back(std::string(1 + random() % 3, 'a' + static_cast<char>(random() % 3)));
  }
  reversed.assign(sorted.rbegin(), sorted.rend());
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"random bytes", shuffled},
      {"already sorted", sorted},
      {"reverse sorted", reversed},
      {"all equal", equal},
      {"many duplicates", few_values},
      {"two", {"b", "a"}},
      {"one", {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two short cases come after full tables, so a sort that reached past n would pull old
    // lines into the result.
    EXPECT_EQ(SortedByTable(c.lines), Model(c.lines));
  }
}

TEST(PartitionLines, PivotLandsBetweenTheSmallerAndTheGreater) {
  // Three lines equal the pivot "m", three are smaller and two are greater. As equal lines may
  // stand only to its left, the checks below leave p no value but 3 + 3 = 6.
  std::vector<std::string> lines = {"m", "z", "a", "m", "q", "b", "m", "c"};
  SortTable& table = ProgramSortTable();
  for (int k = 1; k <= 8; ++k) table.Set(k, lines[k - 1]);
  int p = PartitionLines(table, 1, 8);
  EXPECT_EQ(table.View(p), "m");
  for (int k = 1; k < p; ++k) EXPECT_LE(table.View(k), "m") << k;
  for (int k = p + 1; k <= 8; ++k) EXPECT_GT(table.View(k), "m") << k;
}

const char kQuickDone[] = "Working... Reading...sorting...writing...done!\n";

TEST(OptionQ, SortsInByteOrderAndDropsOnlyEmptyLines) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // The two cases with mixed line ends show that the first end in the input sets the one written:
  // a lone LF gives LF throughout, a lone CR gives CR LF. A last line without an end still
  // receives one. A line of spaces is not empty and sorts first, as a space is 32.
  const std::vector<Case> cases = {
      {"upper case before lower", "apple\r\nZebra\r\na\r\nB\r\n", "B\r\nZebra\r\na\r\napple\r\n"},
      {"a prefix before its extensions", "abcd\r\nabc \r\nabc\r\n", "abc\r\nabc \r\nabcd\r\n"},
      {"codes above 127 after ASCII", "\x82t\r\n~\r\n\xff\r\nz\r\n", "z\r\n~\r\n\x82t\r\n\xff\r\n"},
      {"empty lines vanish, spaces stay", "b\r\n\r\n   \r\n\n\ra\r\n", "   \r\na\r\nb\r\n"},
      {"duplicates kept together", "x\r\ny\r\nx\r\n", "x\r\nx\r\ny\r\n"},
      {"only empty lines", "\r\n\r\n\r\n", ""},
      {"lone LF first, then a lone CR, no final end", "c\nb\ra", "a\nb\nc\n"},
      {"lone CR first, then a lone LF, no final end", "c\rb\na", "a\r\nb\r\nc\r\n"},
      {"85 characters accepted", std::string(85, 'q') + "\r\np\r\n",
       "p\r\n" + std::string(85, 'q') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases reuse the same two names, so each run must replace the previous output completely.
    // The case of only empty lines expects an empty file where the case before it left three
    // lines.
    dir.Write("in.txt", c.input);
    RunResult r = RunZev({"Q", "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, kQuickDone);
    EXPECT_EQ(dir.Read("out.txt"), c.expected);
  }
}

TEST(OptionQ, SortedAndReverseSorted625Lines) {
  TempDir dir;
  std::vector<std::string> lines;
  // The padded numbers ascend, so this list is both the first input and the expected result for
  // both inputs.
  for (int k = 1; k <= 625; ++k) lines.push_back(Numbered(k));
  std::vector<std::string> reversed(lines.rbegin(), lines.rend());
  for (const auto* input : {&lines, &reversed}) {
    dir.Write("in.txt", JoinLines(*input));
    RunResult r = RunZev({"Q", "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, kQuickDone);
    EXPECT_EQ(dir.Read("out.txt"), JoinLines(lines));
  }
}

TEST(OptionQ, LimitsAreReportedAndTheOutputClosedEmpty) {
  TempDir dir;
  std::vector<std::string> lines625;
  // 626 - k runs from 625 down to 1, so the accepted case also has to reverse the whole file.
  for (int k = 1; k <= 625; ++k) lines625.push_back(Numbered(626 - k));
  // Empty lines among and after the 625 do not count.
  std::string with_blanks = "\r\n" + JoinLines(lines625) + "\r\n\r\n";
  // With one empty line in front, two behind and these two in the middle, five empty lines must go
  // uncounted for the 625 to fit.
  with_blanks.insert(with_blanks.find("line 0300"), "\r\n\r\n");
  const std::string too_long =
      "Working... Reading...Error. Line longer than 85 characters found.\n"
      "Not able to continue processing IN.TXT\n";
  const std::string too_many =
      "Working... Reading...Error. File larger than 625 non-blank lines. Exiting.\n"
      "You should make the file smaller before sorting.\n";
  struct Case {
    const char* name;
    std::string input;
    int exit_code;
    std::string screen;
  };
  const std::vector<Case> cases = {
      {"625 lines and blanks accepted", with_blanks, 0, kQuickDone},
      {"86 characters", "short\r\n" + std::string(86, 'x') + "\r\n", 1, too_long},
      {"300 characters", std::string(300, 'x') + "\r\n", 1, too_long},
      {"626th non-blank line", with_blanks + "one more\r\n", 1, too_many},
      {"an 86-character line after the 626th is never reached",
       JoinLines(lines625) + "one more\r\n" + std::string(86, 'x') + "\r\n", 1, too_many},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("in.txt", c.input);
    // The old contents give the check for an empty file its meaning: a failing run must still have
    // truncated the output. Read throws when the file is missing, so a deleted output would not
    // pass either.
    dir.Write("out.txt", "old contents\r\n");
    RunResult r = RunZev({"Q", "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.output, c.screen);
    if (c.exit_code == 0) {
      std::vector<std::string> sorted(lines625.rbegin(), lines625.rend());
      EXPECT_EQ(dir.Read("out.txt"), JoinLines(sorted));
    } else {
      EXPECT_EQ(dir.Read("out.txt"), "");
    }
  }
}

TEST(OptionQ, MenuModeMessagesOnTheStatusRow) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string input;
    int exit_code;
    std::string screen;
  };
  std::string many;
  // Counting from 0 to 625 makes 626 lines, one over the limit.
  for (int k = 0; k < 626; ++k) many += Numbered(k) + "\r\n";
  const std::vector<Case> cases = {
      {"done", "b\r\na\r\n", 0, " Reading...sorting...writing...done!\n"},
      {"too long", std::string(86, 'x') + "\r\n", 1,
       " Reading...\n Error. Line longer than 85 characters found. Unable to continue.\n"},
      {"too many", many, 1,
       " Reading...\n Error. File larger than 625 lines. Unable to continue.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("in.txt", c.input);
    // Calls the operation inside the test process instead of starting the binary. The interactive
    // texts differ from those of the command line: they have no "Working...", and an error starts
    // on a new line and does not name the input file.
    OperationResult r =
        RunOperation(SortLines, RunMode::kInteractive, dir.File("in.txt"), dir.File("out.txt"));
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.screen, c.screen);
  }
}

}  // namespace
}  // namespace zev::test
