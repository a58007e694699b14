/*
 * Gives tests temporary directories, byte comparisons and ways to run the zev binary as a child
 * process. Each runner forks, joins the child's standard input and output to pipes, and lets
 * ExecChild prepare directory, limits, descriptors and environment before ExecZev replaces the
 * process image. The parent reads until end of output, then reaps the child and turns its wait
 * status into one exit code. Standard error is not captured. Setup failures in the parent throw,
 * while those in the child end it with code 127.
 */
#include "tests/test_util.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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
  // mkdtemp replaces the X's in place, so it needs the string's own writable buffer, and `pattern`
  // holds the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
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

// Makes bytes printable for a failure message: a newline becomes \x0a. The backslash is escaped
// too (\x5c), so an escape in the output can't be confused with literal text.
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
  // Shows up to 16 bytes of context before the difference: at i = 20 the excerpts cover bytes 4 to
  // 51. When one input is a prefix of the other, i is the shorter length, so substr still starts
  // within both.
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

// Returns in no case: either execv replaces the process or the child exits with 127. With
// ZEV_EMULATOR defined, the emulator is the program run and the zev binary its first argument.
void ExecZev(const std::vector<std::string>& args) {
  std::vector<std::string> storage;
#if defined(ZEV_EMULATOR)
  storage.push_back(ZEV_EMULATOR);
#endif
  storage.push_back(ZEV_BINARY);
  storage.insert(storage.end(), args.begin(), args.end());
  // Pointers are taken only once `storage` is complete, since a later push_back could move the
  // strings they point to.
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  // _exit skips the exit handlers and stdio buffers inherited from the forked test process.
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

// Follows the shell's convention: a program killed by SIGKILL (9) gives 137, so a signal shows up
// as a code above 128.
int ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

[[noreturn]] void ExecChild(const std::vector<std::string>& args, const std::string& cwd,
                            const std::vector<std::string>& env, long address_space_kib = 0) {
  if (::chdir(cwd.c_str()) != 0) _exit(127);
  // The limit survives exec and so binds the program itself; 0 leaves the inherited limit. Soft
  // and hard values are equal, so an unprivileged program can't raise it again.
  if (address_space_kib > 0) {
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(address_space_kib) * 1024;
    if (::setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
  }
  // The program starts with standard input, output and error only, as from
  // a shell: the first file it opens is descriptor 3.
  ::close_range(3, ~0U, 0);
  // putenv keeps the pointer instead of copying, so `env` must stay alive until the exec, which it
  // does here.
  for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
  ExecZev(args);
}

}  // namespace

void ExecZevIn(const std::vector<std::string>& args, const std::string& cwd,
               const std::vector<std::string>& env) {
  ExecChild(args, cwd, env);
}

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
  // Forked after the parent closed its copies of the input's read end and the output's write end.
  // So the feeder gets SIGPIPE once the program stops reading for good, and doesn't hold the
  // output open.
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
  // Output is drained before waiting for the program; waiting first could deadlock once the output
  // filled the pipe.
  for (;;) {
    ssize_t got = ::read(out_pipe[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buf, static_cast<size_t>(got));
  }
  ::close(out_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The feeder is reaped only to leave no zombie; its status says nothing about the program, as
  // SIGPIPE may have ended it.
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

// One deadline covers both reading the output and waiting for the exit. On a timeout the program
// is killed, so `timed_out` is set and the exit code is normally 137; output read so far is kept.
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
    // A poll timeout goes back to the top, where the deadline check does the killing.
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
  // wait4 reports the usage of this one child, where getrusage would mix in other children already
  // reaped. On Linux ru_maxrss is in KiB.
  rusage usage{};
  // After a timeout above, the child may not be reaped yet; the deadline has passed, so this loop
  // kills again, harmlessly, and blocks until it is gone.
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

}  // namespace zev::test
