// The run without parameters: the boxed menu, its prompts and the answers,
// on a terminal (through libvterm) and as plain lines from a script.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <filesystem>
#include <sstream>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

constexpr int kBlue = 1, kYellow = 14, kWhite = 15;

const std::string kOptionPrompt =
    " Enter processing option (L,U,F,A,J,P,N,C,H,E,Z,R,S,I,B,G,W,Q,D or T): ";
const std::string kHint =
    " Press [RETURN] if you want option 'T' run WITHOUT creating output file.";
const std::string kInputEnded = " Error. Keyboard input ended before an answer was given.";
const std::string kNotes = "a\r\n\r\nb\r\n";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The UTF-8 characters of `line`, one per screen cell.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < line.size();) {
    size_t n = 1;
    while (i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) ++n;
    cells.push_back(line.substr(i, n));
    i += n;
  }
  return cells;
}

size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The menu as it stands when the input-name prompt is answered with Enter:
// every cell of the 80 x 25 screen against the picture in the fixtures
// (text, and a mask with y for yellow and w for white, all on blue).
TEST(MenuScreen, EveryCellMatchesThePictureAndEmptyInputNameEndsTheRun) {
  TempDir dir;
  Screen s = RunInTerminal({}, dir.path(), {"\r"});
  EXPECT_EQ(s.exit_code, 0);
  std::vector<std::string> text = Lines(ReadFile(FixturePath("menu_screen.txt")));
  std::vector<std::string> mask = Lines(ReadFile(FixturePath("menu_colours.txt")));
  ASSERT_EQ(text.size(), 24u);
  ASSERT_EQ(mask.size(), 25u);
  text.resize(25);  // row 25 is blank
  for (int row = 1; row <= 25; ++row) {
    std::vector<std::string> expected = Cells(text[row - 1]);
    expected.resize(80, " ");  // column 80 is blank
    ASSERT_EQ(mask[row - 1].size(), 80u);
    for (int column = 1; column <= 80; ++column) {
      SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(row));
      const Cell& cell = s.At(column, row);
      EXPECT_EQ(cell.text, expected[column - 1]);
      EXPECT_EQ(cell.fg, mask[row - 1][column - 1] == 'y' ? kYellow : kWhite);
      EXPECT_EQ(cell.bg, kBlue);
    }
  }
  EXPECT_EQ(s.cursor_column, 1);
  EXPECT_EQ(s.cursor_row, 24);
  EXPECT_TRUE(Entries(dir.path()).empty());
}

struct Expected {
  int column, row;
  std::string text;
};

struct PromptCase {
  const char* name;
  std::vector<std::string> keys;  // the last key is Ctrl-C, which leaves the screen as it is
  std::vector<Expected> texts;
};

TEST(MenuPrompts, EachPromptAndEchoAtItsColumns) {
  const std::vector<PromptCase> cases = {
      {"input name",
       {"notes", "\x03"},
       {{2, 22, " Name of Input file: notes "}, {2, 23, std::string(77, ' ')}}},
      {"output name and the hint",
       {"notes.txt\r", "out.t", "\x03"},
       {{2, 22, " Name of Input file: notes.txt"},
        {37, 22, "Output file? out.t "},
        {2, 23, kHint + "     "}}},
      {"option letter",
       {"notes.txt\r", "out.txt\r", "q", "\x03"},
       {{37, 22, "Output file? out.txt "}, {2, 23, kOptionPrompt + "q     "}}},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("notes.txt", kNotes);
    Screen s = RunInTerminal({}, dir.path(), c.keys);
    EXPECT_EQ(s.exit_code, 128 + SIGINT);
    for (const Expected& e : c.texts) {
      EXPECT_EQ(s.Text(e.row, e.column, static_cast<int>(e.text.size())), e.text)
          << "at column " << e.column << ", row " << e.row;
    }
    EXPECT_EQ(s.At(79, 22).text, "│");
    EXPECT_EQ(s.At(79, 23).text, "│");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"notes.txt"});  // nothing opened yet
  }
}

