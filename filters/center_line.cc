#include "filters/center_line.h"

#include <bit>
#include <cstdint>

#include "platform/text_file.h"
#include "platform/vector_level.h"
#include "platform/vector_ops.h"

namespace zev {

namespace {

// Centres the whole regular lines of at most 80 characters at the start of
// [begin, e) as CenterText does, 82 bytes each with the CR LF, one byte at
// a time, and stops at the first line that is longer or not regular;
// returns the input bytes of the lines done and sets `written`.
size_t CenterRegularLinesPlain(const char* begin, const char* e, char* out, size_t& written) {
  const char* p = begin;
  char* const start = out;
  while (p != e) {
    const char* stop = p;
    while (stop != e && *stop != '\r' && *stop != '\n' && *stop != kEndOfFileMark) ++stop;
    const size_t length = static_cast<size_t>(stop - p);
    if (e - stop < 2 || stop[0] != '\r' || stop[1] != '\n' || length > kCenterWidth) break;
    CenterText(std::string_view(p, length), kCenterWidth, ' ', out);
    out[kCenterWidth] = '\r';
    out[kCenterWidth + 1] = '\n';
    out += kCenterWidth + 2;
    p = stop + 2;
  }
  written = static_cast<size_t>(out - start);
  return static_cast<size_t>(p - begin);
}

#if defined(__SSE2__)
namespace sse2 {
using V = Vec16;
#include "filters/center_lines.inc"
}  // namespace sse2
#endif
#if defined(ZEV_HAVE_AVX2_BUILD)
ZEV_AVX2_BEGIN
namespace avx2 {
using V = Vec32;
#include "filters/center_lines.inc"
}  // namespace avx2
ZEV_AVX2_END
#endif

}  // namespace

ShortString CenterText(std::string_view text, size_t width, char pad) {
  ShortString result;
  result.Resize(CenterText(text, width, pad, result.data()));
  return result;
}

size_t CenterRegularLines(std::string_view bytes, char* out, size_t& written) {
  const char* begin = bytes.data();
  const char* e = begin + bytes.size();
  switch (VectorLevel()) {
#if defined(ZEV_HAVE_AVX2_BUILD)
    case Vectors::kAvx2:
      return avx2::CenterRegularLines(begin, e, out, written);
#endif
#if defined(__SSE2__)
    case Vectors::kSse2:
      return sse2::CenterRegularLines(begin, e, out, written);
#endif
    default:
      return CenterRegularLinesPlain(begin, e, out, written);
  }
}

}  // namespace zev
