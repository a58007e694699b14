// Option D: how often each character occurs in the input, letters without
// regard to case, as a report of counts and shares of the file. Every byte up
// to the first end-of-file mark counts in the total; the rows list the space
// and codes 33 to 128. Counts are 64-bit and the shares are computed from
// them exactly.
#ifndef ZEV_OPERATIONS_CHAR_FREQUENCY_H_
#define ZEV_OPERATIONS_CHAR_FREQUENCY_H_

#include <cstddef>
#include <cstdint>

#include "session/outcome.h"

namespace zev {

// `count` / `total` in percent, fixed point with three decimals rounded to
// the nearest thousandth (half up), e.g. "7.692", "100.000", "0.010".
// `total` > 0 and count <= total. Writes at most 8 characters to `out` and
// returns their number.
size_t FormatPercentage(uint64_t count, uint64_t total, char* out);

// Option D: reads the input again from its start and writes the report.
Outcome ReportCharFrequency(Run& run, const OperationArgs& args);

}  // namespace zev

#endif  // ZEV_OPERATIONS_CHAR_FREQUENCY_H_
