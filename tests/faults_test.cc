// Failures from outside: injected failures of every open, read, write, seek
// and close (test builds compile a seam into the platform layer), a full
// disk, unusual file names, signals and a screen that goes away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/test_util.h"
#include "text/text_reader.h"
#include "text/text_writer.h"

namespace zev::test {
namespace {

const std::string kInput =
    "The quick brown fox\r\n\r\n  jumps over\tthe lazy dog.\r\nAnd again, and again!\r\n";

bool SaysDone(const std::string& screen) {
  return screen.find("done") != std::string::npos || screen.find("Done") != std::string::npos;
}

// Runs every option on `input` with the n-th call of each kind failing
// (n = 1 .. calls) with `error`. A run either fails with the error stop (or
// I's own report) and that number, never saying "done", or the call never
// came and the run is the clean one.
void CheckInjectedFailures(const std::string& input, int calls, int error, bool every_call_made) {
  TempDir dir;
  dir.Write("in.txt", input);
  char number[4];
  std::snprintf(number, sizeof number, "%03d", error);
  for (const OptionRun& option : kEveryOption) {
    RunResult clean = RunZev({option.letter, "in.txt", "out.txt"}, dir.path(), option.keyboard);
    const std::string expected = dir.Read("out.txt");
    for (const char* call : {"open", "read", "write", "seek", "close"}) {
      bool failed_once = false;
      for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE(std::string(option.letter) + " " + call + " #" + std::to_string(n));
        std::string fault = std::string("ZEV_FAULT=") + call + ":" + std::to_string(n) + ":" +
                            std::to_string(error);
        RunResult r =
            RunZev({option.letter, "in.txt", "out.txt"}, dir.path(), option.keyboard, {fault});
        if (r.exit_code == clean.exit_code && r.output == clean.output) {
          // The n-th call of this kind never came: the run is the clean one.
          EXPECT_EQ(dir.Read("out.txt"), expected);
          continue;
        }
        failed_once = true;
        EXPECT_FALSE(SaysDone(r.output)) << r.output;
        if (std::string(option.letter) == "I" &&
            r.output.find("ZEV error during INVERT function. Error Code: " +
                          std::to_string(error)) != std::string::npos) {
          EXPECT_EQ(r.exit_code, 1);
        } else {
          EXPECT_EQ(r.exit_code, error) << r.output;
          EXPECT_NE(r.output.find(std::string("Runtime error ") + number + " at "),
                    std::string::npos)
              << r.output;
        }
      }
      // Every option opens, reads, writes and closes.
      if (every_call_made && std::string(call) != "seek") {
        EXPECT_TRUE(failed_once) << option.letter << " never made a " << call << " call";
      }
    }
  }
}

TEST(InjectedFailures, EveryFailingCallStopsTheRunWithItsNumber) {
  CheckInjectedFailures(kInput, 4, 5, true);
}

// Large enough for several reads and writes, so that failures also strike
// in the middle of the file; few distinct lines and words for Q and W.
TEST(InjectedFailures, FailuresInTheMiddleOfALargerFile) {
  std::string input;
  for (int i = 0; i < 600; ++i) {
    input += "Line " + std::to_string(i % 50) + " of a somewhat longer text, ";
    input += std::string(200 + i % 40, 'x') + " and the end\r\n";
  }
  ASSERT_GT(input.size(), TextReader::kBufferSize);
  CheckInjectedFailures(input, 3, 4, false);  // EINTR, as a number of its own
}

// A full disk: the error stop with 101 after what the option shows before
// its output is written, never its "done".
TEST(FullDisk, EveryOptionStopsWithError101) {
  const std::string kStop = "\nRuntime error 101 at writing /dev/full: No space left on device.\n";
  const std::string kShort = "a b\r\nsome text\r\n";
  struct Case {
    const char* letter;
    std::string input;
    const char* keyboard;
    std::string shown;  // on the screen before the stop
  };
  const std::string kWorking = "Working...";
  const std::vector<Case> cases = {
      {"A", kShort, "40\n",
       kWorking + "\nChar position for right margin (all lines will be flush right): "},
      {"B", kShort, "", kWorking},
      {"C", kShort, "", kWorking},
      // C's stop at a long line still closes the output, and that fails.
      {"C", "short\r\n" + std::string(90, 'y') + "\r\n", "",
       kWorking + "Error. Input file has lines longer than 80 characters.\n"
                  "You may not use the C option on this file."},
      {"D", kShort, "", kWorking},
      {"E", kShort, "40\n", "Enter desired length for lines in output file (1-254): "},
      {"F", kShort, "", kWorking},
      {"G", kShort, "", kWorking},
      {"H", kShort, "", kWorking},
      {"I", kShort, "", kWorking},
      {"J", kShort, "", kWorking},
      {"L", kShort, "", kWorking},
      {"N", kShort, "", kWorking},
      {"P", kShort, "", kWorking},
      {"Q", kShort, "", kWorking + " Reading...sorting...writing..."},
      {"R", kShort, "", kWorking},
      {"S", kShort, "", kWorking},
      {"T", kShort, "", kWorking},
      {"U", kShort, "", kWorking},
      {"W", kShort, "", kWorking + " Reading...2 Unique Words found. Sorting...Writing..."},
      {"Z", kShort, "", kWorking},
      // Blocks of regular lines and long lines take other write paths.
      {"U", std::string(300 * 1024, 'u') + "\r\n" + kInput, "", kWorking},
      {"Z", kInput + kInput + kInput, "", kWorking},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    dir.Write("in.txt", c.input);
    RunResult r = RunZev({c.letter, "in.txt", "/dev/full"}, dir.path(), c.keyboard);
    EXPECT_EQ(r.exit_code, 101);
    EXPECT_EQ(r.output, c.shown + kStop);
  }
}

// Every option under address-space limits from the loader's least up to the
// one at which the run goes through: each run either is the clean one or
// ends with the error stop 203 (I's own report of 203 for its buffer), never
// with an abort, and never says done. The sanitizers need far more address
// space than any such limit, and so does an emulator (the limit is its
// own), so only the plain native build runs this.
TEST(OutOfMemory, EveryOptionStopsWithError203) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address space limits do not apply under AddressSanitizer";
#elif defined(ZEV_EMULATOR)
  GTEST_SKIP() << "an address space limit applies to the emulator, not to the program";
#else
  // Inputs large enough that every option takes its full-sized buffers: a
  // small file's run needs so little more than the help screen that no
  // limit may lie between them. Q sorts no more than 625 lines and C takes
  // none longer than 80 characters: those two read the shorter one, whose
  // output is still longer than the writer's first buffer; the others read
  // one longer than a read.
  std::string input;
  for (int i = 0; i < 600; ++i) {
    input += "word" + std::to_string(i) + " Other" + std::to_string(i) +
             "  and\ttext, and more Text to fill the line\r\n";
  }
  TempDir dir;
  dir.Write("short.txt", input);
  dir.Write("long.txt", input + input + input + input);
  constexpr long kStepKib = 64;
  // Where the program starts at all: the least limit at which the help
  // screen comes up. Below it the loader fails in its own ways, with 127 or,
  // at the very least limits, a crash of its own before the program runs.
  long start = 1024;
  while (RunZevWithMemoryLimit({"/H"}, dir.path(), "", start).exit_code != 0) {
    ASSERT_LT(start, 64 * 1024) << "the help screen never came up";
    start += kStepKib;
  }
  for (const OptionRun& option : kEveryOption) {
    const std::string letter = option.letter;
    const char* in = letter == "C" || letter == "Q" ? "short.txt" : "long.txt";
    RunResult clean = RunZev({option.letter, in, "out.txt"}, dir.path(), option.keyboard);
    ASSERT_EQ(clean.exit_code, 0);
    const std::string expected = dir.Read("out.txt");
    int stops = 0;
    long limit = start;
    for (;; limit += kStepKib) {
      ASSERT_LT(limit, 64 * 1024) << option.letter << " never went through";
      SCOPED_TRACE(std::string(option.letter) + " at " + std::to_string(limit) + " KiB");
      RunResult r =
          RunZevWithMemoryLimit({option.letter, in, "out.txt"}, dir.path(), option.keyboard, limit);
      if (r.exit_code == 127 && r.output.empty()) continue;  // the loader could not start it
      if (r.exit_code == 0) {
        EXPECT_EQ(r.output, clean.output);
        EXPECT_EQ(dir.Read("out.txt"), expected);
        break;
      }
      ++stops;
      EXPECT_FALSE(SaysDone(r.output)) << r.output;
      if (std::string(option.letter) == "I" &&
          r.output.find("ZEV error during INVERT function. Error Code: 203") != std::string::npos) {
        EXPECT_EQ(r.exit_code, 1);
      } else {
        EXPECT_EQ(r.exit_code, 203) << r.output;
        EXPECT_NE(r.output.find("Runtime error 203 at "), std::string::npos) << r.output;
      }
    }
    // Between the loader's least and the run's need lie limits at which
    // the program itself ran out.
    EXPECT_GT(stops, 0) << option.letter;
  }
#endif
}

