#include "filters/line_block.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "filters/soundex.h"
#include "platform/vector_level.h"
#include "toolkit/number_text.h"
#include "toolkit/short_string.h"
#include "toolkit/words.h"

namespace zev {

namespace {

// Writes `transform(line, out)` and a CR LF for every line of a run of
// regular lines; `transform` returns how many bytes it wrote.
template <typename Transform>
size_t ForEachLine(std::string_view lines, char* out, Transform transform) {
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

// True when `map` sends every code 0-127 where the ASCII rule that moves
// `first`..`first + 25` by `shift` sends it.
bool LowerHalfIsAsciiRule(const ByteMap& map, int first, int shift) {
  for (int c = 0; c < 128; ++c) {
    int expected = c >= first && c <= first + 25 ? c + shift : c;
    if (map[static_cast<size_t>(c)] != expected) return false;
  }
  return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The ASCII rule on 32 bytes at a time, for processors that have 32-byte
// vectors; a block with a byte of 128 or more goes through the table. Where
// the blocks fall does not matter: both ways give the table's byte. Returns
// how many bytes it did, a multiple of 32.
__attribute__((target("avx2"))) size_t MapAsciiAvx2(const ByteMap& map, int first, int shift,
                                                     const char* in, size_t n, char* out) {
  const __m256i below = _mm256_set1_epi8(static_cast<char>(first - 1));
  const __m256i above = _mm256_set1_epi8(static_cast<char>(first + 26));
  const __m256i delta = _mm256_set1_epi8(static_cast<char>(shift));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    if (_mm256_movemask_epi8(block) != 0) {
      for (size_t k = i; k < i + 32; ++k) out[k] = static_cast<char>(map[static_cast<unsigned char>(in[k])]);
      continue;
    }
    __m256i in_range = _mm256_and_si256(_mm256_cmpgt_epi8(block, below), _mm256_cmpgt_epi8(above, block));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_add_epi8(block, _mm256_and_si256(in_range, delta)));
  }
  return i;
}
#endif

void MapLines(const ByteMap& map, int first, int shift, std::string_view lines, char* out) {
  const char* in = lines.data();
  const size_t n = lines.size();
  size_t i = 0;
#if defined(__SSE2__)
  if (VectorLevel() != Vectors::kPlain && LowerHalfIsAsciiRule(map, first, shift)) {
#if defined(__x86_64__) && defined(__GNUC__)
    if (VectorLevel() == Vectors::kAvx2) i = MapAsciiAvx2(map, first, shift, in, n, out);
#endif
    const __m128i below = _mm_set1_epi8(static_cast<char>(first - 1));
    const __m128i above = _mm_set1_epi8(static_cast<char>(first + 26));
    const __m128i delta = _mm_set1_epi8(static_cast<char>(shift));
    for (; i + 16 <= n; i += 16) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
      if (_mm_movemask_epi8(block) != 0) {
        // A byte of 128 or more: this block through the table.
        for (size_t k = i; k < i + 16; ++k) out[k] = static_cast<char>(map[static_cast<unsigned char>(in[k])]);
        continue;
      }
      // All bytes below 128, so the signed compares order them right.
      __m128i in_range = _mm_and_si128(_mm_cmpgt_epi8(block, below), _mm_cmplt_epi8(block, above));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_add_epi8(block, _mm_and_si128(in_range, delta)));
    }
  }
#else
  (void)first;
  (void)shift;
#endif
  for (; i < n; ++i) out[i] = static_cast<char>(map[static_cast<unsigned char>(in[i])]);
}

// Position in [p, e) of the first `a` directly followed by `b`, the pair
// lying wholly in [p, e); e when there is none.
inline const char* FindPair(const char* p, const char* e, char a, char b) {
#if defined(__SSE2__)
  if (VectorLevel() != Vectors::kPlain) {
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    while (e - p >= 17) {
      __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      unsigned mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, va), _mm_cmpeq_epi8(second, vb))));
      if (mask != 0) return p + __builtin_ctz(mask);
      p += 16;
    }
  }
#endif
  for (; e - p >= 2; ++p) {
    if (p[0] == a && p[1] == b) return p;
  }
  return e;
}

