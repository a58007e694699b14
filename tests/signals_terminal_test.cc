// Signals as a user meets them on a terminal: every signal that ends the run
// leaves the terminal as it was found, without a core file; Ctrl-Z stops the
// run with the terminal sane, and `fg` brings the screen back as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

constexpr int kBlack = 0, kBlue = 1, kWhite = 15;

// True when no file whose name starts with "core" is in `dir`.
bool NoCoreFile(const std::string& dir) {
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().filename().string().rfind("core", 0) == 0) return false;
  }
  return true;
}

void ExpectSaneMode(const struct termios& mode) {
  EXPECT_TRUE(mode.c_lflag & ICANON);
  EXPECT_TRUE(mode.c_lflag & ECHO);
  EXPECT_TRUE(mode.c_lflag & ISIG);
}

void ExpectKeyMode(const struct termios& mode) {
  EXPECT_FALSE(mode.c_lflag & ICANON);
  EXPECT_FALSE(mode.c_lflag & ECHO);
}

// The attributes are reset after the last colour the program set.
void ExpectAttributesReset(const std::string& raw) {
  size_t reset = raw.rfind("\x1b[0m");
  ASSERT_NE(reset, std::string::npos);
  size_t colour = raw.rfind("\x1b[0;");
  if (colour != std::string::npos) {
    EXPECT_GT(reset, colour);
  }
}

struct EndingSignal {
  const char* name;
  int number;
  const char* typed;  // the key that sends it, or nothing: sent from elsewhere
};

class EndingSignalAtAPrompt : public testing::TestWithParam<EndingSignal> {};

// The menu waits at its first prompt, keys read one by one; the signal ends
// the run with 128 + its number, the terminal's mode and attributes back as
// they were, the shell's next line on a line of its own, and no core file
// although the limit would allow one.
TEST_P(EndingSignalAtAPrompt, RestoresTheTerminalAndEndsWithoutCore) {
  const EndingSignal& sig = GetParam();
  TempDir dir;
  TerminalSession term({}, dir.path());
  term.Type("not");
  ExpectKeyMode(term.Mode());
  if (sig.typed != nullptr) {
    term.Type(sig.typed);
  } else {
    term.Signal(sig.number);
  }
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 128 + sig.number);
  EXPECT_FALSE(term.core_dumped());
  EXPECT_TRUE(NoCoreFile(dir.path()));
  ExpectSaneMode(term.Mode());
  ExpectAttributesReset(s.raw);
  EXPECT_EQ(s.cursor_column, 1);
  int row = 23;
#if defined(ZEV_EMULATOR)
  // The emulator writes a line of its own for a signal whose default action
  // dumps core (it says so whether or not a core is written).
  if (sig.number == SIGQUIT || sig.number == SIGABRT) ++row;
#endif
  EXPECT_EQ(s.cursor_row, row);
}

INSTANTIATE_TEST_SUITE_P(
    EverySignalThatEndsTheRun, EndingSignalAtAPrompt,
    testing::Values(EndingSignal{"CtrlBackslash", SIGQUIT, "\x1c"},
                    EndingSignal{"CtrlC", SIGINT, "\x03"}, EndingSignal{"Term", SIGTERM, nullptr},
                    EndingSignal{"Hup", SIGHUP, nullptr}, EndingSignal{"Quit", SIGQUIT, nullptr},
                    EndingSignal{"Usr1", SIGUSR1, nullptr}, EndingSignal{"Usr2", SIGUSR2, nullptr},
                    EndingSignal{"Alrm", SIGALRM, nullptr},
                    EndingSignal{"Vtalrm", SIGVTALRM, nullptr},
                    EndingSignal{"Prof", SIGPROF, nullptr}, EndingSignal{"Xcpu", SIGXCPU, nullptr},
                    EndingSignal{"Abrt", SIGABRT, nullptr}, EndingSignal{"Pwr", SIGPWR, nullptr}),
    [](const testing::TestParamInfo<EndingSignal>& info) { return std::string(info.param.name); });

TEST(RealTimeSignal, EndsTheRunLikeTheOthers) {
  TempDir dir;
  TerminalSession term({}, dir.path());
  term.Type("not");
  term.Signal(SIGRTMIN + 1);
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 128 + SIGRTMIN + 1);
  ExpectSaneMode(term.Mode());
  ExpectAttributesReset(s.raw);
}

