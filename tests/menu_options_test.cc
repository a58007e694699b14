// Every option chosen from the menu, through the built binary: the output
// file is the one the command-line run writes, and the status row carries
// the option's own progress, completion and failure texts. Plain runs (the
// answers piped in) for all twenty options; a terminal for a few, cell by
// cell.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

constexpr int kBlue = 1, kWhite = 15;

const std::string kOptionPrompt =
    " Enter processing option (L,U,F,A,J,P,N,C,H,E,Z,R,S,I,B,G,W,Q,D or T): ";
const std::string kMarginPrompt =
    "Char position for right margin (all lines will be flush right): ";
const std::string kLengthPrompt = "Enter desired length for lines in output file (1-254): ";
const std::string kInputEnded = " Error. Keyboard input ended before an answer was given.";
const std::string kWorking = " Working...";

// Mixed line ends, a lone CR, tabs, bytes above 127, empty lines, a form
// feed and a last line without a line end: every option accepts it (no line
// is longer than 80 characters).
std::string SampleInput() {
  return ReadFile(FixturePath("mixed_line_ends.txt")) + "\r\n" +
         ReadFile(FixturePath("plain_paragraphs.txt"));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The plain-mode lines after the last option prompt: what the chosen option
// and the driver showed on the status row.
std::vector<std::string> AfterOptionPrompt(const std::string& output) {
  std::vector<std::string> lines = Lines(output);
  size_t i = lines.size();
  while (i > 0 && lines[i - 1] != kOptionPrompt) --i;
  EXPECT_GT(i, 0u) << "no option prompt in:\n" << output;
  return std::vector<std::string>(lines.begin() + static_cast<long>(i), lines.end());
}

struct OptionCase {
  const char* option_line;          // the answer at the option prompt
  const char* more;                 // further answers (the number of A and E)
  const char* command_line_input;   // standard input of the command-line run
  std::vector<std::string> status;  // shown after the option prompt
};

std::vector<std::string> DriverDone(char letter) {
  return {kWorking, std::string(" Done. Option performed: ") + letter};
}

TEST(MenuOptionsPlain, EveryOptionWritesTheCommandLineBytesAndItsStatusTexts) {
  const std::vector<OptionCase> cases = {
      {"l", "", "", DriverDone('L')},
      {"u", "", "", DriverDone('U')},
      {"f", "", "", DriverDone('F')},
      {"r", "", "", DriverDone('R')},
      {"c", "", "", DriverDone('C')},
      {"z", "", "", DriverDone('Z')},
      {"h", "", "", DriverDone('H')},
      {"j", "", "", DriverDone('J')},
      {"n", "", "", DriverDone('N')},
      {"s", "", "", DriverDone('S')},
      // The margin follows the letter on its line: the prompt reads it from
      // there, with no line of its own (none is left to read).
      {"a 40",
       "",
       "40\n",
       {kWorking, kMarginPrompt, " Lines in OUT.TXT are now left padded w/ 40 spaces."}},
      // The rest of the option line is only its line end, which the number
      // reader skips before it reads the next line.
      {"A",
       "40",
       "40\n",
       {kWorking, kMarginPrompt, " Lines in OUT.TXT are now left padded w/ 40 spaces."}},
      // A reply that is not a number is asked again, the rest of its line
      // dropped.
      {"a x 50",
       "40",
       "40\n",
       {kWorking, kMarginPrompt, kMarginPrompt,
        " Lines in OUT.TXT are now left padded w/ 40 spaces."}},
      // E shows no progress notice: its prompt comes first.
      {"e",
       "12",
       "12\n",
       {kLengthPrompt, " All lines in OUT.TXT are now 12 characters in length."}},
      {"E 12",
       "",
       "12\n",
       {kLengthPrompt, " All lines in OUT.TXT are now 12 characters in length."}},
      {"p", "", "", {kWorking, " Text pulled flush with left margin."}},
      {"b", "", "", {kWorking, " File OUT.TXT has been stripped."}},
      {"g", "", "", {kWorking, " File OUT.TXT has been converted to WordStar format."}},
      {"i", "", "", {kWorking, "Done.  Lines in IN.TXT have been INVERTED in OUT.TXT"}},
      {"t", "", "", {" Working...done.  Number of lines: 21.  Number of words: 60"}},
      {"d", "", "", {kWorking, " Characters in IN.TXT counted. Statistics reported in: OUT.TXT"}},
      // Q and W write their own progress from an empty status row.
      {"q", "", "", {" Reading...sorting...writing...done!"}},
      {"w",
       "",
       "",
       {" Reading...39 Unique Words found. Sorting...Writing...done!",
        " Unique word list in: OUT.TXT"}},
  };
  const std::string input = SampleInput();
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.option_line);
    TempDir dir;
    dir.Write("in.txt", input);
    std::string letter(1, c.option_line[0]);
    RunResult command_line = RunZev({letter, "in.txt", "cl.txt"}, dir.path(), c.command_line_input);
    ASSERT_EQ(command_line.exit_code, 0) << command_line.output;

    std::string script = std::string("in.txt\nout.txt\n") + c.option_line + "\n";
    if (*c.more != '\0') script += std::string(c.more) + "\n";
    RunResult menu = RunZev({}, dir.path(), script);
    EXPECT_EQ(menu.exit_code, 0) << menu.output;
    EXPECT_EQ(AfterOptionPrompt(menu.output), c.status);
    EXPECT_EQ(dir.Read("out.txt"), dir.Read("cl.txt"));
    EXPECT_EQ(dir.Read("in.txt"), input);
  }
}