#if defined(__SSE2__)
// 64 bytes of F's block form, from `in` to `out`; `pending` goes in as the
// state before them and comes out as the state after. As bit masks, with X
// the non-letters and S the spaces and line feeds (S within X),
// X + S + pending carries from each word start through the non-letters
// after it and sets the bit of the first letter that follows, the letter to
// capitalise; a letter stops the carry. The carry out of bit 63 is the
// pending state for the next 64 bytes.
inline void Capitalise64(const char* in, char* out, unsigned& pending) {
  const __m128i lower_bit = _mm_set1_epi8(0x20);
  const __m128i before_a = _mm_set1_epi8('a' - 1);
  const __m128i after_z = _mm_set1_epi8('z' + 1);
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i bit_of_byte = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  __m128i block[4];
  __m128i letter[4];
  uint64_t letters = 0;
  uint64_t starts = 0;
  for (int k = 0; k < 4; ++k) {
    block[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * k));
    // Bytes of 128 and more are negative to the signed compares.
    __m128i folded = _mm_or_si128(block[k], lower_bit);
    letter[k] = _mm_and_si128(_mm_cmpgt_epi8(folded, before_a), _mm_cmplt_epi8(folded, after_z));
    __m128i start = _mm_or_si128(_mm_cmpeq_epi8(block[k], space), _mm_cmpeq_epi8(block[k], lf));
    letters |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(letter[k]))) << (16 * k);
    starts |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(start))) << (16 * k);
  }
  uint64_t sum;
  const bool carry1 = __builtin_add_overflow(~letters, starts, &sum);
  const bool carry2 = __builtin_add_overflow(sum, static_cast<uint64_t>(pending), &sum);
  pending = static_cast<unsigned>(carry1 | carry2);
  const uint64_t capitals = sum & letters;
  for (int k = 0; k < 4; ++k) {
    // The 16 bits of this part spread to one byte each: bytes 0-7 test the
    // low byte of the mask, bytes 8-15 the high one.
    __m128i bits = _mm_cvtsi32_si128(static_cast<int>((capitals >> (16 * k)) & 0xFFFF));
    bits = _mm_unpacklo_epi8(bits, bits);
    bits = _mm_unpacklo_epi16(bits, bits);
    bits = _mm_unpacklo_epi32(bits, bits);
    __m128i capital = _mm_cmpeq_epi8(_mm_and_si128(bits, bit_of_byte), bit_of_byte);
    // Letters lowered, then the capitals raised again.
    __m128i lowered = _mm_or_si128(block[k], _mm_and_si128(letter[k], lower_bit));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k),
                     _mm_xor_si128(lowered, _mm_and_si128(capital, lower_bit)));
  }
}
#endif

// The blank test of H and P (code 32 or less) for a byte inside a regular
// line: the CR and LF of the line ends are not part of any line.
inline bool IsBlankInLine(unsigned char c) { return c <= 32 && c != '\r' && c != '\n'; }

// First position in [p, e) of a pair (p[0], p[1]) lying wholly in [p, e)
// where p[0] is an LF and p[1] a blank (P: a line that starts with one), or,
// for `before_cr`, where p[0] is a blank and p[1] a CR (H: a line that ends
// with one); e when there is none.
inline const char* FindBlankPair(const char* p, const char* e, bool before_cr) {
#if defined(__SSE2__)
  if (VectorLevel() != Vectors::kPlain) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i space = _mm_set1_epi8(' ');
  while (e - p >= 17) {
    __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    __m128i blank_byte = before_cr ? first : second;
    __m128i blank = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(blank_byte, cr), _mm_cmpeq_epi8(blank_byte, lf)),
                                     _mm_cmpeq_epi8(_mm_min_epu8(blank_byte, space), blank_byte));
    __m128i other = before_cr ? _mm_cmpeq_epi8(second, cr) : _mm_cmpeq_epi8(first, lf);
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(blank, other)));
    if (mask != 0) return p + __builtin_ctz(mask);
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

}  // namespace

void MapLinesUpper(const ByteMap& map, std::string_view lines, char* out) {
  MapLines(map, 'a', -32, lines, out);
}

void MapLinesLower(const ByteMap& map, std::string_view lines, char* out) {
  MapLines(map, 'A', 32, lines, out);
}