// A hangup that the run was started to ignore (nohup) is ignored: the
// prompt goes on taking keys. Any other inherited ignore is taken over, so a
// shell script's background run still ends on Ctrl-C with the terminal as
// it was.
TEST(InheritedIgnore, OfAHangupIsKeptAndOfAnInterruptTakenOver) {
  TempDir dir;
  TerminalOptions options;
  options.ignored_signals = {SIGHUP, SIGINT};
  TerminalSession term({}, dir.path(), options);
  term.Type("not");
  term.Signal(SIGHUP);
  term.Type("es");
  const Screen going_on = term.Snapshot();
  EXPECT_EQ(going_on.Text(22, 2, 26), " Name of Input file: notes");
  term.Signal(SIGINT);
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 128 + SIGINT);
  ExpectSaneMode(term.Mode());
  ExpectAttributesReset(s.raw);
}

// Ctrl-Z at a menu prompt: while stopped the terminal is in its own mode and
// attributes; the shell writes over the screen; after `fg` the box, the
// answers so far and what was typed of the current one are back, keys are
// read one by one again and the answer goes on where it stopped.
TEST(CtrlZ, AtAMenuPromptStopsSaneAndFgRedrawsTheScreen) {
  TempDir dir;
  dir.Write("notes.txt", "a\r\nb\r\n");
  TerminalSession term({}, dir.path());
  term.Type("notes.txt\r");
  term.Type("ou");
  const Screen before = term.Snapshot();
  term.Type("\x1a");
  ASSERT_TRUE(term.WaitStopped());
  ExpectSaneMode(term.Mode());
  ExpectAttributesReset(term.Snapshot().raw);
  std::string shell = "\r\n[1]+  Stopped                 zev\r\n$ fg\r\nzev\r\n";
  term.Continue(shell);
  ExpectKeyMode(term.Mode());
  EXPECT_TRUE(SameScreen(term.Snapshot(), before));
  term.Type("t.txt\r");
  term.Type("u\r");
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "A\r\nB\r\n");
  EXPECT_EQ(s.Text(22, 37, 20), "Output file? out.txt");
}

// On the command line only the prompt's line is the program's: after `fg`
// it is drawn again on the line the shell left the cursor on.
TEST(CtrlZ, AtTheCommandLineMarginPromptRedrawsThePrompt) {
  TempDir dir;
  dir.Write("notes.txt", "a\r\n");
  TerminalSession term({"A", "notes.txt", "out.txt"}, dir.path());
  term.Type("1");
  term.Type("\x1a");
  ASSERT_TRUE(term.WaitStopped());
  ExpectSaneMode(term.Mode());
  term.Continue(
      "[1]+  Stopped                 zev A notes.txt out.txt\r\n$ fg\r\nzev A notes.txt "
      "out.txt\r\n");
  ExpectKeyMode(term.Mode());
  Screen s = term.Snapshot();
  const std::string prompt = " Char position for right margin (all lines will be flush right): 1";
  const int row = s.cursor_row;
  EXPECT_EQ(s.Text(row, 1, static_cast<int>(prompt.size())), prompt);
  EXPECT_EQ(s.cursor_column, static_cast<int>(prompt.size()) + 1);
  for (int c = 2; c <= 75; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(s.At(c, row).fg, kWhite);
    EXPECT_EQ(s.At(c, row).bg, kBlack);
  }
  EXPECT_EQ(s.Text(row - 1, 1, 23), "zev A notes.txt out.txt");
  term.Type("2\r");
  s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), std::string(11, ' ') + "a\r\n");
}

// Ctrl-Z while an option works: the screen comes back at once, not when the
// run next writes; the run then goes on (here until Ctrl-C).
TEST(CtrlZ, WhileAnOptionWorksFgRedrawsAtOnce) {
  TempDir dir;
  // 8 GiB of holes: a long run, cheap to make.
  std::filesystem::resize_file(dir.Write("big.txt", ""), std::uintmax_t{8} << 30);
  TerminalSession term({}, dir.path());
  term.Type("big.txt\r");
  term.Type("out.txt\r");
  term.Send("u\r");
  ASSERT_TRUE(term.WaitForText(23, 2, " Working..."));
  const Screen before = term.Snapshot();
  term.Type("\x1a");
  ASSERT_TRUE(term.WaitStopped());
  ExpectSaneMode(term.Mode());
  // The run works on: the wait is for the screen as it was.
  term.Continue("\x1b[0m\x1b[2J$ fg\r\nzev\r\n",
                [&](const Screen& s) { return SameScreen(s, before); });
  EXPECT_TRUE(SameScreen(term.Snapshot(), before));
  EXPECT_EQ(term.Snapshot().At(2, 23).bg, kBlue);
  term.Type("\x03");
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 130);
  ExpectSaneMode(term.Mode());
}

}  // namespace
}  // namespace zev::test
