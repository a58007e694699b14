/*
 * Finds where a blank touches a line end, testing sixteen neighbouring pairs per step with SSE2
 * and single pairs for what remains.
 */
#include "filters/regular_lines.h"

#include "platform/vector_level.h"
#include "platform/vector_ops.h"

namespace zev {

const char* FindBlankPair(const char* p, const char* e, bool before_cr) {
#if defined(__SSE2__)
  if (VectorLevel() != Vectors::kPlain) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i space = _mm_set1_epi8(' ');
    // The second load starts one byte later, so a step reads p[0] to p[16].
    while (e - p >= 17) {
      __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      __m128i blank_byte = before_cr ? first : second;
      // An unsigned minimum with 32 leaves codes up to 32 unchanged; a signed compare would also
      // count bytes from 128 up as blanks.
      __m128i blank = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(blank_byte, cr), _mm_cmpeq_epi8(blank_byte, lf)),
                                       _mm_cmpeq_epi8(_mm_min_epu8(blank_byte, space), blank_byte));
      __m128i other = before_cr ? _mm_cmpeq_epi8(second, cr) : _mm_cmpeq_epi8(first, lf);
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(blank, other)));
      if (mask != 0) return p + __builtin_ctz(mask);
      // The pair starting at p[16] is still untested, so the step is 16, not 17.
      p += 16;
    }
  }
#endif
  for (; e - p >= 2; ++p) {
    const unsigned char a = static_cast<unsigned char>(p[0]);
    const unsigned char b = static_cast<unsigned char>(p[1]);
    if (before_cr ? IsBlankInLine(a) && b == '\r' : a == '\n' && IsBlankInLine(b)) return p;
  }
  return e;
}

}  // namespace zev
