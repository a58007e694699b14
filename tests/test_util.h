// Helpers shared by the tests: a scoped temporary directory, running the
// built zev binary on files (plain mode, standard output captured), and
// running it in a pseudo-terminal whose output goes through libvterm.
#ifndef ZEV_TESTS_TEST_UTIL_H_
#define ZEV_TESTS_TEST_UTIL_H_

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/short_string.h"

struct VTerm;  // libvterm's terminal

namespace zev {
// Lets test failures show a ShortString as its text.
inline void PrintTo(const ShortString& s, std::ostream* os) { *os << '"' << s.View() << '"'; }
}  // namespace zev

namespace zev::test {

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  // The full path of `name` inside the directory.
  std::string File(std::string_view name) const;
  // Writes `bytes` to `name` and returns its full path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;

 private:
  std::string path_;
};

// Equal bytes, or a failure that says where the first difference lies and
// shows a few bytes around it, escaped (printing megabytes of bytes helps
// nobody).
testing::AssertionResult SameBytes(std::string_view got, std::string_view want);

// Replaces this (forked) process with the zev binary run with `args`, or
// ends it with 127. A build for another architecture runs the binary
// through its emulator (the build's crosscompiling emulator).
[[noreturn]] void ExecZev(const std::vector<std::string>& args);
// The command that starts the zev binary in a shell command line.
std::string ZevCommand();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);
std::string FixturePath(std::string_view name);

// Every option letter with what its run needs on the keyboard: the reply
// to A's and E's number prompt.
struct OptionRun {
  const char* letter;
  const char* keyboard;
};
inline const std::vector<OptionRun> kEveryOption = {
    {"A", "40\n"}, {"B", ""}, {"C", ""}, {"D", ""}, {"E", "40\n"}, {"F", ""}, {"G", ""},
    {"H", ""},     {"I", ""}, {"J", ""}, {"L", ""}, {"N", ""},     {"P", ""}, {"Q", ""},
    {"R", ""},     {"S", ""}, {"T", ""}, {"U", ""}, {"W", ""},     {"Z", ""},
};

struct RunResult {
  int exit_code = -1;  // the exit status, or 128 + signal
  std::string output;  // everything written to standard output
};

// Runs the zev binary with `args` in directory `cwd`, standard input fed from
// `input` (closed after it), standard output captured; no terminal involved.
// `env` entries ("NAME=value") are added to the environment.
RunResult RunZev(const std::vector<std::string>& args, const std::string& cwd,
                 std::string_view input = {}, const std::vector<std::string>& env = {});

// RunZev with the process's address space limited to `address_space_kib`
// (as `ulimit -v` does). A limit too small for the loader ends the run with
// 127 before the program starts.
RunResult RunZevWithMemoryLimit(const std::vector<std::string>& args, const std::string& cwd,
                                std::string_view input, long address_space_kib);

// A run of zev that may not end by itself or may need much memory: killed
// after `seconds`, and its peak resident set size taken from the kernel.
struct BoundedRunResult {
  int exit_code = -1;      // the exit status, or 128 + signal
  std::string output;      // everything written to standard output
  bool timed_out = false;  // killed at the deadline
  long peak_rss_kib = 0;
};
BoundedRunResult RunZevBounded(const std::vector<std::string>& args, const std::string& cwd,
                               std::string_view input, int seconds);

// One cell of the emulated screen; colours are PC colour numbers (0-15), -1
// for the terminal's default colour.
struct Cell {
  std::string text;  // UTF-8; " " for an empty cell, "" for the right half of a wide one
  int fg = -1;
  int bg = -1;
};

// The screen (80 x 25 unless said otherwise) after a run in a
// pseudo-terminal.
struct Screen {
  int exit_code = -1;
  int cursor_column = 0;                 // 1-based
  int cursor_row = 0;                    // 1-based
  std::string raw;                       // every byte the program wrote
  std::vector<std::vector<Cell>> cells;  // [row - 1][column - 1]

