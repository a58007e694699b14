#include "driver/open_files.h"

#include <string>

#include "platform/console.h"
#include "platform/file_system.h"
#include "session/screen.h"

namespace zev {

namespace {

void ReportRefusal(std::string_view before, std::string_view name, std::string_view after) {
  FailureSignal();
  ClearStatusRow();
  std::string text(before);
  text += name;
  text += after;
  console::WriteText(text);
}

}  // namespace

bool OpenFiles(Run& run) {
  if (run.CommandLine()) {
    // Whole names: a path of any length is tested and opened as given. An
    // empty output name goes to the file system like any other, which
    // refuses it: only the menu's empty name means standard output.
    run.input_name = run.params[1];
    run.output_name = run.params[2];
  }
  // Standard output that carries the output file carries nothing else: the
  // texts go elsewhere from the first one on (the menu's empty name writes
  // no file there).
  const bool menu_standard_output = run.Interactive() && run.output_name.empty();
  const bool to_standard_output = !menu_standard_output && NamesStandardOutput(run.output_name);
  if (to_standard_output) console::KeepStandardOutputForData();
  const bool from_standard_input = run.input_name == kStandardStreamName;
  if (!from_standard_input && !FileIsPresent(run.input_name)) {
    ReportRefusal(" ZEV Error. Input file [", run.input_name, "] was not found.");
    return false;
  }
  if (from_standard_input) {
    run.input.OpenStandardInput("standard input");
  } else {
    run.input.Open(run.input_name);
  }
  run.input_is_standard_input = NamesStandardInput(run.input_name);
  if (menu_standard_output) {
    run.output.BindStandardOutput();
  } else if (to_standard_output) {
    run.output.BindStandardOutput(run.output_name == kStandardStreamName ? "standard output"
                                                                         : run.output_name);
  } else {
    run.output.OpenForCreate(run.output_name);
  }
  // The files as opened are compared, not their names: a name such as
  // /dev/fd/3 means the input only once the input is open. Nothing has been
  // emptied yet.
  if (run.output.IsFileOf(run.input)) {
    ReportRefusal(" ZEV Error. Output file [", run.output_name, "] is the input file.");
    return false;
  }
  // Standard output is written from where it stands: a pipe streams, a file
  // opened for appending keeps what it holds.
  if (!menu_standard_output && !to_standard_output) run.output.Empty();
  return true;
}

}  // namespace zev
