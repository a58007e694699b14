/*
 * Runs zev on a pseudo-terminal and keeps what it writes both as raw bytes and as a libvterm
 * screen that tests can compare. Three processes take part: the test, a forked job-control shell
 * that leads the terminal's session, and zev in a process group of its own. Keys and output go
 * through the master side, while two pipes carry commands to the shell and its one-letter reports
 * back. The waits in TerminalSession pump the output and the reports until a condition holds, so
 * flags, screen and raw bytes advance only while a wait or read runs.
 */
#include "tests/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utf8proc.h>
#include <vterm.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/test_util.h"

namespace zev::test {

namespace {

// How long a wait may take. A build for another architecture runs the
// program through an emulator, several times slower.
#if defined(ZEV_EMULATOR)
constexpr int kSlowdown = 6;
#else
constexpr int kSlowdown = 1;
#endif
// With a slowdown of 6 these become 60 and 120 seconds. A wait returns as soon as its condition
// holds, so only a failing test takes the full time.
constexpr std::chrono::seconds kWaitDeadline{10 * kSlowdown};
constexpr std::chrono::seconds kEndDeadline{20 * kSlowdown};

// ANSI colour index (0-15) to PC colour number.
int PcOfAnsi(int index) {
  // Both orders give one bit to each of red, green and blue, but with red and blue swapped: ANSI 1
  // (red) is PC 4 and ANSI 4 (blue) is PC 1. Bright colours add 8, so ANSI 9 gives 8 + 4 = 12.
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (index >= 16) return index;
  return index < 8 ? kPc[index] : 8 + kPc[index - 8];
}

// The result is -1 for the terminal's default colour. That test comes first because libvterm keeps
// the default mark apart from the indexed or RGB kind, so a default colour would otherwise be
// reported by its kind.
int ColourOf(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return PcOfAnsi(colour.indexed.idx);
  return -2;  // an RGB colour: the program never sets one
}

std::string Describe(const Cell& c) {
  std::ostringstream s;
  s << '"' << c.text << "\" " << c.fg << "/" << c.bg;
  if (c.bold) s << " bold";
  if (c.underline) s << " underline";
  if (c.italic) s << " italic";
  if (c.blink) s << " blink";
  if (c.reverse) s << " reverse";
  return s.str();
}

// Goes on after short writes and interrupted calls. On false, part of the bytes may already have
// been written.
bool WriteAllTo(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// End of file before `count` bytes is a failure too. That is how the job shell notices that the
// test has closed its command pipe. A count of 0 succeeds without reading.
bool ReadAllFrom(int fd, void* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t got = ::read(fd, static_cast<char*>(data) + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// Gives an empty string when the file can't be opened, as for a process that has just gone.
std::string FirstLineOf(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// Whether process `pid` sleeps waiting for input: reading or selecting on
// the terminal, reading a pipe, opening a FIFO. Where the kernel hides the
// wait channel, any interruptible sleep counts.
bool SleepsForInput(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string stat = FirstLineOf(proc + "/stat");
  // The line reads like "42 (zev) S 1 ...". The name may itself hold spaces or parentheses, so the
  // search is for the last ')', and the state letter stands two characters after it.
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size()) return false;
  if (stat[name_end + 2] != 'S') return false;
  const std::string channel = FirstLineOf(proc + "/wchan");
  if (channel.empty() || channel == "0") return true;
  // Parts of names are enough, because kernel functions carry prefixes and suffixes: "do_select"
  // matches "select", "poll_schedule_timeout" matches "poll".
  for (const char* wait : {"select", "poll", "wait_woken", "n_tty_read", "pipe_read", "pipe_wait",
                           "wait_for_partner", "fifo_open"}) {
    if (channel.find(wait) != std::string::npos) return true;
  }
  return false;
}

// The test's job-control shell, in the session leader on the terminal: runs
// zev in a process group of its own in the foreground and says 'P' and its
// process id on `status_fd`; when zev stops it says 'S', takes the terminal
// back and waits for a command on `command_fd` (a length and the text to
// show), then shows the text, continues zev (in the foreground unless the
// command says otherwise) and says 'C'; at zev's end it says 'E' and the
// wait status.
[[noreturn]] void RunJobShell(const std::vector<std::string>& args, const std::string& cwd,
                              const TerminalOptions& options, int command_fd, int status_fd) {
  // Once zev has the terminal, the shell is a background group, and its own tcsetpgrp would raise
  // SIGTTOU and stop it. Ignoring the signal lets it take the terminal back.
  for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT}) ::signal(sig, SIG_IGN);
  int piped[2] = {-1, -1};
  if (options.stdin_pipe) {
    // The bytes fit the pipe: written before the program starts.
    if (::pipe(piped) != 0) _exit(127);
    if (!WriteAllTo(piped[1], *options.stdin_pipe)) _exit(127);
    ::close(piped[1]);
  }
  // Parent and child both set the process group and make it the foreground one, so it is in place
  // whichever of them runs first.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    // An ignored signal stays ignored across exec, so the defaults are restored here, but only
    // after tcsetpgrp, which could otherwise stop the child with SIGTTOU. The signals a test wants
    // ignored come next, so they win over this reset.
    for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT}) ::signal(sig, SIG_DFL);
    for (int sig : options.ignored_signals) ::signal(sig, SIG_IGN);
    ::close(command_fd);
    ::close(status_fd);
    struct rlimit core = {};
    ::getrlimit(RLIMIT_CORE, &core);
    // Raises the soft limit to the hard one, so that a signal whose default action dumps core
    // could really leave a file and the tests' checks for none mean something.
    core.rlim_cur = core.rlim_max;
    ::setrlimit(RLIMIT_CORE, &core);
    // Standard input is replaced only now because tcsetpgrp above needs descriptor 0 to be the
    // terminal. The shell's own descriptor 0 remains the terminal.
    if (!options.stdin_file.empty()) {
      int fd = ::open(options.stdin_file.c_str(), O_RDONLY);
      if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) _exit(127);
      ::close(fd);
    }
    // The write end was closed before the fork, so the program meets end of file after the given
    // bytes. Coming after the file, the pipe wins when both are set.
    if (piped[0] >= 0) {
      if (::dup2(piped[0], STDIN_FILENO) < 0) _exit(127);
      ::close(piped[0]);
    }
    if (!options.stdout_path.empty()) {
      int fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) _exit(127);
      ::close(fd);
    }
    std::vector<std::string> env = {"TERM=xterm"};
    env.insert(env.end(), options.env.begin(), options.env.end());
    ExecZevIn(args, cwd, env);
  }
  if (piped[0] >= 0) ::close(piped[0]);
  ::setpgid(pid, pid);
  ::tcsetpgrp(STDIN_FILENO, pid);
  WriteAllTo(status_fd, "P");
  // The process id goes as raw bytes. Both ends are the same forked binary, so size and byte order
  // agree with what ReadShell copies out.
  WriteAllTo(status_fd, std::string_view(reinterpret_cast<const char*>(&pid), sizeof pid));
  for (;;) {
    int status = 0;
    // WUNTRACED makes waitpid return for a stop as well as an end; without it Ctrl-Z would go
    // unnoticed.
    if (::waitpid(pid, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    if (WIFSTOPPED(status)) {
      ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
      // Sent after the terminal is taken back, so a test that has seen the stop finds the shell's
      // group in the foreground.
      WriteAllTo(status_fd, "S");
      uint32_t length = 0;
      if (!ReadAllFrom(command_fd, &length, sizeof length)) _exit(1);
      // The top bit asks for `bg`: the shell keeps the terminal.
      const bool background = (length & 0x80000000u) != 0;
      length &= 0x7FFFFFFFu;
      std::string text(length, '\0');
      if (!ReadAllFrom(command_fd, text.data(), length)) _exit(1);
      WriteAllTo(STDOUT_FILENO, text);
      // The terminal is handed over before SIGCONT. A program resumed in the background would be
      // stopped again by SIGTTOU when it set its terminal mode.
      if (!background) ::tcsetpgrp(STDIN_FILENO, pid);
      ::kill(-pid, SIGCONT);
      // Comes after the text and the SIGCONT, so a test that reads it knows that the shell's text
      // has already been written to the terminal.
      WriteAllTo(status_fd, "C");
      continue;
    }
    WriteAllTo(status_fd, "E");
    WriteAllTo(status_fd, std::string_view(reinterpret_cast<const char*>(&status), sizeof status));
    _exit(0);
  }
}

}  // namespace

