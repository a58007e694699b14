#include "driver/driver.h"

#include <new>

#include "driver/help.h"
#include "driver/menu.h"
#include "driver/open_files.h"
#include "driver/options.h"
#include "platform/console.h"
#include "platform/io_error.h"
#include "platform/keyboard.h"
#include "session/run.h"
#include "session/screen.h"
#include "toolkit/case_map.h"
#include "toolkit/utf8.h"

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

// The filter for the line just read: reading it may have brought the first
// byte of 128 or more.
LineFilter FilterFor(const TextReader& input, const OptionEntry& entry) {
  return input.Utf8() && entry.unicode_filter != nullptr ? entry.unicode_filter : entry.filter;
}

int LineLoop(Run& run, const OptionEntry& entry) {
  TextReader& input = run.input;
  if (input.AtEnd()) return Complete(run, entry);
  // The first line end decides the line end of every line the run writes.
  std::string_view first = input.ReadFirstLine(ShortString::kMaxLength);
  run.output.SetLineEnd(input.first_line_end());
  if (entry.operation != nullptr) {
    run.current_line = first;
    return entry.operation(run);
  }
  if (FilterFor(input, entry)(first, run) == LineAction::kEnd) return run.exit_code;
  // Runs of regular lines keep their CR LF in the block forms, so those
  // serve only a run that writes CR LF.
  const bool blocks = run.output.line_end() == LineEnd::kCrLf;
  while (!input.AtEnd()) {
    // The reader has decided the encoding of every byte it holds, so the
    // filters for the lines it hands out next are chosen here.
    const bool unicode = input.Utf8() && entry.unicode_filter != nullptr;
    LineBlockFilter block = !blocks ? nullptr : unicode ? entry.unicode_block : entry.block;
    if (block != nullptr) {
      const size_t growth = unicode ? entry.unicode_block_growth : entry.block_growth;
      std::string_view lines = input.ReadRegularLines(TextWriter::kBufferSize / growth);
      if (!lines.empty()) {
        block(lines, run);
        continue;
      }
    }
    std::string_view line = input.ReadLine(ShortString::kMaxLength);
    if (FilterFor(input, entry)(line, run) == LineAction::kEnd) return run.exit_code;
  }
  return Complete(run, entry);
}

// Every option whose output is the text starts it with the byte-order mark
// that starts a UTF-8 input.
bool WritesTheText(char option) { return option != 'T' && option != 'D' && option != 'W'; }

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
    keyboard::HoldKeys();
    run.option = UpperAsciiChar(run.params[0].empty() ? '\0' : run.params[0][0]);
    if (!IsValidOption(run.option)) {
      ReportBadOption(run);
      return kExitReportedFailure;
    }
  }
  if (!OpenFiles(run)) return kExitReportedFailure;
  ShowProgressNotice(run);
  // Knowing it reads the input's first block (and, at a byte of 128 or
  // more, decides the encoding), so the notice comes first.
  if (WritesTheText(run.option) && run.input.HasByteOrderMark()) {
    run.output.Write(utf8::kByteOrderMarkBytes);
  }
  run.line_counter = 0;
  return LineLoop(run, *FindOption(run.option));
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
