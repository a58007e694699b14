#include "tests/test_util.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zev::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "zev-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::File(std::string_view name) const { return path_ + "/" + std::string(name); }

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  std::string path = File(name);
  WriteFile(path, bytes);
  return path;
}

std::string TempDir::Read(std::string_view name) const { return ReadFile(File(name)); }

bool TempDir::Exists(std::string_view name) const { return fs::exists(File(name)); }

namespace {

std::string Escaped(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127 && u != '\\') {
      out += c;
    } else {
      static const char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

}  // namespace

testing::AssertionResult SameBytes(std::string_view got, std::string_view want) {
  if (got == want) return testing::AssertionSuccess();
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  const size_t from = i < 16 ? 0 : i - 16;
  return testing::AssertionFailure()
         << "sizes " << got.size() << " and " << want.size() << ", first difference at byte " << i
         << "\n  got:  \"" << Escaped(got.substr(from, 48)) << "\"\n  want: \""
         << Escaped(want.substr(from, 48)) << "\"";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string FixturePath(std::string_view name) {
  return std::string(ZEV_FIXTURES) + "/" + std::string(name);
}

void ExecZev(const std::vector<std::string>& args) {
  std::vector<std::string> storage;
#if defined(ZEV_EMULATOR)
  storage.push_back(ZEV_EMULATOR);
#endif
  storage.push_back(ZEV_BINARY);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  _exit(127);
}

std::string ZevCommand() {
#if defined(ZEV_EMULATOR)
  return std::string("'") + ZEV_EMULATOR + "' '" + ZEV_BINARY + "'";
#else
  return std::string("'") + ZEV_BINARY + "'";
#endif
}

namespace {

int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

[[noreturn]] void ExecChild(const std::vector<std::string>& args, const std::string& cwd,
                            const std::vector<std::string>& env, long address_space_kib = 0) {
  if (::chdir(cwd.c_str()) != 0) _exit(127);
  if (address_space_kib > 0) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(address_space_kib) * 1024;
    if (::setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
  }
  // The program starts with standard input, output and error only, as from
  // a shell: the first file it opens is descriptor 3.
  ::close_range(3, ~0U, 0);
  for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
  ExecZev(args);
}

}  // namespace

namespace {

RunResult RunZevWith(const std::vector<std::string>& args, const std::string& cwd,
                     std::string_view input, const std::vector<std::string>& env,
                     long address_space_kib) {
  int in_pipe[2], out_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_pipe[0], STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::close(in_pipe[0]);
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    ExecChild(args, cwd, env, address_space_kib);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  // Feed the input from a separate child so that a program that does not
  // read it all never blocks the test.
  pid_t feeder = ::fork();
  if (feeder == 0) {
    ::close(out_pipe[0]);
    ::signal(SIGPIPE, SIG_DFL);
    size_t done = 0;
    while (done < input.size()) {
      ssize_t put = ::write(in_pipe[1], input.data() + done, input.size() - done);
      if (put <= 0) break;
      done += static_cast<size_t>(put);
    }
    _exit(0);
  }
  ::close(in_pipe[1]);
  RunResult result;
  char buf[65536];
  for (;;) {
    ssize_t got = ::read(out_pipe[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buf, static_cast<size_t>(got));
  }
  ::close(out_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  int ignored;
  ::waitpid(feeder, &ignored, 0);
  result.exit_code = ExitCodeOf(status);
  return result;
}

}  // namespace

RunResult RunZev(const std::vector<std::string>& args, const std::string& cwd,
                 std::string_view input, const std::vector<std::string>& env) {
  return RunZevWith(args, cwd, input, env, 0);
}

RunResult RunZevWithMemoryLimit(const std::vector<std::string>& args, const std::string& cwd,
                                std::string_view input, long address_space_kib) {
  return RunZevWith(args, cwd, input, {}, address_space_kib);
}

BoundedRunResult RunZevBounded(const std::vector<std::string>& args, const std::string& cwd,
                               std::string_view input, int seconds) {
  int in_pipe[2], out_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
  // The input is a short keyboard reply: it fits into the pipe at once.
  if (::write(in_pipe[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    throw std::runtime_error("input too long for the pipe");
  }
  ::close(in_pipe[1]);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_pipe[0], STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::close(in_pipe[0]);
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    ExecChild(args, cwd, {});
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  BoundedRunResult result;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buf[4096];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    pollfd p{out_pipe[0], POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t got = ::read(out_pipe[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buf, static_cast<size_t>(got));
  }
  ::close(out_pipe[0]);
  // Standard output closed: the program is ending; it gets the rest of the
  // deadline to do so.
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      break;
    }
    ::usleep(10 * 1000);
  }
  result.exit_code = ExitCodeOf(status);
  result.peak_rss_kib = usage.ru_maxrss;
  return result;
}

std::string Screen::Text(int row, int column, int length) const {
  std::string s;
  const int last = static_cast<int>(cells[row - 1].size());
  for (int c = column; c < column + length && c <= last; ++c) s += At(c, row).text;
  return s;
}

namespace {

// ANSI colour index (0-15) to PC colour number.
int PcOfAnsi(int index) {
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return index < 8 ? kPc[index] : 8 + kPc[index - 8];
}

int ColourOf(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return PcOfAnsi(colour.indexed.idx & 15);
  return -2;  // an RGB colour: the program never sets one
}

void AppendUtf8(std::string& s, uint32_t cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Reads what the program writes until it has been quiet for `quiet_ms` or
// the terminal closed. Returns false at the end of the output.
bool Drain(int fd, std::string& raw, int quiet_ms) {
  char buf[65536];
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    int ready = ::poll(&p, 1, quiet_ms);
    if (ready == 0) return true;
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    raw.append(buf, static_cast<size_t>(got));
  }
}

// The cells, colours and cursor of `vt` into `screen`.
void ReadScreen(VTerm* vt, int rows, int columns, Screen& screen) {
  VTermScreen* vscreen = vterm_obtain_screen(vt);
  screen.cells.assign(rows, std::vector<Cell>(columns));
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < columns; ++col) {
      VTermScreenCell cell;
      vterm_screen_get_cell(vscreen, VTermPos{row, col}, &cell);
      Cell& out = screen.cells[row][col];
      out.text.clear();
      // libvterm marks the right half of a wide character with -1.
      const bool right_half = cell.chars[0] == static_cast<uint32_t>(-1);
      for (int i = 0; !right_half && i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
        AppendUtf8(out.text, cell.chars[i]);
      if (out.text.empty() && !right_half) out.text = " ";
      out.fg = ColourOf(cell.fg, true);
      out.bg = ColourOf(cell.bg, false);
    }
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
  screen.cursor_column = cursor.col + 1;
  screen.cursor_row = cursor.row + 1;
}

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

// The test's job-control shell, in the session leader on the terminal: runs
// zev in a process group of its own in the foreground; when zev stops it
// says 'S' on `status_fd`, takes the terminal back and waits for a command
// on `command_fd` (a length and the text to show), then shows the text,
// continues zev in the foreground and says 'C'; at zev's end it says 'E' and
// the wait status.
[[noreturn]] void RunJobShell(const std::vector<std::string>& args, const std::string& cwd,
                              const TerminalOptions& options, int command_fd, int status_fd) {
  for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT}) ::signal(sig, SIG_IGN);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::tcsetpgrp(STDIN_FILENO, ::getpid());
    for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP, SIGINT, SIGQUIT}) ::signal(sig, SIG_DFL);
    ::close(command_fd);
    ::close(status_fd);
    struct rlimit core = {};
    ::getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = core.rlim_max;
    ::setrlimit(RLIMIT_CORE, &core);
    if (!options.stdin_file.empty()) {
      int fd = ::open(options.stdin_file.c_str(), O_RDONLY);
      if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0) _exit(127);
      ::close(fd);
    }
    if (!options.stdout_path.empty()) {
      int fd = ::open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) _exit(127);
      ::close(fd);
    }
    std::vector<std::string> env = {"TERM=xterm"};
    env.insert(env.end(), options.env.begin(), options.env.end());
    ExecChild(args, cwd, env);
  }
  ::setpgid(pid, pid);
  ::tcsetpgrp(STDIN_FILENO, pid);
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      _exit(1);
    }
    if (WIFSTOPPED(status)) {
      ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
      WriteAllTo(status_fd, "S");
      uint32_t length = 0;
      if (!ReadAllFrom(command_fd, &length, sizeof length)) _exit(1);
      // The top bit asks for `bg`: the shell keeps the terminal.
      const bool background = (length & 0x80000000u) != 0;
      length &= 0x7FFFFFFFu;
      std::string text(length, '\0');
      if (!ReadAllFrom(command_fd, text.data(), length)) _exit(1);
      WriteAllTo(STDOUT_FILENO, text);
      if (!background) ::tcsetpgrp(STDIN_FILENO, pid);
      ::kill(-pid, SIGCONT);
      WriteAllTo(status_fd, "C");
      continue;
    }
    WriteAllTo(status_fd, "E");
    WriteAllTo(status_fd, std::string_view(reinterpret_cast<const char*>(&status), sizeof status));
    _exit(0);
  }
}

}  // namespace

