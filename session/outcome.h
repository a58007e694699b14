// How a run ends. The line loop and every whole-file operation hand back an
// Outcome: the exit code and the texts that the screen shows at the end, in
// the menu and on the command line. The driver closes both files and shows
// the texts in one place (EndRun): a run that succeeded is shown only once
// both files are closed, so a run whose output could not be written never
// says "done", the failed close stops it first.
#ifndef ZEV_SESSION_OUTCOME_H_
#define ZEV_SESSION_OUTCOME_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "session/run.h"

namespace zev {

enum class TextColours : uint8_t {
  kInForce,       // whatever the run left set
  kWhiteOnBlack,  // the command line's progress and completion texts
  kWhiteOnBlue,   // B and G on the command line
};

// The texts are shown as they stand; a '\n' in them ends a screen line.
struct Outcome {
  int exit_code = kExitSuccess;

  // Menu: `menu_text` at the cursor, in the colours in force, then `status`
  // on the status row (cleared first); then, with `cursor_below_status`, the
  // cursor goes to column 1 of the row below it.
  std::string menu_text;
  std::string status;
  bool cursor_below_status = false;

  // Command line: `command_line` at the cursor in `colours`; with
  // `own_line` it starts a line of its own when the cursor is not at
  // column 1.
  std::string command_line;
  TextColours colours = TextColours::kInForce;
  bool own_line = false;
};

// The usual end of an option: `status` in the menu, `command_line` in
// `colours` on the command line. An empty text shows nothing.
Outcome Finished(std::string status, std::string command_line,
                 TextColours colours = TextColours::kWhiteOnBlack);

// The same text at the cursor in both run modes, in the colours in force.
Outcome FinishedAtCursor(std::string text, int exit_code = kExitSuccess);

// A run that stopped at something the option cannot handle: `status` in the
// menu, `command_line` at the cursor in the colours in force; exit code 1.
Outcome Refused(std::string status, std::string command_line);

// Keyboard input ended at a prompt: the report on the status row (menu) or
// on a line of its own (command line); exit code 1.
Outcome KeyboardInputEnded();

// A number prompt with no keyboard to answer it: standard input is the
// input file and the run has no terminal. Shown as KeyboardInputEnded.
Outcome NumberCannotBeAsked();

// Shows the texts of `outcome` for the run's mode.
void ShowOutcome(const Run& run, const Outcome& outcome);

// The one end of every run that has opened its files: closes the input,
// then the output, then shows `outcome`; a failure's report (any exit code
// but 0) is shown before the files are closed. Returns the exit code. A
// failed close throws IoError.
int EndRun(Run& run, const Outcome& outcome);

// What a whole-file operation is handed besides the run.
struct OperationArgs {
  // The first line, as the line loop read it; valid until the next read of
  // run.input.
  std::string_view first_line;
  // The reply to the option's number prompt (the margin of A, the length of
  // E), already in its range; 0 for an option without one.
  int32_t number = 0;
};

}  // namespace zev

#endif  // ZEV_SESSION_OUTCOME_H_
