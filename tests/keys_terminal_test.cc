// Keys as a terminal sends them: cursor and function keys are escape
// sequences, each one key that the prompts ignore; Esc alone clears the
// answer; keys typed while an option works are neither echoed nor lost.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <vector>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

// What xterm, the Linux console and their kin send for the keys that have no
// character: the cursor block, the editing block, F1-F12, with and without
// modifiers, in normal and application mode.
const std::vector<std::string> kSequenceKeys = {
    "\x1b[D",     "\x1b[C",
    "\x1b[A",     "\x1b[B",  // Left Right Up Down
    "\x1bOD",     "\x1bOC",
    "\x1bOA",     "\x1bOB",  // the same in application mode
    "\x1b[H",     "\x1b[F",
    "\x1b[1~",    "\x1b[4~",  // Home End, two ways
    "\x1b[2~",    "\x1b[3~",
    "\x1b[5~",    "\x1b[6~",  // Insert Delete PageUp PageDown
    "\x1bOP",     "\x1bOQ",
    "\x1bOR",     "\x1bOS",  // F1-F4
    "\x1b[15~",   "\x1b[17~",
    "\x1b[18~",   "\x1b[19~",  // F5-F8
    "\x1b[20~",   "\x1b[21~",
    "\x1b[23~",   "\x1b[24~",  // F9-F12
    "\x1b[1;2A",  "\x1b[1;5D",
    "\x1b[1;3C",  "\x1b[3;5~",  // Shift-Up Ctrl-Left Alt-Right Ctrl-Delete
    "\x1b[1;2P",  "\x1bO2Q",
    "\x1b[15;5~", "\x1b[[A",  // Shift-F1, Shift-F2, Ctrl-F5, console F1
};

// The keys in bursts of six, each key followed by a digit that is typed:
// what the answer holds afterwards is the digits alone. Six keep the echo
// inside the row at every prompt.
struct Burst {
  std::string keys;
  std::string digits;
};
std::vector<Burst> KeysBetweenDigits() {
  std::vector<Burst> bursts;
  for (size_t i = 0; i < kSequenceKeys.size(); ++i) {
    if (i % 6 == 0) bursts.emplace_back();
    char digit = static_cast<char>('0' + i % 6);
    bursts.back().keys += kSequenceKeys[i] + digit;
    bursts.back().digits += digit;
  }
  return bursts;
}

struct PromptCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> before;  // answers that lead to the prompt
  std::string answer;
  std::vector<std::string> after;  // the answers that follow it
  int row, column;                 // where the echo starts
  std::string output;              // out.txt afterwards
};

class TerminalKeysAtPrompt : public testing::TestWithParam<PromptCase> {};

