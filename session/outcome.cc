#include "session/outcome.h"

#include <cstdint>
#include <string>
#include <utility>

#include "platform/console.h"
#include "session/screen.h"

namespace zev {

namespace {

// `text` at the cursor, each '\n' a line end.
void WriteLines(std::string_view text) {
  // Each pass cuts off the line it wrote, so the search starts at the front again: "a\nb" gives
  // "a", a line end, then "b" after the loop.
  for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    console::WriteText(text.substr(0, end));
    console::WriteLineEnd();
    text.remove_prefix(end + 1);
  }
  console::WriteText(text);
}

void SetColours(TextColours colours) {
  switch (colours) {
    case TextColours::kInForce:
      break;
    case TextColours::kWhiteOnBlack:
      console::SetBackColour(0);
      console::SetTextColour(15);
      break;
    case TextColours::kWhiteOnBlue:
      console::SetBackColour(1);
      console::SetTextColour(15);
      break;
  }
}

}  // namespace

Outcome Finished(std::string status, std::string command_line, TextColours colours) {
  Outcome outcome;
  outcome.status = std::move(status);
  outcome.command_line = std::move(command_line);
  outcome.colours = colours;
  return outcome;
}

Outcome FinishedAtCursor(std::string text, int exit_code) {
  Outcome outcome;
  outcome.exit_code = exit_code;
  // Copied before the next line moves `text` away; in the other order the menu could lose its
  // text.
  outcome.menu_text = text;
  outcome.command_line = std::move(text);
  return outcome;
}

Outcome Refused(std::string status, std::string command_line) {
  Outcome outcome = Finished(std::move(status), std::move(command_line), TextColours::kInForce);
  outcome.exit_code = kExitReportedFailure;
  return outcome;
}

namespace {

// A refusal at a prompt: on the status row (menu) or on a line of its own
// (command line).
Outcome RefusedAtPrompt(std::string_view text) {
  std::string status(1, ' ');
  status += text;
  std::string command_line(text);
  command_line += '\n';
  Outcome outcome = Refused(std::move(status), std::move(command_line));
  outcome.own_line = true;
  return outcome;
}

}  // namespace

Outcome KeyboardInputEnded() {
  return RefusedAtPrompt("Error. Keyboard input ended before an answer was given.");
}

Outcome NumberCannotBeAsked() {
  return RefusedAtPrompt("Error. No number can be asked: standard input is the input file.");
}

void ShowOutcome(const Run& run, const Outcome& outcome) {
  // The modes kNone and kHelp match neither branch and show nothing.
  if (run.Interactive()) {
    WriteLines(outcome.menu_text);
    if (!outcome.status.empty()) ShowStatus(outcome.status);
    if (outcome.cursor_below_status) console::MoveCursor(1, kStatusRow + 1);
  } else if (run.CommandLine()) {
    SetColours(outcome.colours);
    if (outcome.own_line && console::Column() != 1) console::WriteLineEnd();
    WriteLines(outcome.command_line);
  }
}

namespace {

// After the option's own end: how many lines the run cut, on a line of its
// own (in the menu on the row below the box), so that no line is ever cut
// unsaid.
void ShowCutNote(const Run& run, uint64_t lines) {
  if (lines == 0) return;
  const bool one = lines == 1;
  const std::string text = "Note: " + std::to_string(lines) + (one ? " line" : " lines") +
                           " longer than " + std::to_string(run.cut_length) + " characters " +
                           (one ? "was" : "were") + " cut.";
  if (run.Interactive()) {
    console::MoveCursor(2, kStatusRow + 2);
  } else if (console::Column() != 1) {
    console::WriteLineEnd();
  }
  console::WriteText(text);
}

}  // namespace

int EndRun(Run& run, const Outcome& outcome) {
  if (outcome.exit_code != kExitSuccess) {
    // Why the run stopped comes first; a failed close then adds its own
    // error stop.
    ShowOutcome(run, outcome);
    run.input.Close();
    run.output.Close();
    return outcome.exit_code;
  }
  const uint64_t lines_cut = run.lines_cut + run.input.LongLines();
  run.input.Close();
  run.output.Close();
  ShowOutcome(run, outcome);
  ShowCutNote(run, lines_cut);
  return outcome.exit_code;
}

}  // namespace zev
