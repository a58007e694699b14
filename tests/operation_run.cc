#include "tests/operation_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/console.h"
#include "tests/test_util.h"
#include "toolkit/case_map.h"

namespace zev::test {

namespace {

// Standard output goes to a temporary file while it lives.
class StandardOutputCapture {
 public:
  StandardOutputCapture() {
    console::Flush();
    std::fflush(stdout);
    char path[] = "/tmp/zev-capture-XXXXXX";
    fd_ = ::mkstemp(path);
    if (fd_ < 0) throw std::runtime_error("mkstemp failed");
    path_ = path;
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(fd_, STDOUT_FILENO);
  }
  ~StandardOutputCapture() { Restore(); }
  std::string Finish() {
    Restore();
    std::string text = ReadFile(path_);
    ::unlink(path_.c_str());
    return text;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    console::Flush();
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    ::close(fd_);
    saved_ = -1;
  }
  int fd_ = -1;
  int saved_ = -1;
  std::string path_;
};

}  // namespace

OperationResult RunOperation(WholeFileOperation operation, RunMode mode, const std::string& input,
                             const std::string& output, int32_t number) {
  InitNationalCase();
  console::StartPlain();
  Run run;
  run.mode = mode;
  run.input_name = input;
  run.output_name = output;
  if (mode == RunMode::kCommandLine) run.params = {"X", input, output};
  run.input.Open(input);
  StandardOutputCapture capture;
  if (output.empty()) {
    run.output.BindStandardOutput();
  } else {
    run.output.Create(output);
  }
  // As the driver does: the first line decides the output's line end.
  OperationArgs args;
  args.first_line = run.input.ReadFirstLine(ShortString::kMaxLength);
  run.output.SetLineEnd(run.input.first_line_end());
  args.number = number;
  OperationResult result;
  result.exit_code = EndRun(run, operation(run, args));
  // Whatever the operation left in the console is part of what it showed.
  console::Finish();
  result.screen = capture.Finish();
  return result;
}

}  // namespace zev::test