// x Enter: the prompt comes back for x, CR and LF before a new line is read;
// then kmovxy Enter, and k z Enter selects Z at its third character. The
// echo of kmovxy reached columns 76-78, which no clearing of the status row
// touches.
TEST(MenuOption, EveryTypedCharacterGetsItsOwnPromptUntilOneIsAnOption) {
  TempDir dir;
  dir.Write("notes.txt", kNotes);
  Screen s =
      RunInTerminal({}, dir.path(), {"notes.txt\r", "out.txt\r", "x\r", "kmovxy\r", "k z\r"});
  EXPECT_EQ(s.exit_code, 0);
  // 1 at the start, 3 for x, 8 for kmovxy, 2 for k and the blank.
  EXPECT_EQ(Count(s.raw, kOptionPrompt), 14u);
  const std::string done = " Done. Option performed: Z";
  EXPECT_EQ(s.Text(23, 2, 74), done + std::string(74 - done.size(), ' '));
  EXPECT_EQ(s.Text(23, 76, 4), "vxy│");
  for (int c = 2; c <= 78; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(s.At(c, 23).fg, kWhite);
    EXPECT_EQ(s.At(c, 23).bg, kBlue);
  }
  EXPECT_EQ(s.cursor_column, 1);
  EXPECT_EQ(s.cursor_row, 24);
  EXPECT_EQ(s.Text(24, 1, 3), "└──");  // the bottom frame is still there
  EXPECT_EQ(dir.Read("out.txt"), "a\r\nb\r\n");
}

// Esc drops the whole line, Backspace (DEL or Ctrl-H) the last character;
// thirteen typed characters are all echoed and the name keeps twelve.
TEST(MenuNames, EditingKeysAndNamesCutToTwelveCharacters) {
  TempDir dir;
  dir.Write("abcdefghijkl", kNotes);
  Screen s = RunInTerminal({}, dir.path(),
                           {"xyz\x1b", "abcdefghijkq\x7fX\x08lm\r", "out.txt.abcde\r", "Z\r"});
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(s.Text(22, 2, 35), " Name of Input file: abcdefghijklm ");
  EXPECT_EQ(s.Text(22, 37, 27), "Output file? out.txt.abcde ");
  EXPECT_EQ(s.Text(23, 2, 26), " Done. Option performed: Z");
  EXPECT_EQ(dir.Read("out.txt.abcd"), "a\r\nb\r\n");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"abcdefghijkl", "out.txt.abcd"}));
}

// Option T shows its totals on the status row and no output file is made.
void ExpectOptionTWithoutOutputFile(const std::string& screen_text, const TempDir& dir) {
  EXPECT_NE(screen_text.find(" Working...done.  Number of lines: 3.  Number of words: 2"),
            std::string::npos)
      << screen_text;
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"notes.txt"});
}

TEST(MenuNames, EmptyOutputNameRunsOptionTWithoutAskingOrCreatingAFile) {
  TempDir dir;
  dir.Write("notes.txt", kNotes);
  Screen s = RunInTerminal({}, dir.path(), {"notes.txt\r", "\r"});
  EXPECT_EQ(s.raw.find("Enter processing option"), std::string::npos);
  EXPECT_EQ(s.raw.find(kHint), s.raw.rfind(kHint));
  std::string screen_text;
  for (int row = 1; row <= 25; ++row) screen_text += s.Text(row) + "\n";
  ExpectOptionTWithoutOutputFile(screen_text, dir);

  RunResult r = RunZev({}, dir.path(), "notes.txt\n\n");
  EXPECT_EQ(r.output.find("Enter processing option"), std::string::npos);
  ExpectOptionTWithoutOutputFile(r.output, dir);
}

