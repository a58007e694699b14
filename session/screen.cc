/*
 * Writes messages at the console's cursor; the input/output stop hands its exit code back to the
 * caller, while the out-of-memory stop ends the program itself.
 */
#include "session/screen.h"

#include <string>

#include "platform/console.h"
#include "platform/process.h"
#include "toolkit/case_map.h"
#include "toolkit/shown_text.h"

namespace zev {

std::string NameInMessage(std::string_view name) { return ShownText(UpperAsciiName(name)); }

void ClearStatusRow() { console::ClearStretch(2, kStatusRow, 74); }

void ShowStatus(std::string_view text) {
  ClearStatusRow();
  console::WriteText(text);
}

void ShowCommandLineText(std::string_view text) {
  // Both colours stay in force after the call.
  console::SetBackColour(0);
  console::SetTextColour(15);
  console::WriteText(text);
}

void FailureSignal() { console::Beep(); }

int ReportIoError(const IoError& error) {
  if (console::Column() != 1) console::WriteLineEnd();
  // Padded to at least three digits: 5 becomes "005", 1234 stays whole.
  std::string digits = std::to_string(error.number);
  while (digits.size() < 3) digits.insert(digits.begin(), '0');
  std::string text = "Runtime error " + digits + " at " + error.where;
  if (error.system_error != 0) text += ": " + SystemReason(error.system_error);
  console::WriteText(text + ".");
  console::WriteLineEnd();
  return error.number;
}

void StopOutOfMemory() {
  static bool stopping = false;
  if (stopping) EndProgramAtOnce(kErrorOutOfMemory);  // failed again on the way out
  // Set before the report and EndProgram, so that memory running out again in either ends the
  // program at once instead of starting this stop over.
  stopping = true;
  console::WriteReportAtOnce("Runtime error 203 at allocating memory: Cannot allocate memory.");
  EndProgram(kErrorOutOfMemory);
}

}  // namespace zev
