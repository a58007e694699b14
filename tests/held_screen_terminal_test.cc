// The screen is a picture of what the program holds: wide and combining
// characters in the answers, the screen drawn again after a stop, a resize
// or Ctrl-L, terminals of 80 x 24 and of no size, the dialogue on the
// terminal when standard output is redirected, a run in the background,
// Esc against Alt, TERM=dumb and NO_COLOR.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/terminal_session.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

constexpr int kBlue = 1, kYellow = 14, kWhite = 15;

const std::string kH = "\xe2\x94\x80";                  // ─
const std::string kTokyo = "\xe6\x9d\xb1\xe4\xba\xac";  // 東京, two wide characters
const std::string kEast = "\xe6\x9d\xb1";               // 東
const std::string kAcute = "\xcc\x81";                  // U+0301, a combining accent

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The top and bottom frame rows of the box, as the menu draws them.
const std::string kTopFrame =
    "\xe2\x94\x8c" + Repeat(kH, 5) + "\xe2\x94\xac" + Repeat(kH, 71) + "\xe2\x94\x90" + " ";
const std::string kBottomFrame = "\xe2\x94\x94" + Repeat(kH, 77) + "\xe2\x94\x98" + " ";

// 東京ab, three Backspaces take back b, a and 京 (two
// cells), X goes right after 東; two more take back X and 東, and the run
// uses the name the row shows.
TEST(TerminalEcho, BackspaceTakesBackWideCharactersWhole) {
  TempDir dir;
  dir.Write("in.txt", "ab\r\n");
  TerminalSession term({}, dir.path());
  term.Type(kTokyo + "ab");
  Screen s = term.Snapshot();
  EXPECT_EQ(s.At(23, 22).text, kEast);
  EXPECT_EQ(s.At(24, 22).text, "");  // its right half
  EXPECT_EQ(s.At(28, 22).text, "b");
  EXPECT_EQ(s.cursor_column, 29);
  term.Type("\x7f\x7f\x7f");
  EXPECT_EQ(term.Snapshot().cursor_column, 25);
  term.Type("X");
  s = term.Snapshot();
  EXPECT_EQ(s.Text(22, 2, 26), " Name of Input file: " + kEast + "X  ");
  EXPECT_EQ(s.cursor_column, 26);
  term.Type("\x7f\x7f");
  s = term.Snapshot();
  EXPECT_EQ(s.Text(22, 23, 6), "      ");
  EXPECT_EQ(s.cursor_column, 23);
  term.Type("in.txt\r");
  EXPECT_EQ(term.Snapshot().Text(22, 2, 30), " Name of Input file: in.txt   ");
  term.Type("out.txt\r");
  term.Type("u\r");
  s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "AB\r\n");
  EXPECT_EQ(s.Text(23, 2, 26), " Done. Option performed: U");
}

// café typed with a combining accent: one Backspace takes back é whole, so
// the row and the name are caf.txt.
TEST(TerminalEcho, BackspaceTakesBackAGraphemeCluster) {
  TempDir dir;
  TerminalSession term({}, dir.path());
  term.Type("cafe");
  term.Type(kAcute);
  Screen s = term.Snapshot();
  EXPECT_EQ(s.At(26, 22).text, "e" + kAcute);
  EXPECT_EQ(s.cursor_column, 27);
  term.Type("\x7f");
  term.Type(".txt\r");
  s = term.Snapshot();
  EXPECT_EQ(s.Text(22, 2, 30), " Name of Input file: caf.txt  ");
  term.Type("out.txt\r");
  term.Type("u\r");
  s = term.Finish();
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_EQ(s.Text(23, 2, 47), " ZEV Error. Input file [caf.txt] was not found.");
}