// Ctrl-C (SIGINT) or SIGTERM from elsewhere while a prompt waits: the
// terminal gets its mode and attributes back and the run ends by the signal.
TEST(MenuInterrupt, SignalAtAPromptRestoresTheTerminalModeAndAttributes) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> keys;
    std::vector<std::string> files_after;  // the output exists once A asks
  };
  const std::vector<Case> cases = {
      {"input name", {}, {"note"}, {"notes.txt"}},
      {"option letter", {}, {"notes.txt\r", "out.txt\r", "x\r"}, {"notes.txt"}},
      {"A's margin, menu", {}, {"notes.txt\r", "out.txt\r", "a\r", "4"}, {"notes.txt", "out.txt"}},
      {"A's margin, command line", {"A", "notes.txt", "out.txt"}, {"4"}, {"notes.txt", "out.txt"}},
  };
  for (const Case& c : cases) {
    for (int sig : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(c.name) + (sig == SIGINT ? ", Ctrl-C" : ", SIGTERM"));
      TempDir dir;
      dir.Write("notes.txt", kNotes);
      TerminalSession term(c.args, dir.path());
      const struct termios before = term.initial_mode();
      ASSERT_TRUE(before.c_lflag & ICANON);
      ASSERT_TRUE(before.c_lflag & ECHO);
      for (const std::string& k : c.keys) term.Type(k);
      // While a prompt waits the keys are read one by one, without the
      // terminal's own echo: the check below is not vacuous.
      const struct termios waiting = term.Mode();
      EXPECT_FALSE(waiting.c_lflag & ICANON);
      EXPECT_FALSE(waiting.c_lflag & ECHO);
      if (sig == SIGINT) {
        term.Type("\x03");
      } else {
        term.Signal(SIGTERM);
      }
      Screen s = term.Finish();
      EXPECT_EQ(term.end_signal(), sig);  // a shell shows exit status 128 + signal
      const struct termios after = term.Mode();
      EXPECT_EQ(after.c_lflag, before.c_lflag);
      EXPECT_EQ(after.c_iflag, before.c_iflag);
      EXPECT_EQ(after.c_oflag, before.c_oflag);
      EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
      // The colours are reset after the last thing the program drew.
      EXPECT_GT(s.raw.rfind("\x1b[0m"), s.raw.rfind("\x1b[0;"));
      EXPECT_EQ(Entries(dir.path()), c.files_after);
    }
  }
}

TEST(MenuInputEnded, CtrlDOnAnEmptyLineEndsTheRunWithAReport) {
  TempDir dir;
  dir.Write("notes.txt", kNotes);
  Screen s = RunInTerminal({}, dir.path(), {"notes.txt\r", "ab\x04\x7f\x7f", "\x04"});
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_EQ(s.Text(23, 2, static_cast<int>(kInputEnded.size())), kInputEnded);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"notes.txt"});
}

// Answers piped into a run that draws on a terminal are shown after their
// prompts, as typed answers would be.
TEST(MenuPiped, AnswersFromAPipeAreEchoedOnTheTerminal) {
  TempDir dir;
  dir.Write("notes.txt", kNotes);
  TerminalOptions options;
  options.stdin_pipe = "notes.txt\nout.txt\nz\n";
  TerminalSession term({}, dir.path(), options);
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(term.end_signal(), 0);
  EXPECT_NE(s.raw.find(" Name of Input file: notes.txt\r"), std::string::npos);
  EXPECT_NE(s.raw.find("Output file? out.txt\r"), std::string::npos);
  EXPECT_NE(s.raw.find(kOptionPrompt + "z\r"), std::string::npos);
  EXPECT_EQ(dir.Read("out.txt"), "a\r\nb\r\n");
}

// The same dialogue without a terminal: the box and the prompts as plain
// lines, the answers read as lines.
TEST(MenuPlain, ScriptedRunWritesThePromptsAsLines) {
  for (const char* script :
       {"notes.txt\nout.txt\nz\n", "notes.txt\r\nout.txt\r\nz\r\n", "notes.txt\nout.txt\nz"}) {
    SCOPED_TRACE(script);
    TempDir dir;
    dir.Write("notes.txt", kNotes);
    RunResult r = RunZev({}, dir.path(), script);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.Read("out.txt"), "a\r\nb\r\n");
    std::vector<std::string> lines = Lines(r.output);
    ASSERT_EQ(lines.size(), 30u) << r.output;
    EXPECT_EQ(lines[0].substr(0, 3), "┌");
    EXPECT_EQ(lines[1], "│ ZEV │ Zevolin Text Utilities [Version 1.6]  (c) the ZEV developers│");
    EXPECT_EQ(lines[7], "│L │ Convert text to LOWER case.│R│ REVERSE lines of text in a file.│");
    EXPECT_EQ(lines[21], "││");
    EXPECT_EQ(lines[23].substr(0, 3), "└");
    const std::vector<std::string> dialogue = {
        " Name of Input file: ", kHint,         "Output file? ",
        kOptionPrompt,           " Working...", " Done. Option performed: Z"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 24, lines.end()), dialogue);
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.output.back(), '\n');
  }
}

