// The whole-file operations in a pseudo-terminal: their command-line texts
// follow "Working..." below the command, white on black.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

constexpr int kBlack = 0, kWhite = 15;

TEST(OperationsTerminal, CommandLineTextsInWhiteOnBlack) {
  TempDir dir;
  dir.Write("in.txt", "beta alpha\r\ngamma\r\n");
  // One character over the 85 that the last case's message names, so Q must stop with exit code 1.
  dir.Write("long.txt", std::string(86, 'x') + "\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    // Each string is one screen row's text from column 1, without the blank that the check expects
    // after it.
    std::vector<std::string> rows;  // from row 2 on
  };
  const std::vector<Case> cases = {
      {"Q", {"Q", "in.txt", "out.txt"}, 0, {"Working... Reading...sorting...writing...done!"}},
      {"W",
       {"W", "in.txt", "out.txt"},
       0,
       {"Working... Reading...3 Unique Words found. Sorting...Writing...done!"}},
      {"T",
       {"T", "in.txt", "out.txt"},
       0,
       {"Working...done.  Number of lines: 2.  Number of words: 3"}},
      {"D",
       {"D", "in.txt", "out.txt"},
       0,
       {"Working... Characters in IN.TXT counted. Statistics reported in: OUT.TXT"}},
      {"I", {"I", "in.txt", "out.txt"}, 0, {"Working...done. Lines inverted in OUT.TXT"}},
      {"Q refusing a long line",
       {"Q", "long.txt", "out.txt"},
       1,
       {"Working... Reading...Error. Line longer than 85 characters found.",
        "Not able to continue processing LONG.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is shared, so a later case can find out.txt left by an earlier one; only the
    // screen and exit code are compared.
    Screen s = RunInTerminal(c.args, dir.path());
    EXPECT_EQ(s.exit_code, c.exit_code);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      // Index 0 is row 2; the refusal's second string, index 1, is row 3.
      int row = static_cast<int>(i) + 2;
      const std::string& text = c.rows[i];
      // Reading one cell past the text catches a longer one: "words: 30" would fail against
      // "words: 3".
      EXPECT_EQ(s.Text(row, 1, static_cast<int>(text.size()) + 1), text + " ");
      for (int col = 1; col <= static_cast<int>(text.size()); ++col) {
        SCOPED_TRACE(::testing::Message() << "row " << row << " column " << col);
        // At() takes column then row, the reverse of Text(). Spaces inside the text are checked
        // for colour too.
        EXPECT_EQ(s.At(col, row).fg, kWhite);
        EXPECT_EQ(s.At(col, row).bg, kBlack);
      }
    }
  }
}

}  // namespace
}  // namespace zev::test