// A byte that is not UTF-8 (a Latin-1 é) is a character of its own: shown
// as \xE9, taken back whole by one Backspace, kept in the name.
TEST(TerminalEcho, ByteThatIsNotUtf8IsOneCharacterAndKept) {
  TempDir dir;
  dir.Write("caf\xe9", "ab\r\n");
  TerminalSession term({}, dir.path());
  term.Type("caf\xe9x");
  Screen s = term.Snapshot();
  EXPECT_EQ(s.Text(22, 23, 9), "caf\\xE9x ");
  term.Type("\x7f\x7f");
  EXPECT_EQ(term.Snapshot().Text(22, 23, 9), "caf      ");
  term.Type("\xe9\r");
  term.Type("out.txt\r");
  term.Type("u\r");
  s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "AB\r\n");
}

// An answer that runs on to the next row is taken back over both rows, and
// from the last column the last cell itself is taken back.
TEST(TerminalEcho, BackspaceGoesBackOverTheEndOfARow) {
  TempDir dir;
  TerminalSession term({}, dir.path());
  term.Type(std::string(58, 'a'));  // columns 23 to 80
  EXPECT_EQ(term.Snapshot().At(80, 22).text, "a");
  term.Type("\x7f");
  Screen s = term.Snapshot();
  EXPECT_EQ(s.At(79, 22).text, "a");
  EXPECT_EQ(s.At(80, 22).text, " ");
  EXPECT_EQ(s.cursor_column, 80);
  term.Type(std::string(13, 'b'));  // column 80, then 1 to 12 of row 23
  term.Type(std::string(14, '\x7f'));
  s = term.Snapshot();
  EXPECT_EQ(s.Text(23, 1, 14), std::string(14, ' '));
  EXPECT_EQ(s.At(79, 22).text, " ");
  EXPECT_EQ(s.At(78, 22).text, "a");
  EXPECT_EQ(s.cursor_row, 22);
  EXPECT_EQ(s.cursor_column, 79);
  term.Type("\x1b");
  s = term.Snapshot();
  EXPECT_EQ(s.Text(22, 2, 79), " Name of Input file:" + std::string(59, ' '));
  EXPECT_EQ(s.cursor_column, 23);
}

// The plain dialogue of a small terminal: Backspace takes back both cells
// of a wide character there too.
TEST(TerminalEcho, PlainDialogueTakesBackWideCharactersWhole) {
  TempDir dir;
  TerminalOptions size;
  size.columns = 70;
  size.rows = 20;
  size.before = "";
  TerminalSession term({}, dir.path(), size);
  term.Type(kTokyo);
  term.Type("\x7f");
  term.Type(".txt");
  Screen s = term.Snapshot();
  // The notice takes rows 1 and 2.
  EXPECT_EQ(s.Text(3, 1, 29), " Name of Input file: " + kEast + ".txt  ");
  EXPECT_EQ(s.cursor_column, 28);
  term.Type("\r");
  term.Type("out.txt\r");
  term.Type("u\r");
  s = term.Finish();
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_EQ(s.raw.find('\x1b'), std::string::npos);
  // Rows 4-5 the hint, 6 the output name, 7-8 the option prompt.
  EXPECT_EQ(s.Text(9, 1, 46), " ZEV Error. Input file [" + kEast + ".txt] was not found.");
}

// Ctrl-Z and fg with wide characters in the answer: the screen comes back
// cell by cell as it was, the right frame in place, the cursor after the
// answer.
TEST(TerminalRedraw, FgDrawsWideCharactersInTheirCells) {
  TempDir dir;
  TerminalSession term({}, dir.path());
  term.Type(kTokyo + ".txt\r");
  term.Type(kTokyo);
  const Screen before = term.Snapshot();
  EXPECT_EQ(before.Text(22, 37, 13), "Output file? ");
  EXPECT_EQ(before.At(79, 22).text, "\xe2\x94\x82");
  EXPECT_EQ(before.cursor_column, 54);
  term.Type("\x1a");
  ASSERT_TRUE(term.WaitStopped());
  term.Continue("\x1b[0m\x1b[2J$ fg\r\nzev\r\n");
  EXPECT_TRUE(SameScreen(term.Snapshot(), before));
  term.Type("\x1b");
  term.Type("\r");
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_EQ(s.Text(23, 2, 48), " ZEV Error. Input file [" + kTokyo + ".txt] was not found.");
}

