// Option A: every line of the input pushed right so that its last character
// stands in the column the user gives; lines are padded on the left with
// spaces and never cut.
#ifndef ZEV_OPERATIONS_FLUSH_RIGHT_H_
#define ZEV_OPERATIONS_FLUSH_RIGHT_H_

#include <cstddef>
#include <string_view>

#include "session/outcome.h"
#include "toolkit/short_string.h"

namespace zev {

// `text` right-aligned in a field of `width` columns filled with `pad`; a
// text of `width` columns or more comes back unchanged. The buffer form
// takes the columns the text fills (its length, for text of one byte per
// character), writes to `out` (room for the text and the width) and returns
// the bytes written; the ShortString form pads to 255 at the most.
size_t PadOnLeft(std::string_view text, size_t columns, char pad, size_t width, char* out);
ShortString PadOnLeft(std::string_view text, char pad, size_t width);

// Writes every input line, read again from the first, padded on the left to
// the margin the user gave (args.number, 1 to 99).
Outcome FlushRightLines(Run& run, const OperationArgs& args);

}  // namespace zev

#endif  // ZEV_OPERATIONS_FLUSH_RIGHT_H_
