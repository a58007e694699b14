// The process as the system hands it over: closed standard descriptors, a
// file size limit, a huge reply on standard input; and the runtime error's
// reason in words.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace zev::test {
namespace {

struct ProcessResult {
  int exit_code = -1;
  std::string output;  // standard output, when it was captured
  long peak_rss_kib = 0;
};

// Runs zev with `args` in `cwd`. In the child, standard output goes to a pipe
// and standard input comes from a feeder process that runs `feed` on the
// pipe's end (made there, so that the program's memory figure holds only
// its own); then `setup` runs (closing descriptors, setting limits), then
// zev starts.
ProcessResult RunZevWith(
    const std::vector<std::string>& args, const std::string& cwd,
    const std::function<void()>& setup, const std::function<void(int)>& feed = [](int) {}) {
  int out[2], in[2];
  if (::pipe(out) != 0 || ::pipe(in) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    setup();
    if (::chdir(cwd.c_str()) != 0) _exit(127);
    ExecZev(args);
  }
  ::close(in[0]);
  ::close(out[1]);
  pid_t feeder = ::fork();
  if (feeder == 0) {
    ::close(out[0]);
    feed(in[1]);
    _exit(0);
  }
  ::close(in[1]);
  ProcessResult result;
  char buf[65536];
  for (;;) {
    ssize_t got = ::read(out[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    result.output.append(buf, static_cast<size_t>(got));
  }
  ::close(out[0]);
  int status = 0;
  struct rusage usage = {};
  ::wait4(pid, &status, 0, &usage);
  int ignored = 0;
  ::waitpid(feeder, &ignored, 0);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.exit_code = 128 + WTERMSIG(status);
  result.peak_rss_kib = usage.ru_maxrss;
  return result;
}

// Whatever standard descriptors are closed at the start, the files never
// take one: the output holds the filtered lines and nothing the console
// wrote, and the input is untouched.
TEST(StandardDescriptors, ClosedOnesNeverCarryTheConsoleIntoAFile) {
  const std::vector<std::vector<int>> closed = {{0}, {1}, {2}, {0, 1}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& fds : closed) {
    std::string name;
    for (int fd : fds) name += std::to_string(fd) + " ";
    SCOPED_TRACE("closed: " + name);
    TempDir dir;
    dir.Write("in.txt", "a\r\nb\r\n");
    ProcessResult r = RunZevWith({"U", "in.txt", "out.txt"}, dir.path(), [&] {
      for (int fd : fds) ::close(fd);
    });
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(dir.Read("out.txt"), "A\r\nB\r\n");
    EXPECT_EQ(dir.Read("in.txt"), "a\r\nb\r\n");
  }
}

// A file size limit does not kill the run: the write that passes it fails,
// and the run stops with the full-disk error and its reason.
TEST(FileSizeLimit, TheWriteFailsWithError101) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "a line of the input\r\n";
  dir.Write("big.txt", text);
  ProcessResult r = RunZevWith({"U", "big.txt", "out.txt"}, dir.path(), [] {
    struct rlimit limit = {100 * 1024, 100 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.exit_code, 101);
  EXPECT_EQ(r.output, "Working...\nRuntime error 101 at writing out.txt: File too large.\n");
}

// The reason is the system's, in the C locale's words whatever the user's.
TEST(RuntimeError, ReasonInWords) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string output;
    int exit_code;
  };
  TempDir dir;
  dir.Write("in.txt", "a\r\n");
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
  const std::vector<Case> cases = {
      {"missing directory",
       {"U", "in.txt", "no/such/dir/out.txt"},
       {},
       "Runtime error 002 at creating no/such/dir/out.txt: No such file or directory.\n",
       2},
      {"a directory",
       {"U", "in.txt", "sub"},
       {},
       "Runtime error 021 at creating sub: Is a directory.\n",
       21},
      {"full disk",
       {"U", "in.txt", "/dev/full"},
       {},
       "Working...\nRuntime error 101 at writing /dev/full: No space left on device.\n",
       101},
      {"refused open",
       {"U", "in.txt", "out.txt"},
       {"ZEV_FAULT=open:2:13"},
       "Runtime error 013 at creating out.txt: Permission denied.\n",
       13},
      {"user locale",
       {"U", "in.txt", "sub"},
       {"LC_ALL=de_DE.UTF-8", "LANG=fr_FR.UTF-8"},
       "Runtime error 021 at creating sub: Is a directory.\n",
       21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = RunZev(c.args, dir.path(), {}, c.env);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.exit_code, c.exit_code);
  }
}

// A reply piped into A's prompt is read in blocks and kept only as far as
// the prompt can use it: a 50 MiB line streams by in flat memory and is
// refused as no number; the next line answers.
TEST(PipedReply, AHugeLineStreamsByInFlatMemory) {
  TempDir dir;
  dir.Write("in.txt", "ab\r\n");
  auto reply = [](int megabytes) {
    return [megabytes](int fd) {
      const std::string block(1 << 20, '7');
      for (int i = 0; i < megabytes; ++i) {
        if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) return;
      }
      if (::write(fd, "x\n3\n", 4) != 4) return;
    };
  };
  ProcessResult small = RunZevWith(
      {"A", "in.txt", "out.txt"}, dir.path(), [] {}, reply(0));
  ProcessResult r = RunZevWith(
      {"A", "in.txt", "out.txt"}, dir.path(), [] {}, reply(50));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), " ab\r\n");
  // The same memory as for a one-character reply, give or take a little.
  EXPECT_LT(r.peak_rss_kib, small.peak_rss_kib + 4 * 1024) << small.peak_rss_kib;
  // The echo of the refused reply is the part that was kept.
  EXPECT_LT(r.output.size(), 4096u);
}

}  // namespace
}  // namespace zev::test