TerminalSession::TerminalSession(const std::vector<std::string>& args, const std::string& cwd,
                                 const TerminalOptions& options)
    : columns_(options.columns), rows_(options.rows) {
  struct winsize size = {};
  size.ws_row =
      static_cast<unsigned short>(options.reported_rows >= 0 ? options.reported_rows : rows_);
  size.ws_col = static_cast<unsigned short>(options.reported_columns >= 0 ? options.reported_columns
                                                                          : columns_);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty");
  int command[2], status[2];
  if (::pipe(command) != 0 || ::pipe(status) != 0) throw std::runtime_error("pipe failed");
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_screen_reset(vterm_obtain_screen(vt_), 1);
  if (!options.before.empty()) {
    std::string feed = options.before + "\r\n";
    vterm_input_write(vt_, feed.data(), feed.size());
  }
  shell_ = ::fork();
  if (shell_ < 0) throw std::runtime_error("fork failed");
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
  Drain(300);
}

TerminalSession::~TerminalSession() {
  if (!finished_) {
    ::kill(shell_, SIGKILL);
    Finish();
  }
  ::close(master_);
  ::close(slave_);
  ::close(command_fd_);
  ::close(status_fd_);
  vterm_free(vt_);
}

void TerminalSession::Feed(const char* bytes, size_t count) {
  raw_.append(bytes, count);
  // libvterm takes a character cut in two by reads as two bad ones: an
  // unfinished UTF-8 sequence at the end waits for the rest.
  unfed_.append(bytes, count);
  size_t end = unfed_.size();
  size_t start = end;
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

void TerminalSession::Drain(int quiet_ms) {
  char buf[65536];
  for (;;) {
    struct pollfd p = {master_, POLLIN, 0};
    int ready = ::poll(&p, 1, quiet_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    ssize_t got = ::read(master_, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    Feed(buf, static_cast<size_t>(got));
  }
}

void TerminalSession::Type(std::string_view keys) {
  if (!WriteAllTo(master_, keys)) throw std::runtime_error("write to pty");
  Drain(300);
}

void TerminalSession::TypeBursts(const std::vector<std::string>& bursts, int gap_ms) {
  for (size_t i = 0; i < bursts.size(); ++i) {
    if (i > 0) Drain(gap_ms);
    if (!WriteAllTo(master_, bursts[i])) throw std::runtime_error("write to pty");
  }
  Drain(300);
}

void TerminalSession::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
  struct winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends SIGWINCH to the terminal's foreground process group.
  ::ioctl(master_, TIOCSWINSZ, &size);
  Drain(300);
}

void TerminalSession::Signal(int sig) {
  // The program runs in the terminal's foreground group, alone.
  pid_t group = ::tcgetpgrp(master_);
  if (group > 0) ::kill(-group, sig);
  Drain(300);
}

bool TerminalSession::WaitStopped() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    Drain(50);
    struct pollfd p = {status_fd_, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) {
      char c = 0;
      if (::read(status_fd_, &c, 1) == 1 && c == 'S') {
        Drain(100);
        return true;
      }
      return false;
    }
  }
  return false;
}