struct FailureCase {
  const char* name;
  std::string input;  // the bytes of in.txt
  const char* script;
  std::vector<std::string> env;
  int exit_code;
  std::vector<std::string> status;    // shown after the option prompt
  std::optional<std::string> output;  // out.txt afterwards; none: not created
};

std::string NumberedLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// 626 distinct two-letter words, one to a line.
std::string DistinctWords(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += static_cast<char>('a' + i / 26);
    text += static_cast<char>('a' + i % 26);
    text += "\r\n";
  }
  return text;
}

TEST(MenuOptionsPlain, FailuresAreReportedOnTheStatusRowWithExitCode1) {
  const std::string notes = "first\r\nsecond\r\n";
  const std::string centred_short = std::string(37, ' ') + "short" + std::string(38, ' ') + "\r\n";
  const std::vector<FailureCase> cases = {
      {"C stops at the first line longer than 80 characters and keeps the lines before",
       "short\r\n" + std::string(81, 'x') + "\r\nafter\r\n",
       "in.txt\nout.txt\nc\n",
       {},
       1,
       {kWorking, " Error. Lines longer than 80 characters in this file."},
       centred_short},
      {"Q refuses a line of 86 characters",
       "a\r\n" + std::string(86, 'x') + "\r\n",
       "in.txt\nout.txt\nq\n",
       {},
       1,
       {" Reading...", " Error. Line longer than 85 characters found. Unable to continue."},
       ""},
      {"Q refuses a 626th non-blank line before the long line after it",
       NumberedLines(626) + std::string(86, 'x') + "\r\n",
       "in.txt\nout.txt\nq\n",
       {},
       1,
       {" Reading...", " Error. File larger than 625 lines. Unable to continue."},
       ""},
      {"W stops at a 626th distinct word",
       DistinctWords(626),
       "in.txt\nout.txt\nw\n",
       {},
       1,
       {" Reading...", " Error. More than 625 unique words found. Unable to continue."},
       ""},
      // The second read of the run is the backward reader's first (the
      // first line is read by the first).
      {"I reports the backward reader's error after Working...",
       notes,
       "in.txt\nout.txt\ni\n",
       {"ZEV_FAULT=read:2:13"},
       1,
       {" Working... ZEV error during INVERT function. Error Code: 13"},
       ""},
      // A full disk: the error stop, and nothing that says done.
      {"a line filter writing to a full disk",
       notes,
       "in.txt\n/dev/full\nu\n",
       {},
       101,
       {kWorking, "Runtime error 101 at writing /dev/full: No space left on device."},
       std::nullopt},
      {"A writing to a full disk",
       notes,
       "in.txt\n/dev/full\na 40\n",
       {},
       101,
       {kWorking, kMarginPrompt,
        "Runtime error 101 at writing /dev/full: No space left on device."},
       std::nullopt},
      {"a missing input is reported after the option, before the margin prompt",
       notes,
       "absent.txt\nout.txt\na\n40\n",
       {},
       1,
       {" ZEV Error. Input file [absent.txt] was not found."},
       std::nullopt},
      {"an output that is the input under another spelling is refused",
       notes,
       "in.txt\n./in.txt\nu\n",
       {},
       1,
       {" ZEV Error. Output file [./in.txt] is the input file."},
       std::nullopt},
      {"an output named by the input's descriptor is refused",
       notes,
       "in.txt\n/dev/fd/3\nu\n",
       {},
       1,
       {" ZEV Error. Output file [/dev/fd/3] is the input file."},
       std::nullopt},
      {"keyboard input ending at A's prompt",
       notes,
       "in.txt\nout.txt\na\n",
       {},
       1,
       {kWorking, kMarginPrompt, kInputEnded},
       ""},
      // 300 is out of range and asks again; the 7 after it on its line is
      // discarded, not taken as the next reply.
      {"keyboard input ending at E's prompt asked again",
       notes,
       "in.txt\nout.txt\ne 300 7\n",
       {},
       1,
       {kLengthPrompt, kLengthPrompt, kInputEnded},
       ""},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("in.txt", c.input);
    RunResult r = RunZev({}, dir.path(), c.script, c.env);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
    EXPECT_EQ(AfterOptionPrompt(r.output), c.status);
    if (c.output) {
      ASSERT_TRUE(dir.Exists("out.txt"));
      EXPECT_EQ(dir.Read("out.txt"), *c.output);
    } else {
      EXPECT_FALSE(dir.Exists("out.txt"));
    }
    EXPECT_EQ(dir.Read("in.txt"), c.input);
  }
}

