#include "filters/center_line.h"

#include <bit>
#include <cstdint>

#include "platform/text_file.h"
#include "simd/dispatch.h"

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

#define ZEV_KERNELS "filters/center_lines.inc"
#include "simd/per_level.inc"

constexpr auto kCenterRegularLines = ZEV_PER_LEVEL(CenterRegularLinesPlain, CenterRegularLines);

}  // namespace

ShortString CenterText(std::string_view text, size_t width, char pad) {
  ShortString result;
  result.Resize(CenterText(text, width, pad, result.data()));
  return result;
}

size_t CenterRegularLines(std::string_view bytes, char* out, size_t& written) {
  const char* begin = bytes.data();
  const char* e = begin + bytes.size();
  return kCenterRegularLines(begin, e, out, written);
}

}  // namespace zev
