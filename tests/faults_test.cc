// Failures from outside: injected failures of every open, read, write, seek
// and close (test builds compile a seam into the platform layer), a full
// disk, unusual file names, signals and a screen that goes away.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_util.h"

namespace zev::test {
namespace {

// Every option with what it needs to run: the reply to its prompt, if any.
struct OptionRun {
  const char* letter;
  const char* keyboard;
};
const std::vector<OptionRun> kOptions = {
    {"Z", ""},
};

const std::string kInput =
    "The quick brown fox\r\n\r\n  jumps over\tthe lazy dog.\r\nAnd again, and again!\r\n";

bool SaysDone(const std::string& screen) {
  return screen.find("done") != std::string::npos || screen.find("Done") != std::string::npos;
}

TEST(InjectedFailures, EveryFailingCallStopsTheRunWithItsNumber) {
  TempDir dir;
  dir.Write("in.txt", kInput);
  for (const OptionRun& option : kOptions) {
    RunResult clean = RunZev({option.letter, "in.txt", "clean.txt"}, dir.path(), option.keyboard);
    ASSERT_EQ(clean.exit_code, 0) << option.letter << clean.output;
    const std::string expected = dir.Read("clean.txt");
    for (const char* call : {"open", "read", "write", "seek", "close"}) {
      bool failed_once = false;
      for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(std::string(option.letter) + " " + call + " #" + std::to_string(n));
        std::string fault = std::string("ZEV_FAULT=") + call + ":" + std::to_string(n) + ":5";
        RunResult r = RunZev({option.letter, "in.txt", "out.txt"}, dir.path(), option.keyboard, {fault});
        if (r.exit_code == 0) {
          // The n-th call of this kind never came: the run is the clean one.
          EXPECT_EQ(dir.Read("out.txt"), expected);
          continue;
        }
        failed_once = true;
        EXPECT_FALSE(SaysDone(r.output)) << r.output;
        if (std::string(option.letter) == "I" &&
            r.output.find("ZEV error during INVERT function. Error Code: 5") != std::string::npos) {
          EXPECT_EQ(r.exit_code, 1);
        } else {
          EXPECT_EQ(r.exit_code, 5);
          EXPECT_NE(r.output.find("Runtime error 005 at "), std::string::npos) << r.output;
        }
      }
      // Every option opens, reads, writes and closes.
      if (std::string(call) != "seek") {
        EXPECT_TRUE(failed_once) << option.letter << " never made a " << call << " call";
      }
    }
  }
}

TEST(FullDisk, EveryOptionStopsWithError101) {
  TempDir dir;
  dir.Write("in.txt", kInput);
  for (const OptionRun& option : kOptions) {
    SCOPED_TRACE(option.letter);
    RunResult r = RunZev({option.letter, "in.txt", "/dev/full"}, dir.path(), option.keyboard);
    EXPECT_EQ(r.exit_code, 101);
    EXPECT_NE(r.output.find("Runtime error 101 at "), std::string::npos) << r.output;
    EXPECT_FALSE(SaysDone(r.output)) << r.output;
  }
}

TEST(Names, OpenedExactlyAsGiven) {
  TempDir dir;
  const std::vector<std::string> names = {
      "with space.txt", "-leading-dash.txt", "$(touch pwned).txt", "`touch pwned2`;x.txt",
      "*.txt", "\xc3\xbcnicode.txt", "\x81\x82\xe9 cp437.txt", "semi;colon&amp|pipe.txt",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    dir.Write(name, "a\r\n\r\nb\r\n");
    std::string out = "out " + name;
    RunResult r = RunZev({"Z", name, out}, dir.path());
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(dir.Read(out), "a\r\nb\r\n");
  }
  EXPECT_FALSE(dir.Exists("pwned"));
  EXPECT_FALSE(dir.Exists("pwned2"));
}

TEST(Names, LongerThanThePlatformAllows) {
  TempDir dir;
  dir.Write("in.txt", "a\r\n");
  const std::string too_long(300, 'n');
  RunResult in = RunZev({"Z", too_long, "out.txt"}, dir.path());
  EXPECT_EQ(in.exit_code, 1);
  EXPECT_EQ(in.output, " ZEV Error. Input file [" + too_long + "] was not found.\n");
  RunResult out = RunZev({"Z", "in.txt", too_long}, dir.path());
  EXPECT_EQ(out.exit_code, 36);  // ENAMETOOLONG
  EXPECT_NE(out.output.find("Runtime error 036 at creating"), std::string::npos) << out.output;
}

// Starts zev with standard output on a pipe whose reading end is already
// closed, as in `zev U big.txt out.txt | head -c 0`.
int RunWithClosedScreen(const std::vector<std::string>& args, const std::string& cwd) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    if (::chdir(cwd.c_str()) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(ZEV_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(ZEV_BINARY, argv.data());
    _exit(127);
  }
  ::close(fds[0]);
  ::close(fds[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Screen, ClosedStandardOutputDoesNotStopTheFileWork) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "line " + std::to_string(i) + "\r\n\r\n";
  dir.Write("big.txt", text);
  EXPECT_EQ(RunWithClosedScreen({"Z", "big.txt", "out.txt"}, dir.path()), 0);
  std::string expected;
  for (int i = 0; i < 100000; ++i) expected += "line " + std::to_string(i) + "\r\n";
  EXPECT_EQ(dir.Read("out.txt"), expected);
}

TEST(Signals, TerminationDuringALongRunEndsWithTheConventionalStatus) {
  TempDir dir;
  // A sparse file of 8 GiB: long to read, cheap to make.
  std::string big = dir.File("big.txt");
  int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{8} << 30), 0);
  ::close(fd);
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    pid_t pid = ::fork();
    if (pid == 0) {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      if (::chdir(dir.path().c_str()) != 0) _exit(127);
      ::execl(ZEV_BINARY, ZEV_BINARY, "Z", "big.txt", "out.txt", static_cast<char*>(nullptr));
      _exit(127);
    }
    ::usleep(300 * 1000);
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
  }
}

}  // namespace
}  // namespace zev::test