// Rows and columns count from 1, and `length` counts cells, not bytes. Cells past the right edge
// are left out, and the right half of a wide character adds nothing, so two cells holding one such
// character may give three bytes.
std::string Screen::Text(int row, int column, int length) const {
  std::string s;
  const int last = columns();
  for (int c = column; c < column + length && c <= last; ++c) s += At(c, row).text;
  return s;
}

std::string Screen::Picture() const {
  std::ostringstream s;
  for (int row = 1; row <= rows(); ++row) {
    std::string text = Text(row, 1, columns());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    s << (row < 10 ? " " : "") << row << "|" << text << "\n";
  }
  s << "cursor at column " << cursor_column << ", row " << cursor_row << "; " << raw.size()
    << " bytes written";
  if (exit_code >= 0) s << "; ended with " << exit_code;
  return s.str();
}

// Sizes are compared first so that every cell looked up exists in both screens. The search stops
// at the first difference, row by row. The raw bytes and the exit code take no part.
testing::AssertionResult SameScreen(const Screen& got, const Screen& want,
                                    bool right_half_colours) {
  if (got.rows() != want.rows() || got.columns() != want.columns())
    return testing::AssertionFailure() << got.columns() << " x " << got.rows() << ", want "
                                       << want.columns() << " x " << want.rows();
  for (int row = 1; row <= want.rows(); ++row) {
    for (int column = 1; column <= want.columns(); ++column) {
      const Cell& g = got.At(column, row);
      const Cell& w = want.At(column, row);
      const bool right_half = g.text.empty() || w.text.empty();
      // The right half of a wide character has empty text. Unless its colours are asked for, only
      // the text is compared there, which still tells a right half from a blank cell, whose text
      // is a space.
      if (right_half && !right_half_colours ? g.text != w.text : !(g == w))
        return testing::AssertionFailure() << "row " << row << ", column " << column << ": "
                                           << Describe(g) << ", want " << Describe(w) << "\n"
                                           << got.Picture();
    }
  }
  if (got.cursor_row != want.cursor_row || got.cursor_column != want.cursor_column)
    return testing::AssertionFailure() << "cursor at " << got.cursor_column << "," << got.cursor_row
                                       << ", want " << want.cursor_column << "," << want.cursor_row;
  return testing::AssertionSuccess();
}