// Ctrl-Z, the window made smaller, fg: the screen is drawn for the new
// size, the top-left of the box without a row wrapped; made larger again, it
// is whole.
TEST(TerminalRedraw, FgAfterAResizeDrawsForTheNewSize) {
  TempDir dir;
  TerminalSession term({}, dir.path());
  term.Type("notes.txt\r");
  const Screen before = term.Snapshot();
  term.Type("\x1a");
  ASSERT_TRUE(term.WaitStopped());
  term.Resize(60, 20);
  term.Continue("\x1b[0m\x1b[2J$ fg\r\nzev\r\n");
  Screen s = term.Snapshot();
  EXPECT_EQ(s.Text(1, 1, 60), before.Text(1, 1, 60));
  EXPECT_EQ(s.Text(2, 1, 60), before.Text(2, 1, 60));
  EXPECT_EQ(s.Text(20, 1, 60), before.Text(20, 1, 60));
  EXPECT_EQ(s.At(2, 2).fg, kYellow);
  term.Resize(80, 25);
  EXPECT_TRUE(SameScreen(term.Snapshot(), before));
}

// Ctrl-L at a prompt draws the whole screen again, as it was.
TEST(TerminalRedraw, CtrlLDrawsTheScreenAgain) {
  TempDir dir;
  TerminalSession term({}, dir.path());
  term.Type("notes" + kTokyo);
  const Screen before = term.Snapshot();
  const size_t sent = before.raw.size();
  term.Type("\x0c");
  const Screen after = term.Snapshot();
  EXPECT_NE(after.raw.find("\x1b[2J", sent), std::string::npos);
  EXPECT_TRUE(SameScreen(after, before));
}

// An Esc that arrives alone is Esc, however soon the next key follows; an
// Esc that arrives with a letter is Alt with that letter, ignored.
TEST(TerminalKeys, EscAloneClearsAndAltWithALetterIsIgnored) {
  TempDir dir;
  dir.Write("in.txt", "ab\r\n");
  TerminalSession term({}, dir.path());
  // Each burst as soon as the program has taken the one before.
  for (const char* burst : {"abc", "\x1b", "i", "n.txt"}) term.Type(burst);
  EXPECT_EQ(term.Snapshot().Text(22, 23, 8), "in.txt  ");
  term.Type("\x1bx\r");  // Alt+x
  EXPECT_EQ(term.Snapshot().Text(22, 2, 30), " Name of Input file: in.txt   ");
  term.Type("out.txt\r");
  term.Type("u\r");
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "AB\r\n");
}

// The rows 80 x 24 shows, from the top: the frame stays on row 1 and the
// bottom frame on row 24, whatever the answers did to rows 24 and 25 of the
// held screen.
void ExpectBoxInPlace(const Screen& s) {
  ASSERT_EQ(s.cells.size(), 24u);
  EXPECT_EQ(s.Text(1, 1, 80), kTopFrame);
  EXPECT_EQ(s.Text(2, 2, 5), " ZEV ");
  EXPECT_EQ(s.At(2, 2).fg, kYellow);
  EXPECT_EQ(s.Text(24, 1, 80), kBottomFrame);
}

// Two empty answers at A's prompt move the cursor to rows 24 and 25 of the
// held screen; the terminal does not scroll, and the completion text is on
// the status row.
TEST(TerminalSize, EightyByTwentyFourKeepsTheBoxAfterEmptyAnswers) {
  TempDir dir;
  dir.Write("notes.txt", "ab\r\n");
  TerminalOptions size;
  size.rows = 24;
  TerminalSession term({}, dir.path(), size);
  term.Type("notes.txt\r");
  term.Type("out.txt\r");
  term.Type("a\r");
  term.Type("\r");
  term.Type("\r");
  ExpectBoxInPlace(term.Snapshot());
  term.Type("4\r");
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "  ab\r\n");
  ExpectBoxInPlace(s);
  EXPECT_EQ(s.Text(23, 2, 30), " Lines in OUT.TXT are now left");
  EXPECT_EQ(s.At(79, 23).text, "\xe2\x94\x82");
}

