// Option G: plain ASCII text into WordStar form. A lone LF is read as the
// CR LF line end of a WordStar file. Each byte is then converted by
// looking at the two bytes before it and the two after it: line ends inside
// a paragraph become soft returns (141), the last line of a paragraph and
// empty lines keep hard ones, a character followed by a space gets bit 7
// flipped as a word-end mark, and a form feed becomes a ".PA" page-break
// line. The last two bytes are written as they are, then CR LF.
#ifndef ZEV_OPERATIONS_TO_WORDSTAR_H_
#define ZEV_OPERATIONS_TO_WORDSTAR_H_

#include <cstddef>
#include <string_view>

#include "session/outcome.h"

namespace zev {

// The five-byte window conversion over a stream fed in pieces of any size;
// pieces of one stream give the same bytes however the stream is cut.
class WordStarEncoder {
 public:
  static constexpr size_t kMaxPiece = 8192;
  // A form feed becomes seven bytes.
  static constexpr size_t kMaxOutputPerByte = 7;
  // Room that Finish needs.
  static constexpr size_t kMaxFinish = 4;

  // Converts the bytes of `piece` (at most kMaxPiece) whose two following
  // bytes are known; writes to `out`, which has room for kMaxOutputPerByte
  // bytes per byte of `piece`, and returns how many bytes it wrote.
  size_t Feed(std::string_view piece, char* out);
  // The end of the stream: the (at most two) bytes still waiting, unchanged,
  // then CR LF; nothing for an empty stream. Returns the bytes written.
  size_t Finish(char* out);

 private:
  // window_[0] and [1]: the two bytes before the next one to convert (0 at
  // the start); [2] and [3]: the bytes waiting for their followers; the new
  // piece is copied behind them.
  unsigned char window_[4 + kMaxPiece] = {};
  size_t waiting_ = 0;  // bytes in window_[2..3]
};

// Rewrites the whole input, read again from its first byte.
Outcome ConvertToWordStar(Run& run, const OperationArgs& args);

}  // namespace zev

#endif  // ZEV_OPERATIONS_TO_WORDSTAR_H_