  const Cell& At(int column, int row) const { return cells[row - 1][column - 1]; }
  // The text of `row` from `column`, `length` cells long (UTF-8).
  std::string Text(int row, int column = 1, int length = 80) const;
};

// Runs zev with `args` in `cwd` in an 80 x 25 pseudo-terminal. The emulated
// screen first shows a shell prompt line (`prompt`), so the program starts
// at column 1 of row 2. Each entry of `keys` is typed once the program's
// output has settled.
Screen RunInTerminal(const std::vector<std::string>& args, const std::string& cwd,
                     const std::vector<std::string>& keys = {}, std::string_view prompt = "$ zev");

struct TerminalOptions {
  int columns = 80;
  int rows = 25;
  // What the screen shows before the program starts, lines apart by "\r\n";
  // the program starts at column 1 of the line below it.
  std::string before = "$ zev";
  // Entries ("NAME=value") added to the program's environment, after
  // TERM=xterm (so "TERM=dumb" replaces it).
  std::vector<std::string> env;
  // The size the pseudo-terminal reports when it is not the emulated one
  // (0 x 0, as a serial console or a fresh pseudo-terminal says).
  int reported_columns = -1;
  int reported_rows = -1;
  // Standard output redirected to this file (`zev > log.txt`); empty: the
  // terminal.
  std::string stdout_path;
  // Standard input from this file instead of the terminal, which stays the
  // program's controlling terminal (/dev/tty); empty: the terminal.
  std::string stdin_file;
};

// zev in a pseudo-terminal of any size under a small job-control shell of
// the test's own, as a user's shell would run it: in a foreground process
// group of its own, so that Ctrl-Z stops it and Continue goes on with it as
// `fg` does. Everything the program writes goes through libvterm. The
// program may dump core (the limit is raised for it), so a test can see
// that it does not.
class TerminalSession {
 public:
  TerminalSession(const std::vector<std::string>& args, const std::string& cwd,
                  const TerminalOptions& options = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Types `keys` and waits until the output has settled.
  void Type(std::string_view keys);
  // Types each burst `gap_ms` after the one before (as fast as a user
  // types), then waits until the output has settled.
  void TypeBursts(const std::vector<std::string>& bursts, int gap_ms);
  // The terminal window takes a new size (the program gets SIGWINCH); the
  // emulated screen keeps what fits, as a terminal does; then the output
  // settles.
  void Resize(int columns, int rows);
  // Sends `sig` to the program from elsewhere.
  void Signal(int sig);
  // Waits (a few seconds at the most) until the program has stopped; false
  // if it did not.
  bool WaitStopped();
  // What `fg` does: the shell writes `shell_text` to the terminal (its own
  // messages while the program was stopped), gives the terminal back to the
  // program and continues it; then the output settles.
  void Continue(std::string_view shell_text);
  // What `bg` does: as Continue, but the shell keeps the terminal and the
  // program goes on in the background.
  void ContinueInBackground(std::string_view shell_text);
  // The terminal's mode as it is now.
  struct termios Mode() const;
  // What the terminal holds for its next reader (keys typed ahead).
  std::string Pending() const;
  // The screen as it is now.
  Screen Snapshot() const;
  // Waits (bounded) for the end of the run; the screen, with the exit code.
  Screen Finish();
  // After Finish: whether the program's end wrote a core dump.
  bool core_dumped() const { return core_dumped_; }

 private:
  void Drain(int quiet_ms);
  void Feed(const char* bytes, size_t count);
  void SendContinue(std::string_view shell_text, bool foreground);

  int master_ = -1;
  int slave_ = -1;
  int command_fd_ = -1;  // to the shell
  int status_fd_ = -1;   // from the shell
  pid_t shell_ = -1;
  int columns_;
  int rows_;
  std::string raw_;
  std::string unfed_;  // output not yet given to libvterm
  ::VTerm* vt_ = nullptr;
  int exit_code_ = -1;
  bool core_dumped_ = false;
  bool finished_ = false;
};

}  // namespace zev::test

#endif  // ZEV_TESTS_TEST_UTIL_H_