// An empty input never reaches a whole-file operation: no prompt, and the
// driver's own completion, also for the options that show no progress.
TEST(MenuOptionsPlain, EmptyInputEndsWithTheDriversCompletion) {
  struct Case {
    const char* script;
    std::vector<std::string> status;
  };
  const std::vector<Case> cases = {
      {"empty.txt\nout.txt\na\n", DriverDone('A')},
      {"empty.txt\nout.txt\ne\n", {" Done. Option performed: E"}},
      {"empty.txt\nout.txt\nq\n", {" Done. Option performed: Q"}},
      {"empty.txt\nout.txt\nw\n", {" Done. Option performed: W"}},
      {"empty.txt\nout.txt\ni\n", DriverDone('I')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    dir.Write("empty.txt", "");
    RunResult r = RunZev({}, dir.path(), c.script);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(AfterOptionPrompt(r.output), c.status);
    EXPECT_EQ(dir.Read("out.txt"), "");
  }
  // T without an output file: the standard output stays open for the
  // completion text.
  TempDir dir;
  dir.Write("empty.txt", "");
  RunResult r = RunZev({}, dir.path(), "empty.txt\n\n");
  EXPECT_EQ(r.exit_code, 0);
  std::vector<std::string> lines = Lines(r.output);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), DriverDone('T'));
}

// The menu's T without an output file writes to the standard output; when
// that is the input file (appended to by the shell), the run is refused
// before anything is counted, like any output that is the input.
TEST(MenuOptionsPlain, StandardOutputThatIsTheInputIsRefused) {
  TempDir dir;
  const std::string original = "one two\r\nthree\r\n";
  dir.Write("in.txt", original);
  dir.Write("answers", "in.txt\n\n");
  const std::string command = "exec " + ZevCommand() + " < answers >> in.txt";
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) _exit(127);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string after = dir.Read("in.txt");
  EXPECT_EQ(after.substr(0, original.size()), original);
  EXPECT_NE(after.find(" ZEV Error. Output file [] is the input file."), std::string::npos)
      << after;
  EXPECT_EQ(after.find("Number of lines"), std::string::npos) << after;
}

// The status row, columns 2-78, as the terminal shows it: `text` from column
// 2, blanks to column 75, then `kept` in columns 76-78, all white on blue.
void ExpectStatusRow(const Screen& s, const std::string& text, const std::string& kept) {
  ASSERT_LE(text.size(), 74u);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(s.Text(23, 1, 80), "│" + text + std::string(74 - text.size(), ' ') + kept + "│ ");
  for (int column = 2; column <= 78; ++column) {
    SCOPED_TRACE("column " + std::to_string(column));
    EXPECT_EQ(s.At(column, 23).fg, kWhite);
    EXPECT_EQ(s.At(column, 23).bg, kBlue);
  }
}

struct TerminalCase {
  const char* name;
  std::vector<std::string> keys;
  std::string status;               // the status row's text from column 2
  std::string kept;                 // columns 76-78: the end of the echo of the option line
  const char* command_line_option;  // the output matches this run's; none: no output file
  const char* command_line_input;
  bool working;  // the driver's " Working..." came before the completion
};

