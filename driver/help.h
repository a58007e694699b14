// The two fixed texts of the command line: the help screen (any single
// parameter) and the report of a first parameter that is not an option.
#ifndef ZEV_DRIVER_HELP_H_
#define ZEV_DRIVER_HELP_H_

#include "session/run.h"

namespace zev {

// Writes the help screen at the cursor. Returns the exit code, 0.
int ShowHelp(const Run& run);

// Writes the bad-option report with the three parameters echoed.
void ReportBadOption(const Run& run);

}  // namespace zev

#endif  // ZEV_DRIVER_HELP_H_