void TerminalSession::Continue(std::string_view shell_text) { SendContinue(shell_text, true); }

void TerminalSession::ContinueInBackground(std::string_view shell_text) {
  SendContinue(shell_text, false);
}

void TerminalSession::SendContinue(std::string_view shell_text, bool foreground) {
  uint32_t length = static_cast<uint32_t>(shell_text.size());
  if (!foreground) length |= 0x80000000u;
  WriteAllTo(command_fd_, std::string_view(reinterpret_cast<const char*>(&length), sizeof length));
  WriteAllTo(command_fd_, shell_text);
  // The shell says when it has continued the program; then its output
  // settles.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    Drain(20);
    struct pollfd p = {status_fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) > 0) {
      char c = 0;
      if (::read(status_fd_, &c, 1) == 1 && c == 'C') break;
    }
  }
  Drain(500);
}

struct termios TerminalSession::Mode() const {
  struct termios t = {};
  ::tcgetattr(slave_, &t);
  return t;
}

std::string TerminalSession::Pending() const {
  std::string keys;
  char buf[4096];
  for (;;) {
    struct pollfd p = {slave_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) break;
    ssize_t got = ::read(slave_, buf, sizeof buf);
    if (got <= 0) break;
    keys.append(buf, static_cast<size_t>(got));
  }
  return keys;
}