// Control characters in piped answers are dropped as the terminal's line
// editor drops them: a NUL cannot cut a name short.
TEST(MenuPlain, ControlCharactersInPipedAnswersAreIgnored) {
  TempDir dir;
  dir.Write("notes.txt", kNotes);
  static const char kScript[] = "no\0tes.txt\nout\t.t\x01xt\r\nz\n";
  RunResult r = RunZev({}, dir.path(), std::string(kScript, sizeof kScript - 1));
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"notes.txt", "out.txt"}));
  EXPECT_EQ(dir.Read("out.txt"), "a\r\nb\r\n");
}

// A key's escape sequence in an answer line is dropped whole, by the rule
// the key-by-key reader uses; what is not a sequence stays.
TEST(MenuPlain, EscapeSequencesInPipedAnswersAreDroppedWhole) {
  struct SequenceCase {
    const char* name;
    const char* typed;  // the input name as typed
  };
  const std::vector<SequenceCase> cases = {
      {"Left at the end", "notes.txt\x1b[D"},
      {"Right inside", "no\x1b[Ctes.txt"},
      {"Ctrl-Right, with parameters", "notes\x1b[1;5C.txt"},
      {"Delete", "\x1b[3~notes.txt"},
      {"F1 from SS3", "notes.\x1bOPtxt"},
      {"Shift-F1 from SS3 with parameters", "notes.\x1bO2Ptxt"},
      {"F1 from the Linux console", "notes.t\x1b[[Axt"},
      {"Alt with a cursor key", "notes.txt\x1b\x1b[A"},
      {"Alt with a letter", "notes.t\x1bqxt"},
      {"two keys in a row", "notes\x1b[A\x1b[B.txt"},
      {"Esc at the end of the line", "notes.txt\x1b"},
      {"a sequence cut by the line end", "notes.txt\x1b[1;"},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("notes.txt", kNotes);
    RunResult r = RunZev({}, dir.path(), std::string(c.typed) + "\nout.txt\x1b[D\nz\n");
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"notes.txt", "out.txt"}));
    EXPECT_EQ(dir.Read("out.txt"), "a\r\nb\r\n");
  }
}

TEST(MenuPlain, EmptyInputNameEndsQuietlyAndAMissingInputIsReportedAfterTheOption) {
  TempDir dir;
  RunResult quit = RunZev({}, dir.path(), "\nout.txt\nz\n");
  EXPECT_EQ(quit.exit_code, 0);
  EXPECT_EQ(Lines(quit.output).back(), " Name of Input file: ");

  RunResult missing = RunZev({}, dir.path(), "absent.txt\nout.txt\nz\n");
  EXPECT_EQ(missing.exit_code, 1);
  std::vector<std::string> lines = Lines(missing.output);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], kOptionPrompt);
  EXPECT_EQ(lines.back(), " ZEV Error. Input file [absent.txt] was not found.");
  EXPECT_TRUE(Entries(dir.path()).empty());
}

struct EndedCase {
  const char* name;
  const char* script;
  size_t option_prompts;
};

TEST(MenuPlain, KeyboardInputEndingAtAnyPromptEndsTheRunWithExitCode1) {
  const std::vector<EndedCase> cases = {
      {"at the input name", "", 0},
      {"inside the input name", "note", 0},
      {"at the output name", "notes.txt\n", 0},
      {"at the option", "notes.txt\nout.txt\n", 1},
      {"after an unusable line", "notes.txt\nout.txt\nxk\n", 5},
  };
  for (const EndedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("notes.txt", kNotes);
    RunResult r = RunZev({}, dir.path(), c.script);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(Lines(r.output).back(), kInputEnded);
    EXPECT_EQ(Count(r.output, kOptionPrompt), c.option_prompts);
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"notes.txt"});
  }
}

}  // namespace
}  // namespace zev::test