// The option is typed after five letters that are not options, so that its
// echo reaches columns 76-78; no later clearing of the status row touches
// them.
TEST(MenuOptionsTerminal, StatusRowAndCursorAtTheEnd) {
  const std::vector<TerminalCase> cases = {
      {"a line filter",
       {"in.txt\r", "out.txt\r", "kmovxu\r"},
       " Done. Option performed: U",
       "vxu",
       "U",
       "",
       true},
      {"A with its margin",
       {"in.txt\r", "out.txt\r", "kmova\r", "40\r"},
       " Lines in OUT.TXT are now left padded w/ 40 spaces.",
       "va ",
       "A",
       "40\n",
       true},
      // E's prompt comes first: the driver only clears the row for it.
      {"E with its length",
       {"in.txt\r", "out.txt\r", "kmove\r", "12\r"},
       " All lines in OUT.TXT are now 12 characters in length.",
       "ve ",
       "E",
       "12\n",
       false},
      {"I with its own completion text",
       {"in.txt\r", "out.txt\r", "kmovxi\r"},
       "Done.  Lines in IN.TXT have been INVERTED in OUT.TXT",
       "vxi",
       "I",
       "",
       true},
      {"T with an empty output name",
       {"in.txt\r", "\r"},
       " Working...done.  Number of lines: 21.  Number of words: 60",
       "   ",
       nullptr,
       "",
       true},
  };
  const std::string input = SampleInput();
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("in.txt", input);
    Screen s = RunInTerminal({}, dir.path(), c.keys);
    EXPECT_EQ(s.exit_code, 0);
    ExpectStatusRow(s, c.status, c.kept);
    EXPECT_EQ(s.cursor_column, 1);
    EXPECT_EQ(s.cursor_row, 24);
    EXPECT_EQ(s.Text(24, 1, 3), "└──");
    size_t working = s.raw.find(kWorking);
    if (c.working) {
      // T's totals continue the notice on its row.
      ASSERT_NE(working, std::string::npos);
      EXPECT_LE(working, s.raw.rfind(c.status));
    } else {
      EXPECT_EQ(working, std::string::npos);
    }
    if (c.command_line_option != nullptr) {
      RunResult r =
          RunZev({c.command_line_option, "in.txt", "cl.txt"}, dir.path(), c.command_line_input);
      ASSERT_EQ(r.exit_code, 0);
      EXPECT_EQ(dir.Read("out.txt"), dir.Read("cl.txt"));
    } else {
      EXPECT_FALSE(dir.Exists("out.txt"));
    }
  }
}

TEST(MenuOptionsTerminal, FailuresOnTheStatusRow) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> keys;
    std::string status;
    std::string kept;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"C at a line longer than 80 characters",
       "short\r\n" + std::string(81, 'x') + "\r\n",
       {"in.txt\r", "out.txt\r", "kmovxc\r"},
       " Error. Lines longer than 80 characters in this file.",
       "vxc",
       std::string(37, ' ') + "short" + std::string(38, ' ') + "\r\n"},
      {"Ctrl-D at A's prompt",
       SampleInput(),
       {"in.txt\r", "out.txt\r", "kmova\r", "\x04"},
       kInputEnded,
       "va ",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("in.txt", c.input);
    Screen s = RunInTerminal({}, dir.path(), c.keys);
    EXPECT_EQ(s.exit_code, 1);
    ExpectStatusRow(s, c.status, c.kept);
    EXPECT_EQ(dir.Read("out.txt"), c.output);
  }
}

// A's prompt waits in column 3 of the status row, white on blue, with the
// reply echoed behind it; column 2 is left blank.
TEST(MenuOptionsTerminal, MarginPromptAtColumn3OfTheStatusRow) {
  TempDir dir;
  dir.Write("in.txt", SampleInput());
  Screen s = RunInTerminal({}, dir.path(), {"in.txt\r", "out.txt\r", "a\r", "4", "\x03"});
  EXPECT_EQ(s.exit_code, 128 + SIGINT);
  const std::string shown = " " + kMarginPrompt + "4";
  ExpectStatusRow(s, shown, "   ");
  EXPECT_EQ(s.At(3, 23).text, "C");
  EXPECT_EQ(dir.Read("out.txt"), "");
}

}  // namespace
}  // namespace zev::test