// At each prompt: every burst leaves only its digits in the answer, and a
// lone Esc then clears it; the real answer goes through and the run does
// what the real answers say, nothing else.
TEST_P(TerminalKeysAtPrompt, CursorAndFunctionKeysAreIgnored) {
  const PromptCase& c = GetParam();
  TempDir dir;
  dir.Write("notes.txt", "a\r\nb\r\n");
  TerminalSession term(c.args, dir.path());
  for (const std::string& k : c.before) term.Type(k);
  for (const Burst& burst : KeysBetweenDigits()) {
    SCOPED_TRACE(burst.digits.size());
    const int typed = static_cast<int>(burst.digits.size());
    term.Type(burst.keys);
    Screen s = term.Snapshot();
    EXPECT_EQ(s.Text(c.row, c.column, typed), burst.digits);
    EXPECT_EQ(s.cursor_row, c.row);
    EXPECT_EQ(s.cursor_column, c.column + typed);
    term.Type("\x1b");
    s = term.Snapshot();
    EXPECT_EQ(s.Text(c.row, c.column, typed), std::string(typed, ' '));
    EXPECT_EQ(s.cursor_column, c.column);
  }
  term.Type(c.answer + "\r");
  for (const std::string& k : c.after) term.Type(k);
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    EveryPrompt, TerminalKeysAtPrompt,
    testing::Values(
        PromptCase{"InputName", {}, {}, "notes.txt", {"out.txt\r", "u\r"}, 22, 23, "A\r\nB\r\n"},
        PromptCase{"OutputName", {}, {"notes.txt\r"}, "out.txt", {"u\r"}, 22, 50, "A\r\nB\r\n"},
        PromptCase{"OptionLetter", {}, {"notes.txt\r", "out.txt\r"}, "u", {}, 23, 73, "A\r\nB\r\n"},
        PromptCase{"MarginInTheMenu",
                   {},
                   {"notes.txt\r", "out.txt\r", "a\r"},
                   "3",
                   {},
                   23,
                   67,
                   "  a\r\n  b\r\n"},
        PromptCase{"MarginOnTheCommandLine",
                   {"A", "notes.txt", "out.txt"},
                   {},
                   "3",
                   {},
                   3,
                   66,
                   "  a\r\n  b\r\n"}),
    [](const testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

// Backspace (DEL or Ctrl-H) keeps erasing; the Delete key is a sequence and
// erases nothing.
TEST(TerminalKeys, BackspaceErasesAndTheDeleteKeyDoesNot) {
  TempDir dir;
  dir.Write("notes.txt", "a\r\n");
  TerminalSession term({}, dir.path());
  term.Type("notes.txtx\x1b[3~");
  EXPECT_EQ(term.Snapshot().Text(22, 23, 11), "notes.txtx ");
  term.Type("\x7f\r");
  Screen s = term.Snapshot();
  EXPECT_EQ(s.Text(22, 23, 10), "notes.txt ");
  term.Type("out.txt\r");
  term.Type("z\r");
  s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "a\r\n");
}

// A name is kept to 12 characters, however many bytes they take: the
// thirteenth character is cut whole, never a byte inside one.
TEST(TerminalKeys, ANameIsCutAtTwelveCharactersNotBytes) {
  TempDir dir;
  const std::string kept =
      "a\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.tx";  // aéééééééé.tx
  dir.Write(kept, "one\r\n");
  TerminalSession term({}, dir.path());
  term.Type(kept + "t\r");  // 13 characters typed, all of them echoed
  Screen s = term.Snapshot();
  EXPECT_EQ(s.Text(22, 23, 13),
            "a\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9.txt");
  term.Type("out.txt\r");
  term.Type("u\r");
  s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "ONE\r\n");
  EXPECT_EQ(s.Text(23, 2, 26), " Done. Option performed: U");
}

// After the last answer the terminal stays without echo until the run ends:
// keys typed meanwhile do not reach the box and wait for the shell.
TEST(TerminalKeys, KeysTypedWhileTheOptionWorksAreLeftForTheShell) {
  TempDir dir;
  dir.Write("notes.txt", "a\r\n");
  TerminalSession term({}, dir.path());
  term.Type("notes.txt\r");
  term.Type("out.txt\r");
  // The reply to A's margin prompt, then keys for the shell in the same
  // burst, as a user types ahead.
  term.Type("a\r");
  struct termios working = term.Mode();
  EXPECT_FALSE(working.c_lflag & ECHO);
  term.Type("3\rls\r");
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "  a\r\n");
  // Not echoed: the bottom frame, where the cursor stood, is whole.
  std::string frame = "\xe2\x94\x94";
  for (int i = 0; i < 77; ++i) frame += "\xe2\x94\x80";
  frame += "\xe2\x94\x98";
  EXPECT_EQ(s.Text(24, 1, 79), frame);
  EXPECT_EQ(s.Text(23, 2, 18), " Lines in OUT.TXT ");
  // The terminal is back in its own mode, and the keys are there for the
  // shell to read.
  struct termios after = term.Mode();
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ECHO);
  EXPECT_EQ(term.Pending(), "ls\n");
}

}  // namespace
}  // namespace zev::test
