// Option T: the number of lines and of words of the input, on the screen and,
// when an output file is named, in a three-line report. It goes on from the
// line the driver has read, counts in 64 bits and holds nothing but the
// reader's buffer.
#ifndef ZEV_OPERATIONS_COUNT_TOTALS_H_
#define ZEV_OPERATIONS_COUNT_TOTALS_H_

#include <cstdint>
#include <string_view>

#include "session/outcome.h"

namespace zev {

struct Totals {
  int64_t lines = 0;
  int64_t words = 0;
};

// Counts `first_line` and every line after it in `input`; words as option T
// knows them (only the first 255 characters of a line).
Totals CountLinesAndWords(std::string_view first_line, TextReader& input);

// Option T: goes on from the first line. With an empty output name (the
// menu's way to ask for totals only) nothing is written to the output.
Outcome CountTotals(Run& run, const OperationArgs& args);

}  // namespace zev

#endif  // ZEV_OPERATIONS_COUNT_TOTALS_H_
