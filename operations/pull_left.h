// Option P: every line without the blanks and control characters (codes 0
// to 32) that start it.
#ifndef ZEV_OPERATIONS_PULL_LEFT_H_
#define ZEV_OPERATIONS_PULL_LEFT_H_

#include <cstddef>
#include <string_view>

#include "filters/regular_lines.h"
#include "session/outcome.h"

namespace zev {

// `text` from its first character above code 32 on; empty when there is
// none. The result is a view into `text`.
std::string_view TrimLeading(std::string_view text);
// The same for every line of a block of regular lines (see
// filters/regular_lines.h), each followed by CR LF; returns the bytes
// written, at most `lines.size()`.
size_t TrimLeadingInBlock(std::string_view lines, char* out);
// The same in the pass that finds the lines at the start of `bytes` (see
// filters/regular_lines.h; above the plain vector level long lines too,
// cut to 255 first): what it took and what it wrote, at most
// `bytes.size()` bytes.
FusedResult TrimLeadingFused(std::string_view bytes, char* out);

// Writes every input line, read again from the first, trimmed on the left.
Outcome PullLeftLines(Run& run, const OperationArgs& args);

}  // namespace zev

#endif  // ZEV_OPERATIONS_PULL_LEFT_H_
