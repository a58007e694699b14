// End-to-end runs of the zev binary inside shell pipelines and redirections:
// standard output as the output file, pipes, FIFOs and standard input as the
// input, for every option, each compared byte for byte with the same run on
// named files. The shell runs in a session of its own, without a
// controlling terminal, as in a script run by cron or CI.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/test_util.h"

namespace zev::test {
namespace {

// What $Z names: the zev binary, or where the tests run it under an
// emulator, a script that runs it there (one per test process, in /tmp).
const std::string& ZevPath() {
#if defined(ZEV_EMULATOR)
  static const std::string path = [] {
    char name[] = "/tmp/zev-emulated-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp");
    const std::string script =
        std::string("#!/bin/sh\nexec '") + ZEV_EMULATOR + "' '" + ZEV_BINARY + "' \"$@\"\n";
    const bool written =
        ::write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
    if (::fchmod(fd, 0755) != 0 || ::close(fd) != 0 || !written)
      throw std::runtime_error("writing the emulator script");
    static const std::string kept = name;
    std::atexit([] { ::unlink(kept.c_str()); });
    return kept;
  }();
#else
  static const std::string path = ZEV_BINARY;
#endif
  return path;
}

// Runs `script` with /bin/sh in `cwd`, in a new session (no controlling
// terminal), standard input from /dev/null; $Z is the zev binary. Returns
// the shell's exit code.
int Shell(const std::string& script, const std::string& cwd,
          const std::vector<std::string>& env = {}) {
  const std::string& zev = ZevPath();
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    if (::chdir(cwd.c_str()) != 0) _exit(127);
    ::setenv("Z", zev.c_str(), 1);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int ReadExitCode(const TempDir& dir, std::string_view name) {
  return std::atoi(dir.Read(name).c_str());
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Upper(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

// What the console shows when A or E cannot ask for their number.
const std::string kNoNumber = "Error. No number can be asked: standard input is the input file.\n";

// One way of running zev in a pipeline. The script runs with $X the option
// letter; `key` holds the reply to A's or E's prompt; it leaves the output
// in `data`, the console's texts in `screen` and zev's exit code in `rc`.
struct Way {
  const char* name;
  const char* script;
  std::string held;         // what the output file held before the run
  const char* input_name;   // the names as the run got them
  const char* output_name;  //
  bool data_on_stdin;       // A and E cannot ask then
};

const std::vector<Way> kWays = {
    {"to /dev/stdout redirected to a file",
     "\"$Z\" $X in.txt /dev/stdout < key > data 2> screen; echo $? > rc", "", "in.txt",
     "/dev/stdout", false},
    {"to -", "\"$Z\" $X in.txt - < key > data 2> screen; echo $? > rc", "", "in.txt", "-", false},
    {"to - through | cat", "{ \"$Z\" $X in.txt - < key 2> screen; echo $? > rc; } | cat > data", "",
     "in.txt", "-", false},
    {"to /dev/stdout appended with >>",
     "printf 'held\\n' > data; \"$Z\" $X in.txt /dev/stdout < key >> data 2> screen; echo $? > rc",
     "held\n", "in.txt", "/dev/stdout", false},
    {"to the file that >> appends to",
     "printf 'held\\n' > data; \"$Z\" $X in.txt data < key >> data 2> screen; echo $? > rc",
     "held\n", "in.txt", "data", false},
    {"from cat | with /dev/stdin",
     "cat in.txt | { \"$Z\" $X /dev/stdin data > screen; echo $? > rc; }", "", "/dev/stdin", "data",
     true},
    {"from cat | with -", "cat in.txt | { \"$Z\" $X - data > screen; echo $? > rc; }", "", "-",
     "data", true},
    {"from a file on standard input with -", "\"$Z\" $X - data < in.txt > screen; echo $? > rc", "",
     "-", "data", true},
    {"from a FIFO",
     "mkfifo fifo; cat in.txt > fifo & \"$Z\" $X fifo data < key > screen; echo $? > rc; wait", "",
     "fifo", "data", false},
    {"cat | zev X - - | cat",
     "cat in.txt | { \"$Z\" $X - - 2> screen; echo $? > rc; } | cat > data", "", "-", "-", true},
};

void CheckEveryWay(const std::string& text) {
  for (const OptionRun& option : kEveryOption) {
    const std::string letter = option.letter;
    const bool asks = letter == "A" || letter == "E";
    TempDir ref;
    ref.Write("in.txt", text);
    ref.Write("key", option.keyboard);
    ASSERT_EQ(
        Shell("\"$Z\" " + letter + " in.txt ref.out < key > screen; echo $? > rc", ref.path()), 0);
    const int ref_rc = ReadExitCode(ref, "rc");
    const std::string ref_data = ref.Exists("ref.out") ? ref.Read("ref.out") : "";
    const std::string ref_screen = ref.Read("screen");
    for (const Way& way : kWays) {
      SCOPED_TRACE(letter + " " + way.name);
      TempDir dir;
      dir.Write("in.txt", text);
      dir.Write("key", option.keyboard);
      ASSERT_EQ(Shell(way.script, dir.path(), {"X=" + letter}), 0);
      const int rc = ReadExitCode(dir, "rc");
      const std::string data = dir.Exists("data") ? dir.Read("data") : "(no output file)";
      const std::string screen = dir.Read("screen");
      if (asks && way.data_on_stdin) {
        // Not one prompt, no byte of the data taken as an answer.
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(screen, kNoNumber);
        EXPECT_EQ(data, way.held);
        continue;
      }
      EXPECT_EQ(rc, ref_rc);
      // D and T name their input in the report (D upper-cased, T as given).
      const std::string input = Upper(way.input_name);
      const std::string expected =
          Replace(Replace(ref_data, "IN.TXT", input), "in.txt", way.input_name);
      EXPECT_TRUE(SameBytes(data, way.held + expected));
      EXPECT_EQ(screen,
                Replace(Replace(ref_screen, "REF.OUT", Upper(way.output_name)), "IN.TXT", input));
    }
  }
}

TEST(Pipelines, EveryOptionEveryWayOnADosText) {
  CheckEveryWay(ReadFile(FixturePath("line_filters.txt")));
}

TEST(Pipelines, EveryOptionEveryWayOnAUtf8UnixText) {
  CheckEveryWay(ReadFile(FixturePath("utf8_notes.txt")));
}

// Larger than the reader's buffer and the 1 MiB that decides a pipe's
// encoding, so that the copies of pipes and FIFOs take many reads and
// writes.
TEST(Pipelines, EveryOptionEveryWayOnALargeText) {
  std::string text;
  for (int i = 0; text.size() < 1200 * 1024; ++i) {
    text += "Line " + std::to_string(i % 97) + " of the caf\xc3\xa9 text, \t with  spaces ";
    text += std::string(static_cast<size_t>(i % 60), 'w') + (i % 7 == 0 ? "\n\n" : "\n");
  }
  CheckEveryWay(text);
}

// A copy that cannot be made is the run's failure, reported with the file
// and the reason, never "done", with the output empty; and the temporary
// folder holds nothing afterwards, however the run ended.
TEST(Pipelines, AFailedCopyOfAPipeIsReportedAndNothingIsLeft) {
  struct Case {
    const char* name;
    const char* env;
    const char* tmpdir;  // inside the test's folder
    int exit_code;
    const char* report;  // $T stands for the temporary folder
  };
  const std::vector<Case> cases = {
      {"a full temporary folder", "ZEV_FAULT=write:1:28", "tmp", 101,
       "Runtime error 101 at writing a copy of /dev/stdin in $T: No space left on device.\n"},
      {"a full temporary folder later on", "ZEV_FAULT=write:3:28", "tmp", 101,
       "Runtime error 101 at writing a copy of /dev/stdin in $T: No space left on device.\n"},
      {"no temporary folder", "ZEV_FAULT=none", "missing", 2,
       "Runtime error 002 at creating a copy of /dev/stdin in $T: No such file or directory.\n"},
      {"an unreadable pipe", "ZEV_FAULT=read:2:5", "tmp", 5,
       "Runtime error 005 at reading /dev/stdin: Input/output error.\n"},
      {"a copy made", "ZEV_FAULT=none", "tmp", 0, nullptr},
  };
  std::string text;
  while (text.size() < 600 * 1024) text += "some words on a line\r\n";
  for (const char* letter : {"B", "D", "G", "I", "P", "W"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(letter) + " " + c.name);
      TempDir dir;
      dir.Write("in.txt", text);
      ASSERT_EQ(Shell("mkdir tmp", dir.path()), 0);
      const std::string tmpdir = dir.File(c.tmpdir);
      ASSERT_EQ(Shell("cat in.txt | { \"$Z\" $X /dev/stdin out.txt > screen; echo $? > rc; }",
                      dir.path(), {std::string("X=") + letter, c.env, "TMPDIR=" + tmpdir}),
                0);
      EXPECT_EQ(ReadExitCode(dir, "rc"), c.exit_code);
      const std::string screen = dir.Read("screen");
      if (c.report != nullptr) {
        EXPECT_EQ(screen, "Working...\n" + Replace(c.report, "$T", tmpdir));
        EXPECT_EQ(dir.Read("out.txt"), "");
      } else {
        ASSERT_EQ(Shell("\"$Z\" $X in.txt named.txt > /dev/null", dir.path(),
                        {std::string("X=") + letter}),
                  0);
        EXPECT_TRUE(
            SameBytes(dir.Read("out.txt"), Replace(dir.Read("named.txt"), "IN.TXT", "/DEV/STDIN")));
      }
      EXPECT_EQ(Shell("[ -z \"$(ls -A tmp)\" ]", dir.path()), 0) << "left in the folder";
    }
  }
}

// GNU parallel cuts a large file into blocks at line ends and runs zev on
// each: for the line filters that keep nothing from line to line, the
// blocks' outputs joined in order are the single run's output. (GNU
// parallel comes with the test dependencies.)
TEST(Pipelines, BlocksRunByGnuParallelJoinToTheSingleRun) {
  TempDir dir;
  std::string text;
  for (int i = 0; text.size() < 6 * 1024 * 1024; ++i) {
    text += "Line " + std::to_string(i) + " caf\xC3\xA9  with   spaces \t ";
    text += std::string(static_cast<size_t>(i % 300), i % 2 == 0 ? 'w' : ' ');
    text += i % 11 == 0 ? "\n\n" : "\n";
  }
  dir.Write("big.txt", text);
  ASSERT_EQ(Shell("mkdir home", dir.path()), 0);
  for (const char* letter : {"U", "L", "F", "R", "H", "J", "S", "Z"}) {
    SCOPED_TRACE(letter);
    ASSERT_EQ(
        Shell("\"$Z\" $X big.txt single.txt > /dev/null", dir.path(), {std::string("X=") + letter}),
        0);
    // --block 1M: several blocks, run by several jobs at once.
    const int rc = Shell(
        "parallel --will-cite --pipe -k --block 1M -j 4 \"$Z\" $X - - < big.txt > joined.txt "
        "2> texts.txt",
        dir.path(), {std::string("X=") + letter, "HOME=" + dir.File("home")});
    ASSERT_EQ(rc, 0) << dir.Read("texts.txt");
    EXPECT_TRUE(SameBytes(dir.Read("joined.txt"), dir.Read("single.txt")));
    // Every block said it was done, on standard error.
    const std::string texts = dir.Read("texts.txt");
    size_t done = 0;
    for (size_t at = texts.find("done."); at != std::string::npos; at = texts.find("done.", at + 1))
      ++done;
    EXPECT_GE(done, 6u) << texts;
  }
}

// Standard output open on the input is the input as output: refused before
// anything is written, the input as it was, whichever name says so.
TEST(Pipelines, StandardOutputOnTheInputIsRefused) {
  for (const char* output : {"-", "/dev/stdout", "in.txt"}) {
    SCOPED_TRACE(output);
    TempDir dir;
    dir.Write("in.txt", "one\r\ntwo\r\n");
    ASSERT_EQ(Shell(std::string("\"$Z\" U in.txt ") + output + " >> in.txt 2> screen; echo $? > rc",
                    dir.path()),
              0);
    EXPECT_EQ(ReadExitCode(dir, "rc"), 1);
    EXPECT_EQ(dir.Read("screen"),
              std::string(" ZEV Error. Output file [") + output + "] is the input file.\n");
    EXPECT_EQ(dir.Read("in.txt"), "one\r\ntwo\r\n");
  }
}

}  // namespace
}  // namespace zev::test