void CapitaliseLinesInBlock(std::string_view lines, char* out) {
  const char* in = lines.data();
  const size_t n = lines.size();
  size_t i = 0;
  // Whether a word start is pending; a block starts a line.
  unsigned pending = 1;
#if defined(__SSE2__)
  if (VectorLevel() != Vectors::kPlain) {
    for (; i + 64 <= n; i += 64) Capitalise64(in + i, out + i, pending);
    if (i != n) {
      // The tail padded with zeros, which are neither letters nor word starts.
      char tail_in[64] = {};
      char tail_out[64];
      std::memcpy(tail_in, in + i, n - i);
      Capitalise64(tail_in, tail_out, pending);
      std::memcpy(out + i, tail_out, n - i);
    }
    return;
  }
#endif
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (letter) {
      out[i] = static_cast<char>(pending != 0 ? (c & ~0x20u) : (c | 0x20u));
      pending = 0;
    } else {
      out[i] = static_cast<char>(c);
      if (c == ' ' || c == '\n') pending = 1;
    }
  }
}

size_t TrimLineEndsInBlock(std::string_view lines, char* out) {
  const char* begin = lines.data();
  const char* e = begin + lines.size();
  const char* copied = begin;  // input up to here is written
  size_t n = 0;
  for (const char* p = FindBlankPair(begin, e, true); p != e; p = FindBlankPair(p + 2, e, true)) {
    // Back over the line's trailing blanks; an LF before them ends the line
    // before, and the block starts a line.
    const char* keep_end = p;
    while (keep_end != begin && IsBlankInLine(static_cast<unsigned char>(keep_end[-1]))) --keep_end;
    std::memcpy(out + n, copied, static_cast<size_t>(keep_end - copied));
    n += static_cast<size_t>(keep_end - copied);
    copied = p + 1;  // the CR
  }
  std::memcpy(out + n, copied, static_cast<size_t>(e - copied));
  return n + static_cast<size_t>(e - copied);
}

size_t TrimLineStartsInBlock(std::string_view lines, char* out) {
  const char* p = lines.data();
  const char* e = p + lines.size();
  size_t n = 0;
  // The block starts a line, and each pair found is an LF and the start of
  // the next line.
  const char* start = p;
  for (;;) {
    while (start != e && IsBlankInLine(static_cast<unsigned char>(*start))) ++start;
    const char* lf = FindBlankPair(start, e, false);
    const char* keep_end = lf == e ? e : lf + 1;
    std::memcpy(out + n, start, static_cast<size_t>(keep_end - start));
    n += static_cast<size_t>(keep_end - start);
    if (lf == e) return n;
    start = keep_end;
  }
}

size_t NumberLinesInBlock(std::string_view lines, int64_t& line_counter, char* out) {
  // The next number as text, right-aligned in `digits`, counted up in
  // place rather than formatted again for every line.
  char digits[24];
  size_t first = sizeof(digits) - FormatNumber(line_counter + 1, digits + 4);
  std::memmove(digits + first, digits + 4, sizeof(digits) - first);
  return ForEachLine(lines, out, [&](std::string_view line, char* line_out) -> size_t {
    const size_t length = line.size();
    if (length == 0) return 0;
    ++line_counter;
    const size_t width = sizeof(digits) - first;
    std::memcpy(line_out, digits + first, width);
    const size_t filler = line_counter < 10 ? 3 : line_counter < 100 ? 2 : 1;
    std::memset(line_out + width, ' ', filler);
    const size_t prefix = width + filler;
    const size_t kept = length < ShortString::kMaxLength - prefix ? length : ShortString::kMaxLength - prefix;
    CopyChars(line_out + prefix, line.data(), kept);
    // One up: trailing 9s become 0s, then a digit goes up or a 1 comes
    // in front (`first` stays at 4 or more: a counter has 19 digits).
    size_t d = sizeof(digits) - 1;
    while (d >= first && digits[d] == '9') digits[d--] = '0';
    if (d < first) {
      first = d;
      digits[d] = '1';
    } else {
      ++digits[d];
    }
    return prefix + kept;
  });
}

size_t PrefixSoundexInBlock(std::string_view lines, char* out) {
  return ForEachLine(lines, out,
                     [](std::string_view line, char* line_out) { return PrefixSoundex(line, line_out); });
}

size_t DropEmptyLines(std::string_view lines, char* out) {
  const char* p = lines.data();
  const char* e = p + lines.size();
  size_t n = 0;
  // At a line start a CR can only be an empty line's CR LF.
  while (p != e && *p == '\r') p += 2;
  while (p != e) {
    // An LF followed by a CR: the next line is empty.
    const char* lf = FindPair(p, e, '\n', '\r');
    const char* keep_end = lf == e ? e : lf + 1;
    std::memcpy(out + n, p, static_cast<size_t>(keep_end - p));
    n += static_cast<size_t>(keep_end - p);
    p = keep_end;
    while (p != e && *p == '\r') p += 2;
  }
  return n;
}

