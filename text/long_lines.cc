#include "text/long_lines.h"

#include "simd/dispatch.h"
#include "text/text_format.h"

namespace zev {

namespace {

#define ZEV_KERNELS "text/long_lines_scan.inc"
#include "simd/per_level.inc"

// Without vectors the byte loop in Feed does all of it.
namespace plain {
size_t CountLongLines(const char*, size_t, LongLineCounter::State&) { return 0; }
}  // namespace plain

constexpr auto kCountLongLines = ZEV_PER_LEVEL(plain::CountLongLines, CountLongLines);

}  // namespace

void LongLineCounter::Feed(const char* bytes, size_t n) {
  State& s = state_;
  if (s.ended || n == 0) return;
  // A byte-order mark takes three bytes and is no character; only its first
  // byte counts as one below.
  if (fed_ == 0 && n >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
    s.chars = -1;
  fed_ += n;
  size_t at = kCountLongLines(bytes, n, s);
  // The definition, byte by byte; the vector kernel takes whole windows
  // and blocks the same way.
  for (; at < n && !s.ended; ++at) {
    const unsigned char c = static_cast<unsigned char>(bytes[at]);
    if (c == '\r' || c == '\n') {
      s.EndLine();
    } else if (c == kEndOfFileMark) {
      s.EndLine();
      s.ended = true;
    } else {
      ++s.bytes;
      s.chars += (c & 0xC0) != 0x80;
    }
  }
}

void LongLineCounter::Finish() {
  if (state_.ended) return;
  state_.EndLine();
  state_.ended = true;
}

}  // namespace zev