Emulator::Emulator(int columns, int rows)
    : vt_(vterm_new(rows, columns)), columns_(columns), rows_(rows) {
  vterm_set_utf8(vt_, 1);
  // Obtaining the screen layer here also creates it. It has to exist before the first Feed, or it
  // would miss what was written earlier.
  vterm_screen_reset(vterm_obtain_screen(vt_), 1);
}

Emulator::~Emulator() { vterm_free(vt_); }

// One read from the terminal may end inside a UTF-8 character. Its first bytes are held in
// `unfed_` until the rest arrives, so that libvterm gets the character whole.
void Emulator::Feed(std::string_view bytes) {
  unfed_.append(bytes);
  size_t end = unfed_.size();
  size_t start = end;
  // Steps back over at most three continuation bytes to find the lead byte. If the data ends in E6
  // 9D, the lead E6 announces three bytes but only two are there, so `end` moves before E6 and
  // both bytes wait for the next call.
  while (start > 0 && end - start < 3 &&
         (static_cast<unsigned char>(unfed_[start - 1]) & 0xC0) == 0x80)
    --start;
  if (start > 0) {
    unsigned char lead = static_cast<unsigned char>(unfed_[start - 1]);
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (lead >= 0xC0 && end - (start - 1) < length) end = start - 1;
  }
  vterm_input_write(vt_, unfed_.data(), end);
  unfed_.erase(0, end);
}

// The stored size has to change together with libvterm's, since Read walks the grid by `columns_`
// and `rows_`.
void Emulator::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
}

