// Option A: every line of the input pushed right so that its last character
// stands in the column the user gives; lines are padded on the left with
// spaces and never cut.
#ifndef ZEV_OPERATIONS_FLUSH_RIGHT_H_
#define ZEV_OPERATIONS_FLUSH_RIGHT_H_

#include <cstddef>
#include <string_view>

#include "session/run.h"
#include "toolkit/short_string.h"

namespace zev {

// `text` right-aligned in a field of `width` characters filled with `pad`;
// a text of `width` characters or more comes back unchanged.
ShortString PadOnLeft(std::string_view text, char pad, size_t width);

// Asks for the margin (1 to 99), then writes every input line, read again
// from the first, padded on the left to it. Returns the exit code.
int FlushRightLines(Run& run);

}  // namespace zev

#endif  // ZEV_OPERATIONS_FLUSH_RIGHT_H_
