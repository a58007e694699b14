#include "text/line_scan.h"

namespace zev {

namespace {

#define ZEV_KERNELS "text/line_blocks.inc"
#define ZEV_KERNELS_2 "text/regular_lines_scan.inc"
#define ZEV_KERNELS_3 "text/line_chars_scan.inc"
#include "simd/per_level.inc"

// The exact length, line by line: every whole regular line up to the first
// that is not one.
size_t RegularLinesLengthPlain(const char* begin, size_t n) {
  return RegularLinesPrefix(std::string_view(begin, n));
}

constexpr auto kRegularLinesLength = ZEV_PER_LEVEL(RegularLinesLengthPlain, RegularLinesLength);

size_t CountStartsPastPlain(const char* p, size_t n, size_t limit) {
  size_t starts = 0;
  for (size_t at = 0; at < n && starts <= limit; ++at)
    starts += (static_cast<unsigned char>(p[at]) & 0xC0) != 0x80;
  return starts;
}

constexpr auto kCountStartsPast = ZEV_PER_LEVEL(CountStartsPastPlain, CountStartsPast);

}  // namespace

size_t RegularRunLength(const char* begin, size_t n) { return kRegularLinesLength(begin, n); }

size_t CountStartsPast(const char* p, size_t n, size_t limit) {
  return kCountStartsPast(p, n, limit);
}

}  // namespace zev