Screen Emulator::Read() const {
  Screen screen;
  VTermScreen* vscreen = vterm_obtain_screen(vt_);
  screen.cells.assign(static_cast<size_t>(rows_), std::vector<Cell>(static_cast<size_t>(columns_)));
  for (int row = 0; row < rows_; ++row) {
    for (int col = 0; col < columns_; ++col) {
      VTermScreenCell cell;
      vterm_screen_get_cell(vscreen, VTermPos{row, col}, &cell);
      Cell& out = screen.cells[static_cast<size_t>(row)][static_cast<size_t>(col)];
      // libvterm marks the right half of a wide character with -1.
      const bool right_half = cell.chars[0] == static_cast<uint32_t>(-1);
      // A cell may hold a base character and its combining marks; a zero ends the list unless the
      // cell is full.
      for (int i = 0; !right_half && i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        utf8proc_uint8_t bytes[4];
        const utf8proc_ssize_t length =
            utf8proc_encode_char(static_cast<utf8proc_int32_t>(cell.chars[i]), bytes);
        out.text.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
      }
      // A cell never written to reads as a space, so it equals one that was blanked. The right
      // half keeps its empty text, by which SameScreen knows it.
      if (out.text.empty() && !right_half) out.text = " ";
      out.fg = ColourOf(cell.fg, true);
      out.bg = ColourOf(cell.bg, false);
      out.bold = cell.attrs.bold != 0;
      out.underline = cell.attrs.underline != 0;
      out.italic = cell.attrs.italic != 0;
      out.blink = cell.attrs.blink != 0;
      out.reverse = cell.attrs.reverse != 0;
    }
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
  // libvterm counts from 0, Screen's cursor from 1.
  screen.cursor_column = cursor.col + 1;
  screen.cursor_row = cursor.row + 1;
  return screen;
}

TerminalSession::TerminalSession(const std::vector<std::string>& args, const std::string& cwd,
                                 const TerminalOptions& options)
    : screen_(options.columns, options.rows) {
  struct winsize size = {};
  // The size told to the program may differ from the emulator's grid; a negative reported value
  // means that the two agree.
  size.ws_row = static_cast<unsigned short>(options.reported_rows >= 0 ? options.reported_rows
                                                                       : options.rows);
  size.ws_col = static_cast<unsigned short>(options.reported_columns >= 0 ? options.reported_columns
                                                                          : options.columns);
  // The test keeps the slave side open as well: Mode, Pending and WaitsForInput use it, and Mode
  // still works after the program has ended.
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty");
  ::tcgetattr(slave_, &initial_mode_);
  int command[2], status[2];
  if (::pipe(command) != 0 || ::pipe(status) != 0) throw std::runtime_error("pipe failed");
  // Fed to the emulator only, so `raw_` holds nothing but what came through the terminal. After 30
  // lines and a command on row 31, the line end puts the program's first output on row 32.
  if (!options.before.empty()) screen_.Feed(options.before + "\r\n");
  shell_ = ::fork();
  if (shell_ < 0) throw std::runtime_error("fork failed");
  // The child needs a new session before it can take the slave as its controlling terminal; job
  // control and the signals of keys such as Ctrl-C depend on that.
  if (shell_ == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, 0);
    ::dup2(slave_, 1);
    ::dup2(slave_, 2);
    ::close(master_);
    ::close(slave_);
    ::close(command[1]);
    ::close(status[0]);
    RunJobShell(args, cwd, options, command[0], status[1]);
  }
  ::close(command[0]);
  ::close(status[1]);
  command_fd_ = command[1];
  status_fd_ = status[0];
  // A program that starts working at once may not go idle, so the caller can name a screen to wait
  // for instead.
  if (options.started_when) {
    WaitForScreen("the program starts", options.started_when);
  } else {
    WaitUntil("the program starts and is idle", [this] { return Idle(); });
  }
}

TerminalSession::~TerminalSession() {
  if (!finished_) {
    ::kill(shell_, SIGKILL);
    // The negative id reaches the whole process group. The check matters because kill with 0 would
    // signal the test's own group.
    if (program_ > 0) ::kill(-program_, SIGKILL);
    int ignored = 0;
    ::waitpid(shell_, &ignored, 0);
  }
  ::close(master_);
  ::close(slave_);
  ::close(command_fd_);
  ::close(status_fd_);
}

