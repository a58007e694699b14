#include "driver/driver.h"

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "driver/help.h"
#include "driver/menu.h"
#include "driver/open_files.h"
#include "driver/options.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/io_error.h"
#include "platform/keyboard.h"
#include "session/number_prompt.h"
#include "session/outcome.h"
#include "session/run.h"
#include "session/screen.h"
#include "toolkit/case_map.h"
#include "toolkit/utf8.h"

namespace zev {

namespace {

void ShowProgressNotice(const Run& run, ProgressNotice notice) {
  if (run.Interactive()) {
    if (notice == ProgressNotice::kOwnInMenu) return;
    ClearStatusRow();
    if (notice != ProgressNotice::kPromptFirst) console::WriteText(" Working...");
  } else if (notice != ProgressNotice::kPromptFirst) {
    ShowCommandLineText("Working...");
  }
  console::Flush();
}

// The end of a run whose input was used up by the line loop.
Outcome Completed(const Run& run, const OptionEntry& entry) {
  // On the command line the output name is the whole third parameter.
  Outcome outcome = Finished(" Done. Option performed: " + std::string(1, run.option),
                             std::string(entry.done_message) + NameInMessage(run.output_name));
  outcome.cursor_below_status = true;
  return outcome;
}

// Hands the run to a whole-file operation on its first line, once the
// option's number has been asked for.
Outcome StartOperation(Run& run, const OptionEntry& entry, std::string_view first_line) {
  OperationArgs args;
  args.first_line = first_line;
  if (!entry.prompt.text.empty()) {
    std::optional<int32_t> number =
        AskNumberInRange(run, entry.prompt.text, entry.prompt.low, entry.prompt.high);
    if (!number) return KeyboardInputEnded();
    args.number = *number;
  }
  return entry.operation(run, args);
}

Outcome LineLoop(Run& run, const OptionEntry& entry) {
  TextReader& input = run.input;
  TextWriter& output = run.output;
  if (input.AtEnd()) return Completed(run, entry);
  // The first line end decides the line end of every line the run writes.
  std::string_view first = input.ReadFirstLine(ShortString::kMaxLength);
  output.SetLineEnd(input.first_line_end());
  if (entry.kind == OptionKind::kWholeFile) return StartOperation(run, entry, first);
  const LineRule& rule = *entry.rule;
  LineLoopState state;
  // Reading a line may bring the first byte of 128 or more: the forms for
  // it are chosen once it is read.
  if (!WriteFormLine(rule.For(input.Utf8()), first, output, kLineFormRoom, state))
    return std::move(state.stop);
  if (!RunLines(input, output, rule.code_page_437, rule.utf8, kLineFormRoom, state))
    return std::move(state.stop);
  return Completed(run, entry);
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
    // Standard output that carries the output file carries none of the
    // texts, from the first one on.
    if (NamesStandardOutput(run.params[2])) console::KeepStandardOutputForData();
    // A terminal that is itself the input keeps its line mode and echo while
    // the text is typed.
    if (!NamesStandardInput(run.params[1])) keyboard::HoldKeys();
    run.option = UpperAsciiChar(run.params[0].empty() ? '\0' : run.params[0][0]);
    if (!IsValidOption(run.option)) {
      ReportBadOption(run);
      return kExitReportedFailure;
    }
  }
  if (!OpenFiles(run)) return kExitReportedFailure;
  const OptionEntry& entry = *FindOption(run.option);
  // No byte of the input is ever taken as an answer: with the input on
  // standard input the number is asked at the terminal, or not at all.
  if (!entry.prompt.text.empty() && run.input_is_standard_input &&
      !keyboard::UseControllingTerminal()) {
    return EndRun(run, NumberCannotBeAsked());
  }
  ShowProgressNotice(run, entry.progress);
  // An input that cannot be read twice is read from a copy of it.
  if (entry.reads_again && !run.input.CanReadAgain()) run.input.ReadFromCopy();
  if (entry.reads_lines) run.input.CountCutLines();
  // Knowing the mark reads the input's first block (and, at a byte of 128
  // or more, decides the encoding), so the notice comes first.
  if (entry.writes_text && run.input.HasByteOrderMark())
    run.output.WriteLeadIn(utf8::kByteOrderMarkBytes);
  return EndRun(run, LineLoop(run, entry));
}

}  // namespace

int RunProgram(int argc, char** argv) {
  // From here on an allocation that fails anywhere ends the run with the
  // error stop 203 at once (no exception has to be thrown for it, which
  // itself could need memory).
  std::set_new_handler(StopOutOfMemory);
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