// A pasted name of 240 characters runs over rows 23 and 24 to row 25 of the
// held screen; the terminal does not scroll, so row 1 is still the top
// frame.
TEST(TerminalSize, EightyByTwentyFourKeepsTheBoxAfterALongName) {
  TempDir dir;
  TerminalOptions size;
  size.rows = 24;
  TerminalSession term({}, dir.path(), size);
  term.Type(std::string(240, 'n'));
  Screen s = term.Snapshot();
  ASSERT_EQ(s.cells.size(), 24u);
  EXPECT_EQ(s.Text(1, 1, 80), kTopFrame);
  EXPECT_EQ(s.Text(22, 23, 58), std::string(58, 'n'));
  EXPECT_EQ(s.Text(23, 1, 80), std::string(80, 'n'));
  EXPECT_EQ(s.Text(24, 1, 80), std::string(80, 'n'));
  term.Type("\r");
  term.Type("out.txt\r");
  term.Type("u\r");
  s = term.Finish();
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_EQ(s.Text(1, 1, 80), kTopFrame);
  EXPECT_EQ(s.Text(2, 2, 5), " ZEV ");
  EXPECT_EQ(s.Text(23, 2, 52), " ZEV Error. Input file [nnnnnnnnnnnn] was not found.");
}

// A terminal that reports 0 x 0 is taken as 80 x 24: the screen is that of
// an 80 x 24 terminal, the box filling it.
TEST(TerminalSize, NoSizeIsTakenAsEightyByTwentyFour) {
  TempDir dir;
  dir.Write("notes.txt", "a\r\n\r\nb\r\n");
  Screen screens[2];
  for (int reported : {0, 1}) {
    TerminalOptions size;
    size.rows = 24;
    if (reported == 0) size.reported_columns = size.reported_rows = 0;
    TerminalSession term({}, dir.path(), size);
    for (const char* keys : {"notes.txt\r", "out.txt\r", "z\r"}) term.Type(keys);
    screens[reported] = term.Finish();
    EXPECT_EQ(screens[reported].exit_code, 0);
  }
  ExpectBoxInPlace(screens[0]);
  EXPECT_EQ(screens[0].Text(23, 2, 26), " Done. Option performed: Z");
  EXPECT_TRUE(SameScreen(screens[0], screens[1]));
}

// The menu flow of A, and where each of its prompts waits.
const std::vector<std::string> kFlowOfA = {"notes.txt\r", "out.txt\r", "a\r", "40\r"};

Screen RunFlow(const std::string& dir, size_t resize_before, bool resize) {
  TerminalSession term({}, dir);
  for (size_t i = 0; i < kFlowOfA.size(); ++i) {
    if (resize && i == resize_before) {
      term.Resize(60, 20);
      term.Resize(80, 25);
    }
    term.Type(kFlowOfA[i]);
  }
  return term.Finish();
}

// 80 x 25 -> 60 x 20 -> 80 x 25 at each prompt: the screen at the end is
// that of the same flow without the resize.
TEST(TerminalResize, AtEachPromptTheScreenComesBackWhole) {
  TempDir dir;
  dir.Write("notes.txt", "ab\r\n");
  const Screen want = RunFlow(dir.path(), 0, false);
  EXPECT_EQ(want.Text(23, 2, 30), " Lines in OUT.TXT are now left");
  for (size_t prompt = 0; prompt < kFlowOfA.size(); ++prompt) {
    SCOPED_TRACE(prompt);
    Screen got = RunFlow(dir.path(), prompt, true);
    EXPECT_EQ(got.exit_code, 0);
    EXPECT_TRUE(SameScreen(got, want));
  }
}

