// Running a whole-file operation inside the test process, the way the driver
// hands it a run: both files open, the first line read, the run mode set.
// What the operation shows on the screen (plain form) and writes to standard
// output is captured. This reaches the menu-mode message paths without the
// menu.
#ifndef ZEV_TESTS_OPERATION_RUN_H_
#define ZEV_TESTS_OPERATION_RUN_H_

#include <string>

#include "driver/options.h"
#include "session/run.h"

namespace zev::test {

struct OperationResult {
  int exit_code = -1;
  std::string screen;  // console text and anything written to standard output
};

// Opens `input` and creates `output` (binds standard output when `output` is
// empty), reads the first line, calls `operation` in `mode` and returns its
// exit code and captured screen text. The input must not be empty.
OperationResult RunOperation(WholeFileOperation operation, RunMode mode, const std::string& input,
                             const std::string& output);

}  // namespace zev::test

#endif  // ZEV_TESTS_OPERATION_RUN_H_
