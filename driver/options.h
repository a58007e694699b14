// The twenty options in one table: for each letter the routine that does its
// work and the text that the command line shows when it is done.
#ifndef ZEV_DRIVER_OPTIONS_H_
#define ZEV_DRIVER_OPTIONS_H_

#include <cstddef>
#include <string_view>

#include "session/run.h"
#include "toolkit/short_string.h"

namespace zev {

enum class LineAction {
  kNext,  // the filter has written its output for the line (if any)
  kEnd,   // the filter ended the run; its exit code is in run.exit_code
};

// A line filter turns one input line into at most one output line, which it
// writes to run.output itself (straight into the output buffer, so each line
// is copied once).
using LineFilter = LineAction (*)(std::string_view line, Run& run);

// A whole-file operation takes over the run on its first line (in
// run.current_line), does all the reading and writing, closes both files and
// writes its own messages. It returns the exit code.
using WholeFileOperation = int (*)(Run& run);

// The same filter for a block of regular lines (TextReader::ReadRegularLines):
// it writes exactly what the line filter writes for each of them in turn.
using LineBlockFilter = void (*)(std::string_view lines, Run& run);

struct OptionEntry {
  char letter;
  LineFilter filter;             // or
  WholeFileOperation operation;  // exactly one of the two is set
  std::string_view done_message;  // command line, before the upper-cased output name
  LineBlockFilter block = nullptr;  // a faster path of `filter`, where there is one
  // How many times its input `block` can write at most.
  size_t block_growth = 1;
  // For UTF-8 text, where the option treats characters otherwise than
  // bytes: its line filter, and the block form of that, if any. Options
  // without them write the same bytes for either kind of text.
  LineFilter unicode_filter = nullptr;
  LineBlockFilter unicode_block = nullptr;
  size_t unicode_block_growth = 1;
};

// The entry of `letter`, or nullptr when the letter is not an option.
const OptionEntry* FindOption(char letter);

// The twenty letters A B C D E F G H I J L N P Q R S T U W Z.
bool IsValidOption(char letter);

}  // namespace zev

#endif  // ZEV_DRIVER_OPTIONS_H_
