#include "text/long_lines.h"

#include "simd/dispatch.h"
#include "text/text_format.h"

namespace zev {

namespace {

#define ZEV_KERNELS "text/long_lines_scan.inc"
#include "simd/per_level.inc"

// Without vectors the byte loop in Feed does all of it.
namespace plain {
size_t CountLongLinesInBlocks(const char*, size_t, LongLineCounter::State&) { return 0; }
size_t ShortLinesRunEnd(const char*, size_t at, size_t) { return at; }
}  // namespace plain

constexpr auto kCountInBlocks =
    ZEV_PER_LEVEL(plain::CountLongLinesInBlocks, CountLongLinesInBlocks);
constexpr auto kShortLinesRunEnd = ZEV_PER_LEVEL(plain::ShortLinesRunEnd, ShortLinesRunEnd);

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
  // A run of windows that each hold an LF holds short lines only, but for
  // the line that goes on into it and the one that goes on out of it: its
  // first and last windows are counted in full, the others skipped (the
  // line that goes on into the last one is short too).
  size_t at = 0;
  const bool vectors = VectorLevel() != Vectors::kPlain;
  while (vectors && !s.ended && n - at >= 128) {
    const size_t run_end = kShortLinesRunEnd(bytes, at, n);
    if (run_end - at <= 256) {
      at += kCountInBlocks(bytes + at, run_end == at ? size_t{128} : run_end - at, s);
      continue;
    }
    kCountInBlocks(bytes + at, size_t{128}, s);
    s.bytes = s.chars = 0;
    at = run_end - 128;
    at += kCountInBlocks(bytes + at, size_t{128}, s);
  }
  if (!s.ended) at += kCountInBlocks(bytes + at, n - at, s);
  // The definition, byte by byte; the vector loops above take whole
  // windows and blocks the same way.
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
