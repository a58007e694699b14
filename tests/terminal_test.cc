// The binary in a pseudo-terminal, its output read back through libvterm:
// positions and colours as a user sees them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

constexpr int kBlack = 0, kBlue = 1, kWhite = 15;

TEST(Terminal, ProgressAndCompletionInWhiteOnBlackBelowTheCommand) {
  TempDir dir;
  dir.Write("notes.txt", "a\r\n\r\nb\r\n");
  Screen s = RunInTerminal({"Z", "notes.txt", "out.txt"}, dir.path());
  EXPECT_EQ(s.exit_code, 0);
  const std::string text = "Working...done. Blank lines removed.OUT.TXT";
  EXPECT_EQ(s.Text(2, 1, static_cast<int>(text.size())), text);
  for (int c = 1; c <= static_cast<int>(text.size()); ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(s.At(c, 2).fg, kWhite);
    EXPECT_EQ(s.At(c, 2).bg, kBlack);
  }
  // Attributes reset, and the shell prompt gets a line of its own.
  EXPECT_EQ(s.cursor_row, 3);
  EXPECT_EQ(s.cursor_column, 1);
  EXPECT_NE(s.raw.rfind("\x1b[0m"), std::string::npos);
  EXPECT_EQ(dir.Read("out.txt"), "a\r\nb\r\n");
}

// The status row's text, without a screen of its own: on the cursor's line,
// which the shell left empty, columns 2 to 75 in white on blue.
TEST(Terminal, MissingInputReportedBelowTheCommandInWhiteOnBlue) {
  TempDir dir;
  Screen s = RunInTerminal({"Z", "absent.txt", "out.txt"}, dir.path());
  EXPECT_EQ(s.exit_code, 1);
  const std::string text = " ZEV Error. Input file [absent.txt] was not found.";
  EXPECT_EQ(s.Text(2, 2, static_cast<int>(text.size())), text);
  for (int c = 2; c <= 75; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(s.At(c, 2).bg, kBlue);
    EXPECT_EQ(s.At(c, 2).fg, kWhite);
  }
  EXPECT_EQ(s.At(1, 2).bg, -1);  // column 1 is not part of the status row
  EXPECT_EQ(s.At(76, 2).bg, -1);
  EXPECT_EQ(s.Text(23, 1, 80), std::string(80, ' '));
  EXPECT_NE(s.raw.find('\a'), std::string::npos);  // the failure signal comes first
  EXPECT_LT(s.raw.find('\a'), s.raw.find("ZEV Error"));
  EXPECT_EQ(s.cursor_row, 3);
  EXPECT_EQ(s.cursor_column, 1);
}

TEST(Terminal, CtrlCDuringALongRunResetsTheAttributes) {
  TempDir dir;
  // 8 GiB of holes: a long run, cheap to make.
  int fd = ::open(dir.File("big.txt").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{8} << 30), 0);
  ::close(fd);
  TerminalOptions options;
  options.started_when = [](const Screen& s) { return s.Text(2, 1, 10) == "Working..."; };
  TerminalSession term({"Z", "big.txt", "out.txt"}, dir.path(), options);
  term.Type("\x03");
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 130);
  EXPECT_EQ(s.Text(2, 1, 10), "Working...");
  // The colours are reset after the interruption and the prompt that
  // follows starts on a line of its own.
  size_t reset = s.raw.rfind("\x1b[0m");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_GT(reset, s.raw.find("Working..."));
  EXPECT_EQ(s.cursor_column, 1);
  EXPECT_EQ(s.cursor_row, 3);
}

}  // namespace
}  // namespace zev::test
