// Option I: the lines of the input in reverse order, the last line first.
// The input is read again, backwards, through a BackReader, so memory stays
// at one block and one output buffer whatever the size of the file.
#ifndef ZEV_OPERATIONS_INVERT_LINES_H_
#define ZEV_OPERATIONS_INVERT_LINES_H_

#include <cstddef>

#include "session/run.h"

namespace zev {

// The block size of the backward reads.
inline constexpr size_t kInvertBlockSize = 64 * 1024;

// Option I. Returns 0, or 1 after the report of a failed backward open,
// read or close (" ZEV error during INVERT function. Error Code: " and the
// number).
int InvertLines(Run& run);

}  // namespace zev

#endif  // ZEV_OPERATIONS_INVERT_LINES_H_
