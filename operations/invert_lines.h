// Option I: the lines of the input in reverse order, the last line first.
// The input is read again, backwards, through a BackReader, so memory stays
// at one block and one output buffer whatever the size of the file.
#ifndef ZEV_OPERATIONS_INVERT_LINES_H_
#define ZEV_OPERATIONS_INVERT_LINES_H_

#include <cstddef>

#include "session/outcome.h"

namespace zev {

// The block size of the backward reads.
inline constexpr size_t kInvertBlockSize = 64 * 1024;

// Option I. A failed backward open, read or close ends the run with exit
// code 1 and the report " ZEV error during INVERT function. Error Code: "
// and the error number.
Outcome InvertLines(Run& run, const OperationArgs& args);

}  // namespace zev

#endif  // ZEV_OPERATIONS_INVERT_LINES_H_
