#include "operations/invert_lines.h"

#include <string>

#include "operations/back_reader.h"
#include "toolkit/case_map.h"
#include "toolkit/number_text.h"

namespace zev {

namespace {

// The end of a run whose backward reading failed with `error`: the report
// continues the screen line of "Working...", in both run modes.
Outcome BackReadingFailed(int error) {
  return FinishedAtCursor(" ZEV error during INVERT function. Error Code: " +
                              std::string(NumberToText(error).View()) + "\n",
                          kExitReportedFailure);
}

}  // namespace

Outcome InvertLines(Run& run, const OperationArgs&) {
  BackReader reader;
  BackAssign(reader, run.input_name);
  BackOpen(reader, kInvertBlockSize);
  if (int error = BackTakeError(reader)) return BackReadingFailed(error);
  TextWriter& output = run.output;
  while (!BackAtStart(reader)) {
    // Straight into the output buffer; a line whose reading failed is not
    // written.
    char* out = output.Reserve(kBackLineLength + 2);
    const size_t n = BackReadLineInto(reader, out);
    if (int error = BackTakeError(reader)) return BackReadingFailed(error);
    output.CommitLine(out, n);
  }
  // The reader's own file; the driver closes the other two.
  BackClose(reader);
  if (int error = BackTakeError(reader)) return BackReadingFailed(error);
  return Finished("Done.  Lines in " + UpperAsciiName(run.input_name) + " have been INVERTED in " +
                      UpperAsciiName(run.output_name),
                  "done. Lines inverted in " + UpperAsciiName(run.output_name));
}

}  // namespace zev
