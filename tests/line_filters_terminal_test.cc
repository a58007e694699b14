// The line filters' messages as a terminal shows them.
#include <gtest/gtest.h>

#include <string>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

constexpr int kBlack = 0, kWhite = 15;

// Checks the first `length` cells of one row, columns counted from 1. EXPECT lets the loop go on
// after a mismatch, and the trace names each wrong column.
void ExpectWhiteOnBlack(const Screen& s, int row, int length) {
  for (int c = 1; c <= length; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(s.At(c, row).fg, kWhite);
    EXPECT_EQ(s.At(c, row).bg, kBlack);
  }
}

// Byte 0x82 has no accented capital here: it comes out as a plain E, one byte for one byte.
TEST(LineFiltersTerminal, UpperCaseDoneMessage) {
  TempDir dir;
  dir.Write("notes.txt", "caf\x82\r\n");
  Screen s = RunInTerminal({"U", "notes.txt", "out.txt"}, dir.path());
  EXPECT_EQ(s.exit_code, 0);
  const std::string text = "Working...done. Text converted to UPPER CASE in OUT.TXT";
  // The message is plain ASCII, so its size in bytes is also its width in cells.
  EXPECT_EQ(s.Text(2, 1, static_cast<int>(text.size())), text);
  ExpectWhiteOnBlack(s, 2, static_cast<int>(text.size()));
  EXPECT_EQ(dir.Read("out.txt"), "CAFE\r\n");
}

TEST(LineFiltersTerminal, CenterStopFollowsWorkingInWhiteOnBlack) {
  TempDir dir;
  dir.Write("in.txt", "kept\r\n" + std::string(81, 'y') + "\r\n");
  Screen s = RunInTerminal({"C", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(s.exit_code, 1);
  const std::string first = "Working...Error. Input file has lines longer than 80 characters.";
  const std::string second = "You may not use the C option on this file.";
  EXPECT_EQ(s.Text(2, 1, static_cast<int>(first.size())), first);
  EXPECT_EQ(s.Text(3, 1, static_cast<int>(second.size())), second);
  ExpectWhiteOnBlack(s, 2, static_cast<int>(first.size()));
  ExpectWhiteOnBlack(s, 3, static_cast<int>(second.size()));
  // The cursor at the start of row 4 shows that the second message line was ended as well.
  EXPECT_EQ(s.cursor_row, 4);
  EXPECT_EQ(s.cursor_column, 1);
  // The line before the long one is still written: (80 - 4) / 2 = 38 blanks on each side.
  EXPECT_EQ(dir.Read("out.txt"), std::string(38, ' ') + "kept" + std::string(38, ' ') + "\r\n");
}

}  // namespace
}  // namespace zev::test