// At 60 x 20 the prompt waiting shows the top-left of the box, no row
// wrapped; the next prompt goes on in plain lines after the notice, and back
// at 80 x 25 the prompt after that has the box again, the answers in it.
TEST(TerminalResize, AcrossTheSmallestSizeSwitchesFormsAtTheNextPrompt) {
  TempDir dir;
  dir.Write("notes.txt", "ab\r\n");
  TerminalSession term({}, dir.path());
  term.Type("notes.txt");
  term.Resize(60, 20);
  Screen s = term.Snapshot();
  EXPECT_EQ(s.At(1, 1).text, "\xe2\x94\x8c");
  EXPECT_EQ(s.Text(2, 2, 5), " ZEV ");
  EXPECT_EQ(s.Text(4, 2, 59), "ZEV filters ASCII files, creating an output file with the r");
  term.Type("\r");
  s = term.Snapshot();
  EXPECT_EQ(s.Text(1, 1, 60), "ZEV needs a terminal of at least 80 columns and 24 rows (thi");
  EXPECT_EQ(s.Text(3, 1, 13), "Output file? ");
  term.Type("out.txt\r");
  term.Resize(80, 25);
  term.Type("a\r");
  s = term.Snapshot();
  EXPECT_EQ(s.Text(1, 1, 80), kTopFrame);
  EXPECT_EQ(s.Text(22, 2, 30), " Name of Input file: notes.txt");
  EXPECT_EQ(s.Text(22, 37, 20), "Output file? out.txt");
  EXPECT_EQ(s.Text(23, 3, 20), "Char position for ri");
  term.Type("40\r");
  s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(s.Text(23, 2, 30), " Lines in OUT.TXT are now left");
}

// A FIFO that the run reads its input from: the run works until the test
// has written the input and closed the FIFO.
class InputFifo {
 public:
  explicit InputFifo(const std::string& path) : path_(path) {
    if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo");
  }
  ~InputFifo() { Close(); }
  // Opens the FIFO for writing; false while the run has not opened it for
  // reading (opened before the run starts, the test's descriptor would be
  // inherited by the job shell and the FIFO would never end).
  bool TryOpen() {
    if (fd_ < 0) fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    return fd_ >= 0;
  }
  void WriteAndClose(const std::string& bytes) {
    EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    Close();
  }

 private:
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  std::string path_;
  int fd_ = -1;
};

// A resize while an option works: the screen is drawn again at the next
// text, and ends as it would have without the resize.
TEST(TerminalResize, DuringARunTheScreenComesBackWhole) {
  Screen want;
  for (bool resize : {false, true}) {
    SCOPED_TRACE(resize);
    TempDir dir;
    InputFifo fifo(dir.File("fifo"));
    TerminalSession term({}, dir.path());
    term.Type("fifo\r");
    term.Type("out.txt\r");
    term.Type("u\r");
    ASSERT_TRUE(term.WaitUntil("the run opens the FIFO", [&] { return fifo.TryOpen(); }));
    ASSERT_TRUE(term.WaitUntilIdle());
    EXPECT_EQ(term.Snapshot().Text(23, 2, 11), " Working...");
    if (resize) {
      term.Resize(60, 20);
      term.Resize(80, 25);
    }
    fifo.WriteAndClose("ab\r\n");
    Screen s = term.Finish();
    EXPECT_EQ(s.exit_code, 0);
    EXPECT_EQ(dir.Read("out.txt"), "AB\r\n");
    if (!resize) {
      want = s;
      EXPECT_EQ(want.Text(23, 2, 26), " Done. Option performed: U");
    } else {
      EXPECT_TRUE(SameScreen(s, want));
    }
  }
}

