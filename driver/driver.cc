#include "driver/driver.h"

#include "driver/help.h"
#include "driver/menu.h"
#include "driver/open_files.h"
#include "driver/options.h"
#include "platform/console.h"
#include "platform/io_error.h"
#include "session/run.h"
#include "session/screen.h"
#include "toolkit/case_map.h"

namespace zev {

namespace {

void ShowProgressNotice(const Run& run) {
  char letter = run.option;
  if (run.Interactive()) {
    if (letter == 'Q' || letter == 'W') return;
    ClearStatusRow();
    if (letter != 'E') console::WriteText(" Working...");
  } else if (letter != 'E') {
    ShowCommandLineText("Working...");
  }
  console::Flush();
}

// The end of a run whose input was used up by the line loop.
int Complete(Run& run, const OptionEntry& entry) {
  // Both files are closed before anything says "done": a failure to write
  // the output's last block shows up here.
  run.input.Close();
  run.output.Close();
  if (run.CommandLine()) {
    ShowCommandLineText(entry.done_message);
    console::WriteText(UpperAsciiName(run.params[2]));
  } else if (run.Interactive()) {
    ShowStatus(" Done. Option performed: ");
    console::WriteText(std::string_view(&run.option, 1));
    console::MoveCursor(1, 24);
  }
  return kExitSuccess;
}

int LineLoop(Run& run, const OptionEntry& entry) {
  TextReader& input = run.input;
  while (!input.AtEnd()) {
    if (entry.block != nullptr) {
      std::string_view lines = input.ReadRegularLines(TextWriter::kBufferSize / entry.block_growth);
      if (!lines.empty()) {
        entry.block(lines, run);
        continue;
      }
    }
    std::string_view line = input.ReadLine(ShortString::kMaxLength);
    if (entry.operation != nullptr) {
      run.current_line = line;
      return entry.operation(run);
    }
    if (entry.filter(line, run) == LineAction::kEnd) return run.exit_code;
  }
  return Complete(run, entry);
}

int Dispatch(Run& run, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) run.params.emplace_back(argv[i]);
  switch (run.params.size()) {
    case 0:
      run.mode = RunMode::kInteractive;
      break;
    case 1:
      run.mode = RunMode::kHelp;
      return ShowHelp(run);
    case 3:
      run.mode = RunMode::kCommandLine;
      break;
    default:
      run.mode = RunMode::kNone;  // the empty input name is reported missing
      break;
  }
  if (run.Interactive()) {
    if (std::optional<int> end = ShowMenu(run)) return *end;
  } else if (run.CommandLine()) {
    run.option = UpperAsciiChar(run.params[0].empty() ? '\0' : run.params[0][0]);
    if (!IsValidOption(run.option)) {
      ReportBadOption(run);
      return kExitReportedFailure;
    }
  }
  if (!OpenFiles(run)) return kExitReportedFailure;
  ShowProgressNotice(run);
  run.line_counter = 0;
  return LineLoop(run, *FindOption(run.option));
}

}  // namespace

int RunProgram(int argc, char** argv) {
  InitNationalCase();
  console::SetBackColour(1);
  console::SetTextColour(15);
  Run run;
  try {
    return Dispatch(run, argc, argv);
  } catch (const IoError& error) {
    return ReportIoError(error);
  }
}

}  // namespace zev
