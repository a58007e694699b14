// Whole numbers as decimal text: digits, a minus sign when negative, no
// leading zeros, spaces or separators.
#ifndef ZEV_TOOLKIT_NUMBER_TEXT_H_
#define ZEV_TOOLKIT_NUMBER_TEXT_H_

#include <cstddef>
#include <cstdint>

#include "toolkit/short_string.h"

namespace zev {

// Writes the decimal text of `value` to `out` (room for 20 characters) and
// returns its length: the allocation-free form for line loops.
size_t FormatNumber(int64_t value, char* out);

// The decimal text of `value`.
ShortString NumberToText(int64_t value);

}  // namespace zev

#endif  // ZEV_TOOLKIT_NUMBER_TEXT_H_