// `zev > log.txt` at a terminal: the dialogue is on the terminal and nothing
// of it goes into the log.
TEST(TerminalConsole, DialogueStaysOnTheTerminalWhenOutputIsRedirected) {
  TempDir dir;
  dir.Write("notes.txt", "ab\r\n");
  TerminalOptions options;
  options.stdout_path = dir.File("log.txt");
  TerminalSession term({}, dir.path(), options);
  Screen s = term.Snapshot();
  EXPECT_EQ(s.Text(1, 1, 80), kTopFrame);
  EXPECT_EQ(s.Text(22, 2, 21), " Name of Input file: ");
  term.Type("notes.txt\r");
  term.Type("out.txt\r");
  term.Type("u\r");
  s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "AB\r\n");
  EXPECT_EQ(s.Text(23, 2, 26), " Done. Option performed: U");
  EXPECT_EQ(s.At(2, 23).bg, kBlue);
  EXPECT_EQ(dir.Read("log.txt"), "");
}

// Only the menu's dialogue goes to the terminal: a command-line run and
// the help screen still write into the redirected output, as a script
// expects.
TEST(TerminalConsole, CommandLineAndHelpStillWriteToRedirectedOutput) {
  TempDir dir;
  dir.Write("notes.txt", "ab\r\n");
  TerminalOptions options;
  options.stdout_path = dir.File("log.txt");
  {
    TerminalSession term({"U", "notes.txt", "out.txt"}, dir.path(), options);
    Screen s = term.Finish();
    EXPECT_EQ(s.exit_code, 0);
    EXPECT_EQ(s.raw, "");
    EXPECT_EQ(dir.Read("log.txt"), "Working...done. Text converted to UPPER CASE in OUT.TXT\n");
  }
  TerminalSession term({"--help"}, dir.path(), options);
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(s.raw, "");
  EXPECT_EQ(dir.Read("log.txt").substr(0, 28), "ZEV [Zevolin Text Utilities]");
}

// A command-line run stopped and sent to the background writes nothing over
// the shell, to its end.
TEST(TerminalConsole, RunInTheBackgroundDrawsNothing) {
  TempDir dir;
  InputFifo fifo(dir.File("fifo"));
  TerminalOptions options;
  options.before = "$ zev U fifo out.txt";
  TerminalSession term({"U", "fifo", "out.txt"}, dir.path(), options);
  ASSERT_TRUE(term.WaitUntil("the run opens the FIFO", [&] { return fifo.TryOpen(); }));
  ASSERT_TRUE(term.WaitUntilIdle());
  EXPECT_EQ(term.Snapshot().Text(2, 1, 10), "Working...");
  term.Type("\x1a");
  ASSERT_TRUE(term.WaitStopped());
  term.ContinueInBackground("\r\n[1]+ zev U fifo out.txt &\r\n$ ls");
  fifo.WriteAndClose("ab\r\n");
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "AB\r\n");
  EXPECT_EQ(s.Text(4, 1, 26), "[1]+ zev U fifo out.txt & ");
  EXPECT_EQ(s.Text(5, 1, 10), "$ ls      ");
  EXPECT_EQ(s.raw.find("done"), std::string::npos);
}

// TERM=dumb: the plain dialogue, without a single escape sequence.
TEST(TerminalForms, DumbTerminalGetsPlainLines) {
  TempDir dir;
  dir.Write("notes.txt", "ab\r\n");
  TerminalOptions options;
  options.env = {"TERM=dumb"};
  options.before = "";
  TerminalSession term({}, dir.path(), options);
  term.Type("notes.txt\r");
  term.Type("out.txt\r");
  term.Type("u\r");
  Screen s = term.Finish();
  EXPECT_EQ(s.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "AB\r\n");
  EXPECT_EQ(s.raw.find('\x1b'), std::string::npos);
  const std::vector<std::string> lines = {
      " Name of Input file: notes.txt",
      " Press [RETURN] if you want option 'T' run WITHOUT creating output file.",
      "Output file? out.txt",
      " Enter processing option (L,U,F,A,J,P,N,C,H,E,Z,R,S,I,B,G,W,Q,D or T): u",
      " Working...",
      " Done. Option performed: U",
      ""};
  for (size_t r = 0; r < lines.size(); ++r) {
    SCOPED_TRACE(r + 1);
    EXPECT_EQ(s.Text(static_cast<int>(r) + 1), lines[r] + std::string(80 - lines[r].size(), ' '));
  }
  EXPECT_EQ(s.cursor_row, 7);
}

