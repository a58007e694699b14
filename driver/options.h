// The twenty options in one table: for each letter what kind of work it does
// and the rule (filters/line_rule.h) or routine that does it, the progress notice shown before it,
// the number it asks for, and the text that the command line shows when the line loop has used up
// the input.
#ifndef ZEV_DRIVER_OPTIONS_H_
#define ZEV_DRIVER_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filters/line_rule.h"
#include "session/outcome.h"
#include "session/run.h"

namespace zev {

enum class OptionKind : uint8_t {
  // Turns each line into at most one output line inside the line loop.
  kLineFilter,
  // Takes over the run on its first line and does all the reading and
  // writing itself.
  kWholeFile,
};

// A whole-file operation gets the run with both files open and the input
// after its first line, reads and writes what it needs and hands back how the
// run ends; the driver closes the files and shows it.
using WholeFileOperation = Outcome (*)(Run& run, const OperationArgs& args);

enum class ProgressNotice : uint8_t {
  // " Working..." on the status row in the menu, "Working..." in white on
  // black on the command line.
  kWorking,
  // Nothing in the menu, where the operation writes its own progress;
  // "Working..." on the command line.
  kOwnInMenu,
  // The status row cleared in the menu, nothing on the command line: the
  // option's prompt comes first.
  kPromptFirst,
};

// The number a whole-file operation needs, asked after the first line is
// read (so never for an empty input) and again until it lies in low..high.
struct NumberPrompt {
  std::string_view text;  // empty: the option asks for nothing
  int32_t low = 0;
  int32_t high = 0;
};

struct OptionEntry {
  char letter;
  OptionKind kind;
  const LineRule* rule;           // the forms of a line filter, or
  WholeFileOperation operation;   // the routine of a whole-file operation
  std::string_view done_message;  // command line, before the upper-cased output name
  ProgressNotice progress = ProgressNotice::kWorking;
  NumberPrompt prompt = {};
  // The output is the input's text, changed (every option but the reports
  // of D, T and W): a byte-order mark that starts a UTF-8 input starts it too,
  // when anything follows it.
  bool writes_text = true;
  // The operation reads its input again from the start (or backwards): an
  // input that cannot be read twice is copied to a file first.
  bool reads_again = false;
  // The option reads lines, and so cuts those longer than 255 characters,
  // which the reader counts where they are cut, for the note at the end of
  // the run: every line once after the input's last rewind. Not for B, D
  // and G, which work on bytes, nor for I, which counts its own.
  bool reads_lines = true;
};

// The entry of `letter`, or nullptr when the letter is not an option.
const OptionEntry* FindOption(char letter);

// The twenty letters A B C D E F G H I J L N P Q R S T U W Z.
bool IsValidOption(char letter);

}  // namespace zev

#endif  // ZEV_DRIVER_OPTIONS_H_
