// Option P: every line without the blanks and control characters (codes 0
// to 32) that start it.
#ifndef ZEV_OPERATIONS_PULL_LEFT_H_
#define ZEV_OPERATIONS_PULL_LEFT_H_

#include <cstddef>
#include <string_view>

#include "filters/block_edits.h"
#include "session/outcome.h"

namespace zev {

// `text` from its first character above code 32 on; empty when there is
// none. The result is a view into `text`.
std::string_view TrimLeading(std::string_view text);
// Its run transform and run kernel are in filters/block_edits.h.

// Writes every input line, read again from the first, trimmed on the left.
Outcome PullLeftLines(Run& run, const OperationArgs& args);

}  // namespace zev

#endif  // ZEV_OPERATIONS_PULL_LEFT_H_