// NO_COLOR: not one colour sequence; every text in its place, in the
// terminal's own colours.
TEST(TerminalForms, NoColorKeepsPositionsAndDropsColours) {
  TempDir dir;
  dir.Write("notes.txt", "ab\r\n");
  Screen want, got;
  for (bool no_colour : {false, true}) {
    TerminalOptions options;
    if (no_colour) options.env = {"NO_COLOR=1"};
    TerminalSession term({}, dir.path(), options);
    term.Type("notes.txt\r");
    term.Type("out.txt\r");
    term.Type("x\r");
    term.Type("u\r");
    (no_colour ? got : want) = term.Finish();
  }
  EXPECT_EQ(got.exit_code, 0);
  for (size_t at = got.raw.find("\x1b["); at != std::string::npos;
       at = got.raw.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    while (end < got.raw.size() &&
           (std::isdigit(static_cast<unsigned char>(got.raw[end])) || got.raw[end] == ';'))
      ++end;
    ASSERT_LT(end, got.raw.size());
    EXPECT_NE(got.raw[end], 'm') << "a colour or attribute sequence at byte " << at;
  }
  for (int r = 1; r <= 25; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(got.Text(r), want.Text(r));
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(got.At(c, r).fg, -1);
      EXPECT_EQ(got.At(c, r).bg, -1);
    }
  }
  EXPECT_EQ(want.At(2, 2).fg, kYellow);
  EXPECT_EQ(want.At(10, 2).fg, kWhite);
  EXPECT_EQ(got.cursor_row, want.cursor_row);
  EXPECT_EQ(got.cursor_column, want.cursor_column);
}

// Answers piped in: a byte that is not UTF-8 at the end of a name is kept,
// in the file's name and in the report, shown as \xNN.
TEST(PipedAnswers, ByteThatIsNotUtf8IsKept) {
  TempDir dir;
  dir.Write("in.txt", "ab\r\n");
  RunResult missing = RunZev({}, dir.path(), "caf\xe9\nout.txt\nu\n");
  EXPECT_EQ(missing.exit_code, 1);
  const std::string report = " ZEV Error. Input file [caf\\xE9] was not found.\n";
  ASSERT_GE(missing.output.size(), report.size());
  EXPECT_EQ(missing.output.substr(missing.output.size() - report.size()), report);
  RunResult made = RunZev({}, dir.path(), "in.txt\nr\xe9sum\xe9\nu\n");
  EXPECT_EQ(made.exit_code, 0);
  EXPECT_TRUE(dir.Exists("r\xe9sum\xe9"));
  EXPECT_EQ(dir.Read("r\xe9sum\xe9"), "AB\r\n");
}

// The 12-character cut counts what the user sees: a letter with its
// combining accent is one character and is never cut from its accent.
TEST(PipedAnswers, NameCutKeepsALetterWithItsAccent) {
  TempDir dir;
  const std::string twelve = "abcdefghijke" + kAcute;
  dir.Write(twelve, "ab\r\n");
  RunResult run = RunZev({}, dir.path(), twelve + "xyz\nout.txt\nu\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "AB\r\n");
}

// A line end in a name stays one line in every message: ^J.
TEST(PipedAnswers, LineEndInANameIsShownInCaretNotation) {
  TempDir dir;
  dir.Write("in.txt", "ab\r\n");
  RunResult done = RunZev({"U", "in.txt", "nl\nname"}, dir.path());
  EXPECT_EQ(done.exit_code, 0);
  EXPECT_EQ(done.output, "Working...done. Text converted to UPPER CASE in NL^JNAME\n");
  EXPECT_EQ(dir.Read("nl\nname"), "AB\r\n");
  RunResult missing = RunZev({"U", "a\nb", "out.txt"}, dir.path());
  EXPECT_EQ(missing.output, " ZEV Error. Input file [a^Jb] was not found.\n");
}

}  // namespace
}  // namespace zev::test
