// Runs of regular lines, the form in which the streaming filters take most
// of their input: whole lines that each end in CR LF, hold at most 255
// characters and no 26 (text/line_scan.h). For such lines no line is cut
// and every line end is already the CR LF the output gets, so several
// filters come down to one pass over the bytes, line ends included. A
// filter's run transform ("...InRun") stands beside its line form and
// writes exactly what the line form writes for each of the lines in turn,
// CR LF after each.
#ifndef ZEV_FILTERS_REGULAR_LINES_H_
#define ZEV_FILTERS_REGULAR_LINES_H_

#include <cstddef>
#include <cstring>
#include <string_view>

#include "simd/dispatch.h"
#include "text/line_engine.h"
#include "text/line_scan.h"
#include "text/text_format.h"

namespace zev {

// Writes `transform(line, out)` and a CR LF for every line of a block of
// regular lines; `transform` returns how many bytes it wrote. Returns the
// bytes written in all.
template <typename Transform>
size_t ForEachLineOfRun(std::string_view lines, char* out, Transform transform) {
  const char* p = lines.data();
  const char* e = p + lines.size();
  size_t n = 0;
  while (p != e) {
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(e - p)));
    n += transform(std::string_view(p, static_cast<size_t>(cr - p)), out + n);
    out[n] = '\r';
    out[n + 1] = '\n';
    n += 2;
    p = cr + 2;
  }
  return n;
}

// The blank test of H and P (code 32 or less) for a byte inside a regular
// line: the CR and LF of the line ends are not part of any line.
inline bool IsBlankInLine(unsigned char c) { return c <= 32 && c != '\r' && c != '\n'; }

// First position in [p, e) of a pair (p[0], p[1]) lying wholly in [p, e)
// where p[0] is an LF and p[1] a blank (P: a line that starts with one), or,
// for `before_cr`, where p[0] is a blank and p[1] a CR (H: a line that ends
// with one); e when there is none.
inline const char* FindBlankPairPlain(const char* p, const char* e, bool before_cr) {
  for (; e - p >= 2; ++p) {
    const unsigned char a = static_cast<unsigned char>(p[0]);
    const unsigned char b = static_cast<unsigned char>(p[1]);
    if (before_cr ? IsBlankInLine(a) && b == '\r' : a == '\n' && IsBlankInLine(b)) return p;
  }
  return e;
}
inline const char* FindBlankPair(const char* p, const char* e, bool before_cr) {
  return Vectors16Or(
      [&](auto v) {
        using W = decltype(v);
        const auto cr = W::Splat('\r');
        const auto lf = W::Splat('\n');
        const auto space = W::Splat(' ');
        while (e - p >= 17) {
          const auto first = W::Load(p);
          const auto second = W::Load(p + 1);
          const auto blank_byte = before_cr ? first : second;
          const auto blank = W::AndNot(W::Or(W::Equal(blank_byte, cr), W::Equal(blank_byte, lf)),
                                       W::Equal(W::Min(blank_byte, space), blank_byte));
          const auto other = before_cr ? W::Equal(second, cr) : W::Equal(first, lf);
          const uint32_t mask = W::TopBits(W::And(blank, other));
          if (mask != 0) return p + __builtin_ctz(mask);
          p += 16;
        }
        return FindBlankPairPlain(p, e, before_cr);
      },
      [&] { return FindBlankPairPlain(p, e, before_cr); });
}

}  // namespace zev

#endif  // ZEV_FILTERS_REGULAR_LINES_H_