bool TerminalSession::ReadOutput(int timeout_ms) {
  bool any = false;
  char buf[65536];
  for (;;) {
    // A poll of the master side first hands it what the program has
    // written: once the program sleeps, nothing of its output is in flight.
    struct pollfd p = {master_, POLLIN, 0};
    // Only the first poll may wait. Once something has been read, the loop just drains what is
    // ready.
    int ready = ::poll(&p, 1, any ? 0 : timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (p.revents & POLLIN) == 0) return any;
    ssize_t got = ::read(master_, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return any;
    raw_.append(buf, static_cast<size_t>(got));
    screen_.Feed(std::string_view(buf, static_cast<size_t>(got)));
    any = true;
  }
}

// Takes what the status pipe holds, then handles whole messages. A 'P' or 'E' whose value has not
// fully arrived stays in `shell_bytes_` for the next call.
void TerminalSession::ReadShell() {
  for (;;) {
    struct pollfd p = {status_fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    char buf[256];
    ssize_t got = ::read(status_fd_, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    shell_bytes_.append(buf, static_cast<size_t>(got));
  }
  while (!shell_bytes_.empty()) {
    const char message = shell_bytes_[0];
    if (message == 'P') {
      if (shell_bytes_.size() < 1 + sizeof(pid_t)) return;
      shell_bytes_.copy(reinterpret_cast<char*>(&program_), sizeof(pid_t), 1);
      shell_bytes_.erase(0, 1 + sizeof(pid_t));
    } else if (message == 'E') {
      int status = 0;
      if (shell_bytes_.size() < 1 + sizeof status) return;
      shell_bytes_.copy(reinterpret_cast<char*>(&status), sizeof status, 1);
      shell_bytes_.erase(0, 1 + sizeof status);
      if (WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) {
        // The way a shell reports it: an end by SIGINT, signal 2, gives 130.
        exit_code_ = 128 + WTERMSIG(status);
        end_signal_ = WTERMSIG(status);
        core_dumped_ = WCOREDUMP(status);
      }
      ended_ = true;
    } else {
      if (message == 'S') stopped_ = true;
      if (message == 'C') {
        stopped_ = false;
        continued_ = true;
      }
      shell_bytes_.erase(0, 1);
    }
  }
}

// The order of the checks matters. A sleeping program with unread keys is about to wake, and
// output is drained only once it sleeps. If output did arrive, the answer is false, so the caller
// looks again with the screen up to date.
bool TerminalSession::WaitsForInput() {
  if (program_ <= 0) return false;
  // A poll of the slave side first hands it the keys in flight: then the
  // count of keys not yet read is true.
  struct pollfd p = {slave_, POLLIN, 0};
  ::poll(&p, 1, 0);
  int unread = 0;
  if (::ioctl(slave_, FIONREAD, &unread) != 0 || unread > 0) return false;
  if (!SleepsForInput(program_)) return false;
  // Asleep, so all it wrote before is at the master side now.
  return !ReadOutput(0);
}

// A stopped or ended program counts as idle, so Type returns after a Ctrl-Z or a key that ends the
// run.
bool TerminalSession::Idle() {
  ReadShell();
  return ended_ || stopped_ || WaitsForInput();
}

bool TerminalSession::WaitUntilBy(std::string_view what, const std::function<bool()>& done,
                                  Clock::time_point deadline) {
  for (;;) {
    ReadShell();
    ReadOutput(0);
    // Checked after both channels are read, so conditions see current flags and screen, and before
    // the deadline, so a late success still counts. Reading on each round also keeps a full
    // terminal buffer from blocking the program.
    if (done()) return true;
    if (Clock::now() > deadline) {
      // Records a failure without ending the test; callers that can't go on have to look at the
      // result.
      ADD_FAILURE() << "waited in vain for: " << what << "\nthe screen showed:\n"
                    << Snapshot().Picture();
      return false;
    }
    // Output, a message of the shell, or a look at the program again soon
    // (its sleep has no descriptor to wait on).
    struct pollfd p[2] = {{master_, POLLIN, 0}, {status_fd_, POLLIN, 0}};
    ::poll(p, 2, 2);
  }
}

bool TerminalSession::WaitUntil(std::string_view what, const std::function<bool()>& done) {
  return WaitUntilBy(what, done, Clock::now() + kWaitDeadline);
}

bool TerminalSession::WaitUntilIdle() {
  return WaitUntil("the program waits for input, stops or ends", [this] { return Idle(); });
}

bool TerminalSession::WaitForScreen(std::string_view what,
                                    const std::function<bool(const Screen&)>& holds) {
  return WaitUntil(what, [&] { return holds(Snapshot()); });
}

bool TerminalSession::WaitForText(int row, int column, std::string_view text) {
  const std::string what = "\"" + std::string(text) + "\" at row " + std::to_string(row) +
                           ", column " + std::to_string(column);
  return WaitForScreen(what, [&](const Screen& s) {
    // The text's byte count is used as a number of cells. That reads enough, since a character has
    // at least as many bytes as cells, and the surplus is cut off: for a two-byte é, two cells
    // give "é " and the cut leaves "é".
    return s.Text(row, column, static_cast<int>(text.size())).substr(0, text.size()) == text;
  });
}

void TerminalSession::WriteKeys(std::string_view keys) {
  if (!WriteAllTo(master_, keys)) throw std::runtime_error("write to pty");
}

void TerminalSession::Type(std::string_view keys) {
  WriteKeys(keys);
  WaitUntilIdle();
}

// Doesn't wait, for keys that start long work: the program would not go idle, and the test waits
// for a text or screen instead.
void TerminalSession::Send(std::string_view keys) { WriteKeys(keys); }

void TerminalSession::Resize(int columns, int rows) {
  // The emulator changes first, so that what the program draws in answer to the new size lands on
  // the new grid.
  screen_.Resize(columns, rows);
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends SIGWINCH to the terminal's foreground process group.
  ::ioctl(master_, TIOCSWINSZ, &size);
  WaitUntilIdle();
}

// Meant for a program in the foreground. While it is stopped, the foreground group is the shell's.
void TerminalSession::Signal(int sig) {
  // The program runs in the terminal's foreground group, alone.
  pid_t group = ::tcgetpgrp(master_);
  if (group > 0) ::kill(-group, sig);
  WaitUntilIdle();
}

bool TerminalSession::WaitStopped() {
  return WaitUntil("the program stops", [this] { return stopped_; });
}

// Both waits ask for `continued_` first. Without it, the old screen could satisfy `until` at once,
// or the `stopped_` flag still set would make Idle true before the program had resumed.
void TerminalSession::Continue(std::string_view shell_text,
                               const std::function<bool(const Screen&)>& until) {
  SendContinue(shell_text, true);
  if (until) {
    WaitForScreen("the screen after the program continues",
                  [&](const Screen& s) { return continued_ && until(s); });
  } else {
    WaitUntil("the shell continues the program and it is idle again",
              [this] { return continued_ && Idle(); });
  }
}

void TerminalSession::ContinueInBackground(std::string_view shell_text) {
  SendContinue(shell_text, false);
  // The shell wrote its text before it said so.
  WaitUntil("the shell continues the program in the background",
            [this] { return continued_ && !ReadOutput(0); });
}

void TerminalSession::SendContinue(std::string_view shell_text, bool foreground) {
  // Cleared before the command goes out, so that the next 'C' can only be the answer to this one.
  continued_ = false;
  uint32_t length = static_cast<uint32_t>(shell_text.size());
  // The top bit carries the choice: a 5-byte text for the background sends 0x80000005, and the
  // shell masks the bit off and reads 5 bytes.
  if (!foreground) length |= 0x80000000u;
  WriteAllTo(command_fd_, std::string_view(reinterpret_cast<const char*>(&length), sizeof length));
  WriteAllTo(command_fd_, shell_text);
}

struct termios TerminalSession::Mode() const {
  struct termios t = {};
  ::tcgetattr(slave_, &t);
  return t;
}

// Takes the unread keys out of the terminal, so the program no longer gets them.
std::string TerminalSession::Pending() const {
  std::string keys;
  char buf[4096];
  for (;;) {
    // The poll hands the slave side the keys in flight.
    struct pollfd p = {slave_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    ssize_t got = ::read(slave_, buf, sizeof buf);
    if (got <= 0) break;
    keys.append(buf, static_cast<size_t>(got));
  }
  return keys;
}

// Reads nothing from the terminal itself: it shows the state as of the last wait or read.
Screen TerminalSession::Snapshot() const {
  Screen screen = screen_.Read();
  screen.exit_code = exit_code_;
  screen.raw = raw_;
  return screen;
}

Screen TerminalSession::Finish() {
  if (!finished_) {
    // Set before the wait, so a second call only takes a snapshot and the destructor doesn't kill
    // or reap the shell again.
    finished_ = true;
    if (!WaitUntilBy(
            "the program ends", [this] { return ended_; }, Clock::now() + kEndDeadline)) {
      ::kill(shell_, SIGKILL);
      if (program_ > 0) ::kill(-program_, SIGKILL);
    }
    int ignored = 0;
    ::waitpid(shell_, &ignored, 0);
    // The end may be reported before the last output has been read, so what remains is collected
    // here, before the snapshot.
    ReadOutput(0);
  }
  return Snapshot();
}

Screen RunInTerminal(const std::vector<std::string>& args, const std::string& cwd,
                     const std::vector<std::string>& keys, std::string_view prompt) {
  TerminalOptions options;
  options.before = std::string(prompt);
  TerminalSession term(args, cwd, options);
  for (const std::string& k : keys) {
    // An exit code of 0 or more means that the run has ended, so the remaining keys are not typed.
    if (term.Snapshot().exit_code >= 0) break;
    term.Type(k);
  }
  return term.Finish();
}

}  // namespace zev::test
