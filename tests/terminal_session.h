// The tests' one pseudo-terminal harness: the built zev binary started in a
// pseudo-terminal of a given size and environment, keys typed into it, its
// output run through libvterm and read back cell by cell with colours and
// attributes. Every wait is for a condition (the program waits for a key,
// a text stands at a row, the program has ended ...) with a deadline; a
// wait that runs out fails the test and shows what the screen held.
#ifndef ZEV_TESTS_TERMINAL_SESSION_H_
#define ZEV_TESTS_TERMINAL_SESSION_H_

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;  // libvterm's terminal

namespace zev::test {

// One cell of the emulated screen; colours are PC colour numbers (0-15), -1
// for the terminal's default colour (an index above 15 is kept as it is).
struct Cell {
  std::string text;  // UTF-8; " " for an empty cell, "" for the right half of a wide one
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool underline = false;
  bool italic = false;
  bool blink = false;
  bool reverse = false;

  bool operator==(const Cell&) const = default;
};

// The emulated screen at one moment.
struct Screen {
  int exit_code = -1;
  int cursor_column = 0;                 // 1-based
  int cursor_row = 0;                    // 1-based
  std::string raw;                       // every byte the program wrote
  std::vector<std::vector<Cell>> cells;  // [row - 1][column - 1]

  const Cell& At(int column, int row) const { return cells[row - 1][column - 1]; }
  int rows() const { return static_cast<int>(cells.size()); }
  int columns() const { return cells.empty() ? 0 : static_cast<int>(cells[0].size()); }
  // The text of `row` from `column`, `length` cells long (UTF-8).
  std::string Text(int row, int column = 1, int length = 80) const;
  // Every row as text with its number, and the cursor: what a failure shows.
  std::string Picture() const;
};

// Equal screens: the same size, every cell's text, colours and attributes,
// and the cursor; else the first cell that differs. Without
// `right_half_colours` the right half of a wide character is compared by its
// text only: a terminal shows it in its left half's colours, whatever
// libvterm keeps for it.
testing::AssertionResult SameScreen(const Screen& got, const Screen& want,
                                    bool right_half_colours = true);

// libvterm's terminal, fed bytes as a terminal receives them.
class Emulator {
 public:
  Emulator(int columns, int rows);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  // A UTF-8 character cut in two by the end of `bytes` waits for the rest
  // (libvterm would take each part as a bad character).
  void Feed(std::string_view bytes);
  // The screen keeps what fits, as a terminal window does.
  void Resize(int columns, int rows);
  // The cells and the cursor (without exit code or raw bytes).
  Screen Read() const;

 private:
  ::VTerm* vt_;
  int columns_;
  int rows_;
  std::string unfed_;
};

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
  // Standard input from a pipe that holds these bytes and then ends.
  std::optional<std::string> stdin_pipe;
  // Signals the program finds ignored when it starts, as under nohup or in
  // a shell script's background run.
  std::vector<int> ignored_signals;
  // The session starts once the program is idle; with `started_when`, once
  // this holds of the screen instead (for a run that works on).
  std::function<bool(const Screen&)> started_when;
};

// zev in a pseudo-terminal under a small job-control shell of the test's
// own, as a user's shell would run it: in a foreground process group of its
// own, so that Ctrl-Z stops it and Continue goes on with it as `fg` does.
// The program may dump core (the limit is raised for it), so a test can see
// that it does not.
//
// "Idle" below means: the program waits for input (it sleeps reading the
// terminal, a pipe or a FIFO, the keys typed so far all taken) and every
// byte it wrote has been read; or it has stopped; or it has ended. The
// constructor and every action that gives the program something to do
// (Type, Resize, Signal, Continue) return once it is idle again.
class TerminalSession {
 public:
  TerminalSession(const std::vector<std::string>& args, const std::string& cwd,
                  const TerminalOptions& options = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Types `keys` at once (as a paste or a key's escape sequence arrives)
  // and waits until the program is idle.
  void Type(std::string_view keys);
  // Types `keys` and returns at once: for a run that works on, the test
  // waits for what it shows next.
  void Send(std::string_view keys);
  // The terminal window takes a new size (the program gets SIGWINCH); the
  // emulated screen keeps what fits, as a terminal does; then idle.
  void Resize(int columns, int rows);
  // Sends `sig` to the program from elsewhere; then idle.
  void Signal(int sig);
  // Waits until the program has stopped; false (and a failure) if it did
  // not.
  bool WaitStopped();
  // What `fg` does: the shell writes `shell_text` to the terminal (its own
  // messages while the program was stopped), gives the terminal back to the
  // program and continues it; then idle, or with `until`, until that holds
  // of the screen (for a run that works on).
  void Continue(std::string_view shell_text,
                const std::function<bool(const Screen&)>& until = nullptr);
  // What `bg` does: as Continue, but the shell keeps the terminal and the
  // program goes on in the background; returns once the shell's text has
  // arrived.
  void ContinueInBackground(std::string_view shell_text);

  // Waits until the program is idle.
  bool WaitUntilIdle();
  // Waits until `holds` is true of the screen. `what` names the condition
  // in the failure.
  bool WaitForScreen(std::string_view what, const std::function<bool(const Screen&)>& holds);
  // Waits until `text` stands at `row` from `column`.
  bool WaitForText(int row, int column, std::string_view text);
  // Waits until `done` is true, the terminal's output read all the while.
  bool WaitUntil(std::string_view what, const std::function<bool()>& done);

  // The terminal's mode as it is now, and as it was before the program
  // started.
  struct termios Mode() const;
  const struct termios& initial_mode() const { return initial_mode_; }
  // What the terminal holds for its next reader (keys typed ahead).
  std::string Pending() const;
  // The screen as it is now.
  Screen Snapshot() const;
  // Waits until the program has ended; the screen, with the exit code.
  Screen Finish();
  // After Finish: the signal that ended the program (0: it exited), and
  // whether its end wrote a core dump.
  int end_signal() const { return end_signal_; }
  bool core_dumped() const { return core_dumped_; }

 private:
  using Clock = std::chrono::steady_clock;
  bool WaitUntilBy(std::string_view what, const std::function<bool()>& done,
                   Clock::time_point deadline);
  // Reads the terminal's output for up to `timeout_ms` (0: only what is
  // there); true if any came.
  bool ReadOutput(int timeout_ms);
  // Takes the job shell's messages that have arrived.
  void ReadShell();
  bool Idle();
  bool WaitsForInput();
  void SendContinue(std::string_view shell_text, bool foreground);
  void WriteKeys(std::string_view keys);

  int master_ = -1;
  int slave_ = -1;
  int command_fd_ = -1;  // to the shell
  int status_fd_ = -1;   // from the shell
  pid_t shell_ = -1;
  pid_t program_ = -1;  // known once the shell says so
  struct termios initial_mode_ = {};
  std::string raw_;
  Emulator screen_;
  std::string shell_bytes_;  // messages from the shell not yet taken
  bool stopped_ = false;
  bool continued_ = false;
  bool ended_ = false;
  bool finished_ = false;
  int exit_code_ = -1;
  int end_signal_ = 0;
  bool core_dumped_ = false;
};

// Runs zev with `args` in `cwd` in an 80 x 25 terminal session whose screen
// first shows `prompt`; types each entry of `keys` once the program is idle
// (none after it has ended), and returns the screen at its end.
Screen RunInTerminal(const std::vector<std::string>& args, const std::string& cwd,
                     const std::vector<std::string>& keys = {}, std::string_view prompt = "$ zev");

}  // namespace zev::test

#endif  // ZEV_TESTS_TERMINAL_SESSION_H_
