// Counts the lines of a text that are longer than the 255 characters a line
// reader keeps, as the text goes by in order, block after block. A line ends
// at a CR or an LF; the text ends at its first 26 or at its physical end
// (Finish), and a last line without a line end counts as well. Both counts
// are kept, in bytes (code page 437 text) and in characters (UTF-8 text:
// the bytes that are not continuation bytes, a byte-order mark at the very
// start none of them), so that counting need not wait for the decision on
// the encoding.
#ifndef ZEV_TEXT_LONG_LINES_H_
#define ZEV_TEXT_LONG_LINES_H_

#include <cstddef>
#include <cstdint>

namespace zev {

class LongLineCounter {
 public:
  static constexpr int64_t kLimit = 255;

  // The next bytes of the text; nothing after its end counts.
  void Feed(const char* bytes, size_t n);
  // The physical end: the last line, if it has no line end, ends here.
  void Finish();
  uint64_t LongInBytes() const { return state_.long_bytes; }
  uint64_t LongInChars() const { return state_.long_chars; }

  // The state between blocks, shared with the vector kernels.
  struct State {
    int64_t bytes = 0;  // of the line so far
    int64_t chars = 0;
    uint64_t long_bytes = 0;
    uint64_t long_chars = 0;
    bool ended = false;  // a 26 came: the rest is no part of the text
    void EndLine() {
      long_bytes += bytes > kLimit;
      long_chars += chars > kLimit;
      bytes = chars = 0;
    }
  };

 private:
  State state_;
  uint64_t fed_ = 0;  // bytes fed so far
};

}  // namespace zev

#endif  // ZEV_TEXT_LONG_LINES_H_
