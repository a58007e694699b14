// Option B: a WordStar document back to plain ASCII. Bit 7 of every byte is
// cleared (soft returns become CR, word-end marks plain letters), and the
// control characters other than CR and LF are dropped. The input is read and
// written in large blocks, not a byte at a time.
#ifndef ZEV_OPERATIONS_STRIP_HIGH_BITS_H_
#define ZEV_OPERATIONS_STRIP_HIGH_BITS_H_

#include <cstddef>
#include <string_view>

#include "session/outcome.h"

namespace zev {

// Writes the stripped form of `bytes` to `out` (room for bytes.size()) and
// returns how many bytes it wrote.
size_t StripWordStarBytes(std::string_view bytes, char* out);

// The same up to the first 26 in `bytes`, which ends the text: the bytes
// written, and whether a 26 came.
struct StrippedText {
  size_t written = 0;
  bool ended = false;
};
StrippedText StripWordStarText(std::string_view bytes, char* out);

// Rewrites the whole input, read again from its first byte.
Outcome StripHighBits(Run& run, const OperationArgs& args);

}  // namespace zev

#endif  // ZEV_OPERATIONS_STRIP_HIGH_BITS_H_
