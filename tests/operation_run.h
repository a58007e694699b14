// Running a whole-file operation inside the test process, the way the driver
// hands it a run and ends it: both files open, the first line read, the run
// mode set; then both files closed and the outcome shown. What the run shows
// on the screen (plain form) and writes to standard output is captured. This
// reaches the menu-mode message paths without the menu.
#ifndef ZEV_TESTS_OPERATION_RUN_H_
#define ZEV_TESTS_OPERATION_RUN_H_

#include <cstdint>
#include <string>

#include "driver/options.h"
#include "session/outcome.h"
#include "session/run.h"

namespace zev::test {

struct OperationResult {
  int exit_code = -1;
  std::string screen;  // console text and anything written to standard output
};

// Opens `input` and creates `output` (binds standard output when `output` is
// empty), reads the first line, calls `operation` in `mode` with `number` as
// the reply to its prompt, ends the run as the driver does and returns the
// exit code and the captured screen text. The input must not be empty.
OperationResult RunOperation(WholeFileOperation operation, RunMode mode, const std::string& input,
                             const std::string& output, int32_t number = 0);

}  // namespace zev::test

#endif  // ZEV_TESTS_OPERATION_RUN_H_
