// Helpers shared by the tests: a scoped temporary directory and running the
// built zev binary on files (plain mode, standard output captured). Runs in
// a pseudo-terminal are tests/terminal_session.h's.
#ifndef ZEV_TESTS_TEST_UTIL_H_
#define ZEV_TESTS_TEST_UTIL_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/short_string.h"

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
// ExecZev in directory `cwd` with the `env` entries ("NAME=value") added to
// the environment and only standard input, output and error open, as a
// shell starts a program.
[[noreturn]] void ExecZevIn(const std::vector<std::string>& args, const std::string& cwd,
                            const std::vector<std::string>& env);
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

}  // namespace zev::test

#endif  // ZEV_TESTS_TEST_UTIL_H_