Screen TerminalSession::Snapshot() const {
  Screen screen;
  screen.exit_code = exit_code_;
  screen.raw = raw_;
  ReadScreen(vt_, rows_, columns_, screen);
  return screen;
}

Screen TerminalSession::Finish() {
  if (!finished_) {
    finished_ = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool ended = false;
    while (!ended) {
      Drain(50);
      struct pollfd p = {status_fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char c = 0;
        if (::read(status_fd_, &c, 1) != 1) break;
        if (c != 'E') continue;
        int status = 0;
        if (ReadAllFrom(status_fd_, &status, sizeof status)) {
          if (WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
          if (WIFSIGNALED(status)) exit_code_ = 128 + WTERMSIG(status);
          core_dumped_ = WIFSIGNALED(status) && WCOREDUMP(status);
        }
        ended = true;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(shell_, SIGKILL);
        pid_t group = ::tcgetpgrp(master_);
        if (group > 0) ::kill(-group, SIGKILL);
        break;
      }
    }
    int ignored = 0;
    ::waitpid(shell_, &ignored, 0);
    Drain(50);
  }
  return Snapshot();
}

Screen RunInTerminal(const std::vector<std::string>& args, const std::string& cwd,
                     const std::vector<std::string>& keys, std::string_view prompt) {
  struct winsize size = {};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) ExecChild(args, cwd, {"TERM=xterm"});

  Screen screen;
  Drain(master, screen.raw, 300);
  for (const std::string& k : keys) {
    size_t done = 0;
    while (done < k.size()) {
      ssize_t put = ::write(master, k.data() + done, k.size() - done);
      if (put <= 0) break;
      done += static_cast<size_t>(put);
    }
    if (!Drain(master, screen.raw, 300)) break;
  }
  // Whatever is left, until the program ends (bounded).
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  for (;;) {
    bool open = Drain(master, screen.raw, 100);
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      Drain(master, screen.raw, 50);
      break;
    }
    if (!open && done == 0) {
      ::waitpid(pid, &status, 0);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
  }
  ::close(master);
  screen.exit_code = ExitCodeOf(status);

  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 1);
  vterm_screen_reset(vterm_obtain_screen(vt), 1);
  std::string feed(prompt);
  if (!prompt.empty()) feed += "\r\n";
  vterm_input_write(vt, feed.data(), feed.size());
  vterm_input_write(vt, screen.raw.data(), screen.raw.size());
  ReadScreen(vt, 25, 80, screen);
  vterm_free(vt);
  return screen;
}

}  // namespace zev::test
