#include "platform/long_lines.h"

#include "platform/text_file.h"
#include "platform/vector_level.h"
#include "platform/vector_ops.h"

namespace zev {

namespace {

#if defined(__SSE2__)
namespace sse2 {
using V = Vec16;
#include "platform/long_lines_scan.inc"
}  // namespace sse2
#endif
#if defined(ZEV_HAVE_AVX2_BUILD)
ZEV_AVX2_BEGIN
namespace avx2 {
using V = Vec32;
#include "platform/long_lines_scan.inc"
}  // namespace avx2
ZEV_AVX2_END
#endif

// The whole blocks by vectors, where the processor has them; 0 otherwise.
size_t CountInBlocks(const char* p, size_t n, LongLineCounter::State& s) {
  switch (VectorLevel()) {
#if defined(ZEV_HAVE_AVX2_BUILD)
    case Vectors::kAvx2:
      return avx2::CountLongLinesInBlocks(p, n, s);
#endif
#if defined(__SSE2__)
    case Vectors::kSse2:
      return sse2::CountLongLinesInBlocks(p, n, s);
#endif
    default:
      return 0;
  }
}

size_t ShortLinesRunEnd(const char* p, size_t at, size_t n) {
  switch (VectorLevel()) {
#if defined(ZEV_HAVE_AVX2_BUILD)
    case Vectors::kAvx2:
      return avx2::ShortLinesRunEnd(p, at, n);
#endif
#if defined(__SSE2__)
    case Vectors::kSse2:
      return sse2::ShortLinesRunEnd(p, at, n);
#endif
    default:
      return at;
  }
}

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
    const size_t run_end = ShortLinesRunEnd(bytes, at, n);
    if (run_end - at <= 256) {
      at += CountInBlocks(bytes + at, run_end == at ? 128 : run_end - at, s);
      continue;
    }
    CountInBlocks(bytes + at, 128, s);
    s.bytes = s.chars = 0;
    at = run_end - 128;
    at += CountInBlocks(bytes + at, 128, s);
  }
  if (!s.ended) at += CountInBlocks(bytes + at, n - at, s);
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