size_t CollapseSpaceRuns(std::string_view lines, char* out) {
  const char* p = lines.data();
  const char* e = p + lines.size();
  size_t n = 0;
  while (p != e) {
    const char* pair = FindPair(p, e, ' ', ' ');
    const char* keep_end = pair == e ? e : pair + 1;  // the run's first space stays
    std::memcpy(out + n, p, static_cast<size_t>(keep_end - p));
    n += static_cast<size_t>(keep_end - p);
    p = keep_end;
    while (p != e && *p == ' ') ++p;
  }
  return n;
}

LineWordCount CountLinesAndWordsInBlock(std::string_view lines) {
  LineWordCount count;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(lines.data());
  const size_t n = lines.size();
  size_t i = 0;
  // Whether the byte before p[i] is a delimiter; a block starts a line.
  unsigned before = 1;
#if defined(__SSE2__)
  if (VectorLevel() != Vectors::kPlain) {
  // The delimiters as a range and pairs: 0-34 (the control codes, space, !
  // and "), ( and ), : and ; (which differ only in bit 0), . and ?, [ and {,
  // ] and } (which differ only in bit 5).
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i upto34 = _mm_set1_epi8(static_cast<char>(35 ^ 0x80));
  const __m128i low_bit_off = _mm_set1_epi8(static_cast<char>(0xFE));
  const __m128i bit5_off = _mm_set1_epi8(static_cast<char>(0xDF));
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  // Whether each byte before the block's bytes is a delimiter; the counts
  // gather per byte lane, 255 blocks at most before they are summed.
  __m128i before_block = _mm_insert_epi16(zero, before != 0 ? 0xFF00 : 0, 7);
  while (i + 16 <= n) {
    __m128i word_lanes = zero;
    __m128i line_lanes = zero;
    for (int round = 0; round < 255 && i + 16 <= n; ++round, i += 16) {
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      __m128i pair = _mm_and_si128(b, low_bit_off);
      __m128i folded = _mm_and_si128(b, bit5_off);
      __m128i d = _mm_cmplt_epi8(_mm_xor_si128(b, flip), upto34);
      d = _mm_or_si128(d, _mm_cmpeq_epi8(pair, _mm_set1_epi8('(')));
      d = _mm_or_si128(d, _mm_cmpeq_epi8(pair, _mm_set1_epi8(':')));
      d = _mm_or_si128(d, _mm_cmpeq_epi8(b, _mm_set1_epi8('.')));
      d = _mm_or_si128(d, _mm_cmpeq_epi8(b, _mm_set1_epi8('?')));
      d = _mm_or_si128(d, _mm_cmpeq_epi8(folded, _mm_set1_epi8('[')));
      d = _mm_or_si128(d, _mm_cmpeq_epi8(folded, _mm_set1_epi8(']')));
      // The delimiter flags moved up one byte, the last of the block before
      // coming in at byte 0: a word starts where a delimiter precedes.
      __m128i prev = _mm_or_si128(_mm_slli_si128(d, 1), _mm_srli_si128(before_block, 15));
      word_lanes = _mm_sub_epi8(word_lanes, _mm_andnot_si128(d, prev));
      line_lanes = _mm_sub_epi8(line_lanes, _mm_cmpeq_epi8(b, lf));
      before_block = d;
    }
    __m128i words = _mm_sad_epu8(word_lanes, zero);
    __m128i lines_sum = _mm_sad_epu8(line_lanes, zero);
    count.words += static_cast<uint64_t>(_mm_cvtsi128_si32(words)) +
                   static_cast<uint64_t>(_mm_extract_epi16(words, 4));
    count.lines += static_cast<uint64_t>(_mm_cvtsi128_si32(lines_sum)) +
                   static_cast<uint64_t>(_mm_extract_epi16(lines_sum, 4));
  }
  before = static_cast<unsigned>(_mm_movemask_epi8(before_block)) >> 15;
  }
#endif
  for (; i < n; ++i) {
    const unsigned delim = kTotalsDelimiters.Contains(p[i]) ? 1 : 0;
    count.words += (delim ^ 1) & before;
    count.lines += p[i] == '\n';
    before = delim;
  }
  return count;
}

}  // namespace zev
