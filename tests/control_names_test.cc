// File names that hold control characters: every screen text that shows a
// name shows them in caret notation and never sends them to the terminal,
// while the file system gets the name unchanged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

constexpr int kBlack = 0, kBlue = 1, kWhite = 15;

struct Name {
  const char* what;
  std::string raw;    // the name as given
  std::string shown;  // as the screen shows it
  std::string upper;  // as a completion message shows it (ASCII letters raised)
};

// Written from the notation: ^ and the character 64 above the code for codes
// 0-31, ^? for 127, M- in front of that for U+0080-U+009F in UTF-8.
const std::vector<Name> kNames = {
    {"clear screen and window title", "\x1b[2J\x1b]0;title\a", "^[[2J^[]0;title^G",
     "^[[2J^[]0;TITLE^G"},
    {"clipboard write", "x\x1b]52;c;aGk=\x1b\\y", "x^[]52;c;aGk=^[\\y", "X^[]52;C;AGK=^[\\Y"},
    {"tab, CR, DEL and code 31", "a\tb\rc\x7f\x1f", "a^Ib^Mc^?^_", "A^IB^MC^?^_"},
    {"UTF-8 CSI and NEL",
     "\xc3\xa9t\xc3\xa9\xc2\x9b"
     "2J\xc2\x85",
     "\xc3\xa9t\xc3\xa9M-^[2JM-^E", "\xc3\xa9T\xc3\xa9M-^[2JM-^E"},
    {"UTF-8 letters stay as they are", "na\xc3\xafve\xc2\xa0x", "na\xc3\xafve\xc2\xa0x",
     "NA\xc3\xafVE\xc2\xa0X"},
};

TEST(ControlNames, EveryReportShowsThemInCaretNotation) {
  for (const Name& n : kNames) {
    SCOPED_TRACE(n.what);
    TempDir dir;
    dir.Write("in.txt", "some text\r\n");

    RunResult missing = RunZev({"U", n.raw, "out.txt"}, dir.path());
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.output, " ZEV Error. Input file [" + n.shown + "] was not found.\n");

    RunResult bad = RunZev({"K" + n.raw, n.raw, n.raw}, dir.path());
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_EQ(bad.output,
              "  ZEV K" + n.upper + " " + n.shown + " " + n.shown +
                  "\n      ^-- unknown or missing option.\n"
                  "Use LUFAPNCEZRSIHBGWQD or T.  Enter ZEV /H at DOS prompt for help.\n");

    RunResult error = RunZev({"U", "in.txt", "no-dir/" + n.raw}, dir.path());
    EXPECT_EQ(error.exit_code, 2);
    const std::string stop = "Runtime error 002 at creating no-dir/" + n.shown;
    EXPECT_EQ(error.output.substr(0, stop.size()), stop);
    // Then the end of the report (or the reason after a colon).
    EXPECT_NE(std::string(".:").find(error.output.substr(stop.size(), 1)), std::string::npos)
        << error.output;

    // The file gets the name as it was given.
    RunResult done = RunZev({"U", "in.txt", n.raw}, dir.path());
    EXPECT_EQ(done.exit_code, 0);
    EXPECT_EQ(done.output, "Working...done. Text converted to UPPER CASE in " + n.upper + "\n");
    EXPECT_EQ(dir.Read(n.raw), "SOME TEXT\r\n");

    RunResult inverted = RunZev({"I", "in.txt", n.raw}, dir.path());
    EXPECT_EQ(inverted.exit_code, 0);
    EXPECT_EQ(inverted.output, "Working...done. Lines inverted in " + n.upper + "\n");

    RunResult same = RunZev({"U", n.raw, n.raw}, dir.path());
    EXPECT_EQ(same.exit_code, 1);
    EXPECT_EQ(same.output, " ZEV Error. Output file [" + n.shown + "] is the input file.\n");
  }
}

TEST(ControlNames, MenuNamesAreShownTheSameWay) {
  TempDir dir;
  dir.Write("in.txt", "some text\r\n");
  // Piped answers lose their control characters (as the line editor ignores
  // them); UTF-8 controls reach the name and the reports.
  const std::string name =
      "\xc2\x9b"
      "2Jx";
  RunResult r = RunZev({}, dir.path(), "in.txt\n" + name + "\nu\n");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.output.find(" Done. Option performed: U"), std::string::npos);
  EXPECT_EQ(dir.Read(name), "SOME TEXT\r\n");
  RunResult missing = RunZev({}, dir.path(),
                             "\xc2\x9b"
                             "2Jy\nout.txt\nu\n");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.output.find(" ZEV Error. Input file [M-^[2Jy] was not found."),
            std::string::npos);
  EXPECT_EQ(missing.output.find("\xc2\x9b"), std::string::npos);
}

// On a terminal: the report is where it belongs, in its colours, and the
// sequences in the name did nothing (the shell prompt on row 1 is still
// there, so the screen was not cleared).
TEST(ControlNames, OnATerminalNothingIsSent) {
  TempDir dir;
  dir.Write("in.txt", "some text\r\n");
  const Name& n = kNames[0];
  Screen missing = RunInTerminal({"U", n.raw, "out.txt"}, dir.path());
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.Text(1, 1, 5), "$ zev");
  const std::string report = " ZEV Error. Input file [" + n.shown + "] was not found.";
  // A command-line run has no screen of its own: the report goes below the
  // command.
  EXPECT_EQ(missing.Text(2, 2, static_cast<int>(report.size())), report);
  for (int c = 2; c < 2 + static_cast<int>(report.size()); ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(missing.At(c, 2).fg, kWhite);
    EXPECT_EQ(missing.At(c, 2).bg, kBlue);
  }
  EXPECT_EQ(missing.raw.find("\x1b]"), std::string::npos);

  Screen done = RunInTerminal({"U", "in.txt", n.raw}, dir.path());
  EXPECT_EQ(done.exit_code, 0);
  EXPECT_EQ(done.Text(1, 1, 5), "$ zev");
  const std::string text = "Working...done. Text converted to UPPER CASE in " + n.upper;
  EXPECT_EQ(done.Text(2, 1, static_cast<int>(text.size())), text);
  for (int c = 1; c <= static_cast<int>(text.size()); ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(done.At(c, 2).fg, kWhite);
    EXPECT_EQ(done.At(c, 2).bg, kBlack);
  }
  // The cursor follows the text as shown: the caret forms take their cells.
  EXPECT_EQ(done.cursor_row, 3);
  EXPECT_EQ(done.cursor_column, 1);
  EXPECT_EQ(done.raw.find("\x1b]"), std::string::npos);
}

}  // namespace
}  // namespace zev::test
