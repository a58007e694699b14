// The twenty options in one table: for each letter what kind of work it does
// and the routine that does it, the progress notice shown before it, the
// number it asks for, and the text that the command line shows when the
// line loop has used up the input.
#ifndef ZEV_DRIVER_OPTIONS_H_
#define ZEV_DRIVER_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filters/regular_lines.h"
#include "platform/text_file.h"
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

// What the line loop keeps from one line to the next.
struct LineLoopState {
  int64_t line_counter = 0;  // option N's running number
  Outcome stop;              // the end of a run that a filter stopped
};

enum class LineAction {
  kNext,  // the filter has written its output for the line (if any)
  kEnd,   // the filter stopped the run; its end is in state.stop
};

// A line filter writes what it makes of one input line straight into the
// output buffer (so each line is copied once).
using LineFilter = LineAction (*)(std::string_view line, TextWriter& output, LineLoopState& state);

// The same filter for a block of regular lines (TextReader::ReadRegularLines):
// it writes exactly what the line filter writes for each of them in turn.
using LineBlockFilter = void (*)(std::string_view lines, TextWriter& output, LineLoopState& state);

// The fused form of a block filter: gets the bytes the reader holds
// (TextReader::Buffered), finds the whole regular lines at their start
// (each ends in CR LF, holds at most 255 characters and no 26) in the same
// pass in which it transforms them, and writes what the line filter writes
// for each of them in turn at `out`, which has room for `growth` times the
// bytes it got. It says how many input bytes of whole regular lines it took
// (any prefix of them, 0 included) and how many output bytes they made;
// what it wrote past those is not committed, and `state` must be left as
// the lines taken leave it. The line loop reads the line after them with
// ReadLine. See filters/regular_lines.h.
using FusedLineFilter = FusedResult (*)(std::string_view bytes, char* out, LineLoopState& state);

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
  LineFilter filter;              // the routine of a line filter, or
  WholeFileOperation operation;   // that of a whole-file operation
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
  // which the reader counts for the note at the end of the run. Not for B,
  // D and G, which work on bytes, nor for I, which counts its own.
  bool reads_lines = true;
  // A faster path of `filter`, where there is one and no fused form.
  LineBlockFilter block = nullptr;
  // A faster path still: where it is set, `block` is not used.
  FusedLineFilter fused = nullptr;
  // The fused form for a run that writes a lone LF: it takes lines that end
  // in a lone LF (the regular lines of such a run hold no CR at all).
  FusedLineFilter fused_lf = nullptr;
  // How many times its input `block` can write at most.
  size_t block_growth = 1;
  // For UTF-8 text, where the option treats characters otherwise than
  // bytes: its line filter, and the block form of that, if any. Options
  // without them write the same bytes for either kind of text.
  LineFilter unicode_filter = nullptr;
  LineBlockFilter unicode_block = nullptr;
  FusedLineFilter unicode_fused = nullptr;
  FusedLineFilter unicode_fused_lf = nullptr;
  size_t unicode_block_growth = 1;
};

// The entry of `letter`, or nullptr when the letter is not an option.
const OptionEntry* FindOption(char letter);

// The twenty letters A B C D E F G H I J L N P Q R S T U W Z.
bool IsValidOption(char letter);

}  // namespace zev

#endif  // ZEV_DRIVER_OPTIONS_H_