TEST(Output, ADirectoryOrAMissingDirectoryStopsEveryOption) {
  TempDir dir;
  dir.Write("in.txt", kInput);
  ASSERT_EQ(::mkdir(dir.File("sub").c_str(), 0755), 0);
  struct Case {
    const char* output;
    const char* report;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {"sub", "Runtime error 021 at creating sub: Is a directory.", 21},  // EISDIR
      {"missing/out.txt",
       "Runtime error 002 at creating missing/out.txt: No such file or directory.", 2},  // ENOENT
  };
  for (const OptionRun& option : kEveryOption) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(option.letter) + " " + c.output);
      RunResult r = RunZev({option.letter, "in.txt", c.output}, dir.path(), option.keyboard);
      EXPECT_EQ(r.exit_code, c.exit_code);
      EXPECT_EQ(r.output, std::string(c.report) + "\n");
    }
  }
  EXPECT_FALSE(dir.Exists("missing"));
}

// The encoding is decided on a window read ahead from the first byte of
// 128 or more: a read of it that fails (a disk, a network or FUSE file
// system giving EIO) is reported as any failed read, by every option.
TEST(InjectedFailures, AFailedReadOfTheWindowIsReported) {
  std::string input = "plain first line\r\ncaf\xC3\xA9\r\n";
  while (input.size() < (2 << 20))
    input +=
        "\xC3\x84rger \xC3\xBC"
        "ber alles\r\n";
  TempDir dir;
  dir.Write("in.txt", input);
  for (const OptionRun& option : kEveryOption) {
    SCOPED_TRACE(option.letter);
    // The first read holds the first byte of 128 or more; the second reads
    // the rest of the window.
    RunResult r = RunZev({option.letter, "in.txt", "out.txt"}, dir.path(), option.keyboard,
                         {"ZEV_FAULT=read:2:5"});
    EXPECT_EQ(r.exit_code, 5) << r.output;
    EXPECT_NE(r.output.find("Runtime error 005 at reading in.txt: Input/output error."),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(SaysDone(r.output)) << r.output;
  }
}

// A FIFO as input never hangs the run, and every option reads it as it
// reads a file: those that read their input again from the start (A, E,
// P, B, D, W, Q and G) or backwards (I) read a copy of it, whether the
// writer is gone by then or still there.
TEST(Input, AFifoNeverHangsTheRun) {
  TempDir dir;
  const std::string text = "first\r\n\r\n  second line\r\nthird\r\n";
  TempDir plain;  // the same text in a plain file of the same name
  plain.Write("fifo", text);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  for (const OptionRun& option : kEveryOption) {
    for (bool writer_stays : {false, true}) {
      SCOPED_TRACE(std::string(option.letter) + (writer_stays ? " writer stays" : " writer gone"));
      RunResult clean = RunZev({option.letter, "fifo", "out.txt"}, plain.path(), option.keyboard);
      ASSERT_EQ(clean.exit_code, 0);
      const std::string expected = plain.Read("out.txt");
      pid_t writer = ::fork();
      if (writer == 0) {
        int fd = ::open(dir.File("fifo").c_str(), O_WRONLY);
        if (fd < 0) _exit(1);
        if (::write(fd, text.data(), text.size()) < 0) _exit(1);
        if (writer_stays) ::usleep(500 * 1000);
        _exit(0);
      }
      BoundedRunResult r =
          RunZevBounded({option.letter, "fifo", "out.txt"}, dir.path(), option.keyboard, 20);
      ::kill(writer, SIGKILL);
      ::waitpid(writer, nullptr, 0);
      ASSERT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_code, 0);
      EXPECT_EQ(r.output, clean.output);
      EXPECT_EQ(dir.Read("out.txt"), expected);
    }
  }
}

TEST(Names, OpenedExactlyAsGiven) {
  TempDir dir;
  const std::vector<std::string> names = {
      "with space.txt", "-leading-dash.txt",  "$(touch pwned).txt",     "`touch pwned2`;x.txt",
      "*.txt",          "\xc3\xbcnicode.txt", "\x81\x82\xe9 cp437.txt", "semi;colon&amp|pipe.txt",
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
    ExecZev(args);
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
      ExecZev({"Z", "big.txt", "out.txt"});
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
