#include "tests/test_util.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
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

std::string FixturePath(std::string_view name) { return std::string(ZEV_FIXTURES) + "/" + std::string(name); }

namespace {

std::vector<char*> Argv(const std::vector<std::string>& args, std::vector<std::string>& storage) {
  storage.clear();
  storage.push_back(ZEV_BINARY);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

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
  std::vector<std::string> storage;
  std::vector<char*> argv = Argv(args, storage);
  ::execv(ZEV_BINARY, argv.data());
  _exit(127);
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

RunResult RunZev(const std::vector<std::string>& args, const std::string& cwd, std::string_view input,
                 const std::vector<std::string>& env) {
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
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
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
  for (int c = column; c < column + length && c <= 80; ++c) s += At(c, row).text;
  return s;
}

namespace {

// ANSI colour index (0-15) to PC colour number.
int PcOfAnsi(int index) {
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return index < 8 ? kPc[index] : 8 + kPc[index - 8];
}

int ColourOf(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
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

}  // namespace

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
  VTermScreen* vscreen = vterm_obtain_screen(vt);
  vterm_screen_reset(vscreen, 1);
  std::string feed(prompt);
  if (!prompt.empty()) feed += "\r\n";
  vterm_input_write(vt, feed.data(), feed.size());
  vterm_input_write(vt, screen.raw.data(), screen.raw.size());
  screen.cells.assign(25, std::vector<Cell>(80));
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      VTermScreenCell cell;
      vterm_screen_get_cell(vscreen, VTermPos{row, col}, &cell);
      Cell& out = screen.cells[row][col];
      out.text.clear();
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(out.text, cell.chars[i]);
      if (out.text.empty()) out.text = " ";
      out.fg = ColourOf(cell.fg, true);
      out.bg = ColourOf(cell.bg, false);
    }
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
  screen.cursor_column = cursor.col + 1;
  screen.cursor_row = cursor.row + 1;
  vterm_free(vt);
  return screen;
}

}  // namespace zev::test
