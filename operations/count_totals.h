// Option T: the number of lines and of words of the input, on the screen and,
// when an output file is named, in a three-line report. It goes on from the
// line the driver has read, counts in 64 bits and holds nothing but the
// reader's buffer.
#ifndef ZEV_OPERATIONS_COUNT_TOTALS_H_
#define ZEV_OPERATIONS_COUNT_TOTALS_H_

#include <cstdint>

#include "session/run.h"

namespace zev {

struct Totals {
  int64_t lines = 0;
  int64_t words = 0;
};

// Counts run.current_line and every line after it in run.input; words as
// option T knows them (only the first 255 characters of a line).
Totals CountLinesAndWords(Run& run);

// Option T. With an empty output name (the menu's way to ask for totals
// only) nothing is written to the output. Returns 0.
int CountTotals(Run& run);

}  // namespace zev

#endif  // ZEV_OPERATIONS_COUNT_TOTALS_H_
