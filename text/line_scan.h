// The scans that cut a text into lines (see text/text_format.h).
#ifndef ZEV_TEXT_LINE_SCAN_H_
#define ZEV_TEXT_LINE_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "simd/dispatch.h"
#include "text/text_format.h"

namespace zev {

// First CR, LF or 26 in [p, e), or e. The byte loop is the definition; the
// vector loop in front of it only skips 16-byte blocks that hold none of the
// three, so both give the same answer for every input (the reader tests
// compare the reader with a byte-at-a-time model).
inline const char* FindLineStopPlain(const char* p, const char* e) {
  for (; p != e; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 26 && (c == '\r' || c == '\n' || c == kEndOfFileMark)) return p;
  }
  return e;
}
inline const char* FindLineStop(const char* p, const char* e) {
  return Vectors16Or(
      [&](auto v) {
        using W = decltype(v);
        const auto cr = W::Splat('\r');
        const auto lf = W::Splat('\n');
        const auto eof = W::Splat(kEndOfFileMark);
        while (e - p >= 16) {
          const auto block = W::Load(p);
          const uint32_t mask = W::TopBits(
              W::Or(W::Or(W::Equal(block, cr), W::Equal(block, lf)), W::Equal(block, eof)));
          if (mask != 0) return p + __builtin_ctz(mask);
          p += 16;
        }
        return FindLineStopPlain(p, e);
      },
      [&] { return FindLineStopPlain(p, e); });
}

// The CR at `stop`, the first CR, LF or 26 of a line before `e`, when it
// is a CR with an LF after it before `e`: the line ends in CR LF. nullptr
// when it is not.
inline const char* CrLfAt(const char* stop, const char* e) {
  return e - stop >= 2 && stop[0] == '\r' && stop[1] == '\n' ? stop : nullptr;
}
// The CR that ends the line at `p` in CR LF, found a byte at a time;
// nullptr when the line does not end so before `e`.
inline const char* CrLfLineEnd(const char* p, const char* e) {
  return CrLfAt(FindLineStopPlain(p, e), e);
}
// The same, copying the line to `out` as it goes.
inline const char* CopyCrLfLine(const char* p, const char* e, char* out) {
  const char* stop = FindLineStopPlain(p, e);
  std::memcpy(out, p, static_cast<size_t>(stop - p));
  return CrLfAt(stop, e);
}

// Length of the longest prefix of `bytes` made of whole regular lines (each
// ends in CR LF, holds at most 255 characters and no 26): the rules one
// byte at a time, for the plain level of the fast paths that find such
// lines (and as their model).
inline size_t RegularLinesPrefix(std::string_view bytes) {
  const char* begin = bytes.data();
  const size_t n = bytes.size();
  size_t regular = 0;
  for (size_t at = 0; at < n; ++at) {
    const char c = begin[at];
    if (c == kEndOfFileMark || c == '\n') break;  // a 26, or an LF without its CR
    if (c != '\r') continue;
    if (at + 1 == n || begin[at + 1] != '\n' || at - regular > kLineLimit) break;
    regular = at + 2;
    ++at;
  }
  return regular;
}

// Length of the longest prefix of [begin, begin + n) made of whole regular
// lines, or a little less (never a line that is not one): by blocks of 64
// bytes at the run's vector level (text/regular_lines_scan.inc), exactly by
// RegularLinesPrefix at the plain level.
size_t RegularRunLength(const char* begin, size_t n);

// How many of the `n` bytes at `p` start a character (are no UTF-8
// continuation bytes), counted until there are more than `limit`: the
// long-line count of UTF-8 text counts those, so that counting need not
// decode.
size_t CountStartsPast(const char* p, size_t n, size_t limit);

}  // namespace zev

#endif  // ZEV_TEXT_LINE_SCAN_H_
