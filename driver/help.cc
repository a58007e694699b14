#include "driver/help.h"

#include "platform/console.h"

namespace zev {

// Placeholder until the help screen and the bad-option report are built.
int ShowHelp(const Run&) {
  console::WriteText("ZEV [Zevolin Text Utilities]");
  console::WriteLineEnd();
  return kExitSuccess;
}

void ReportBadOption(const Run& run) {
  console::WriteText("  ZEV unknown or missing option: " + run.params[0]);
  console::WriteLineEnd();
}

}  // namespace zev
