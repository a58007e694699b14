#include "operations/invert_lines.h"

#include <string>

#include "operations/back_reader.h"
#include "platform/console.h"
#include "session/screen.h"
#include "toolkit/case_map.h"
#include "toolkit/number_text.h"

namespace zev {

namespace {

// Takes the backward reader's error; reports it and returns true if there
// was one. The report continues the screen line of "Working...".
bool ReportedBackError() {
  int err = BackTakeError();
  if (err == 0) return false;
  console::WriteText(" ZEV error during INVERT function. Error Code: ");
  console::WriteText(NumberToText(err));
  console::WriteLineEnd();
  return true;
}

}  // namespace

int InvertLines(Run& run) {
  BackReader reader;
  BackAssign(reader, run.input_name);
  BackOpen(reader, kInvertBlockSize);
  if (ReportedBackError()) return kExitReportedFailure;
  TextWriter& output = run.output;
  while (!BackAtStart(reader)) {
    // Straight into the output buffer; a line whose reading failed is not
    // written.
    char* out = output.Reserve(kBackLineLength + 2);
    const size_t n = BackReadLineInto(reader, out);
    if (ReportedBackError()) return kExitReportedFailure;
    output.CommitLine(out, n);
  }
  output.Close();
  run.input.Close();
  BackClose(reader);
  if (ReportedBackError()) return kExitReportedFailure;
  if (run.Interactive()) {
    ShowStatus("Done.  Lines in " + UpperAsciiName(run.input_name) + " have been INVERTED in " +
               UpperAsciiName(run.output_name));
  } else {
    ShowCommandLineText("done. Lines inverted in " + UpperAsciiName(run.output_name));
  }
  return kExitSuccess;
}

}  // namespace zev
