#include "filters/simple_transforms.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "filters/regular_lines.h"
#include "platform/vector_level.h"
#include "platform/vector_ops.h"
#include "toolkit/byte_order.h"

namespace zev {

namespace {

std::string_view Cut(std::string_view line) { return line.substr(0, ShortString::kMaxLength); }

template <size_t (*Transform)(std::string_view, char*)>
ShortString AsShortString(std::string_view line) {
  ShortString result;
  result.Resize(Transform(line, result.data()));
  return result;
}

// ---- U and L

#if defined(__SSE2__)
namespace sse2 {
using V = Vec16;
// The bytes of the 64 at `in` whose bits are set in `keep`, in order, to
// `out` (which has room for 64).
inline void PackKept(const char* in, uint64_t keep, char* out) {
  for (size_t n = 0; keep != 0; keep &= keep - 1) out[n++] = in[__builtin_ctzll(keep)];
}
#include "filters/map_ascii.inc"
#include "filters/regular_run.inc"
}  // namespace sse2
#endif
#if defined(ZEV_HAVE_AVX2_BUILD)
ZEV_AVX2_BEGIN
namespace avx2 {
using V = Vec32;
// The same, a group of eight bytes at a time packed by a byte shuffle; each
// group's store may reach past what it keeps, never past the 64 bytes.
inline void PackKept(const char* in, uint64_t keep, char* out) {
  size_t n = 0;
  for (int g = 0; g < 8; ++g) {
    const unsigned bits = static_cast<unsigned>(keep >> (8 * g)) & 0xFF;
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 8 * g));
    const __m128i order = _mm_cvtsi64_si128(static_cast<long long>(kPackOrder[bits]));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), _mm_shuffle_epi8(bytes, order));
    n += static_cast<size_t>(__builtin_popcount(bits));
  }
}
#include "filters/map_ascii.inc"
#include "filters/regular_run.inc"
}  // namespace avx2
ZEV_AVX2_END
#endif

// Codes 0-127 as the ASCII rule that moves `first`..`first + 25` by `shift`
// sends them.
constexpr std::array<unsigned char, 128> AsciiRule(int first, int shift) {
  std::array<unsigned char, 128> rule{};
  for (int c = 0; c < 128; ++c)
    rule[static_cast<size_t>(c)] =
        static_cast<unsigned char>(c >= first && c <= first + 25 ? c + shift : c);
  return rule;
}

constexpr std::array<unsigned char, 128> kUpperRule = AsciiRule('a', -32);
constexpr std::array<unsigned char, 128> kLowerRule = AsciiRule('A', 32);

// True when `map` sends every code 0-127 where the ASCII rule that moves
// `first`..`first + 25` by `shift` sends it (asked for every line, so one
// compare with the rule's table).
[[maybe_unused]] bool LowerHalfIsAsciiRule(const ByteMap& map, int first, int shift) {
  const std::array<unsigned char, 128> rule = first == 'a' && shift == -32 ? kUpperRule
                                              : first == 'A' && shift == 32
                                                  ? kLowerRule
                                                  : AsciiRule(first, shift);
  return std::memcmp(map.data(), rule.data(), rule.size()) == 0;
}

void MapCase(const ByteMap& map, int first, int shift, std::string_view lines, char* out) {
  const char* in = lines.data();
  const size_t n = lines.size();
  size_t i = 0;
#if defined(__SSE2__)
  if (VectorLevel() != Vectors::kPlain && LowerHalfIsAsciiRule(map, first, shift)) {
#if defined(ZEV_HAVE_AVX2_BUILD)
    if (VectorLevel() == Vectors::kAvx2) i = avx2::MapAscii(map, first, shift, in, n, out);
#endif
    i += sse2::MapAscii(map, first, shift, in + i, n - i, out + i);
  }
#else
  (void)first;
  (void)shift;
#endif
  MapBytes(map, in + i, n - i, out + i);
}

FusedResult MapCaseFused(const ByteMap& map, int first, int shift, std::string_view bytes,
                         char* out, bool lf_ends) {
#if defined(__SSE2__)
  if (VectorLevel() != Vectors::kPlain && LowerHalfIsAsciiRule(map, first, shift)) {
    const char* in = bytes.data();
    const size_t n = bytes.size();
#if defined(ZEV_HAVE_AVX2_BUILD)
    if (VectorLevel() == Vectors::kAvx2) {
      return lf_ends ? avx2::MapAsciiLines<true>(map, first, shift, in, n, out)
                     : avx2::MapAsciiLines<false>(map, first, shift, in, n, out);
    }
#endif
    return lf_ends ? sse2::MapAsciiLines<true>(map, first, shift, in, n, out)
                   : sse2::MapAsciiLines<false>(map, first, shift, in, n, out);
  }
#endif
  // Without vectors, lines that end in a lone LF go the line way.
  if (lf_ends) return {};
  return FuseBlockForm(bytes, out, [&](std::string_view lines, char* to) {
    MapCase(map, first, shift, lines, to);
    return lines.size();
  });
}

// ---- F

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
  const __m128i bit_of_byte = _mm_set_epi8(static_cast<char>(0x80), 64, 32, 16, 8, 4, 2, 1,
                                           static_cast<char>(0x80), 64, 32, 16, 8, 4, 2, 1);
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
    letters |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(letter[k])))
               << (16 * k);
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

// ---- R

#if defined(__SSE2__)
// The sixteen bytes of `v` in reverse order: the four groups of four, then
// the two pairs in each group, then the two bytes in each pair.
inline __m128i Reverse16(__m128i v) {
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
#endif

// ---- Z and J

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

}  // namespace

void MapUpperInBlock(const ByteMap& map, std::string_view lines, char* out) {
  MapCase(map, 'a', -32, lines, out);
}

void MapLowerInBlock(const ByteMap& map, std::string_view lines, char* out) {
  MapCase(map, 'A', 32, lines, out);
}

FusedResult MapUpperFused(const ByteMap& map, std::string_view bytes, char* out, bool lf_ends) {
  return MapCaseFused(map, 'a', -32, bytes, out, lf_ends);
}

FusedResult MapLowerFused(const ByteMap& map, std::string_view bytes, char* out, bool lf_ends) {
  return MapCaseFused(map, 'A', 32, bytes, out, lf_ends);
}

size_t CapitaliseWords(std::string_view line, char* out) {
  // A line holds no line feed, so the block rule is the line rule.
  line = Cut(line);
  CapitaliseWordsInBlock(line, out);
  return line.size();
}

ShortString CapitaliseWords(std::string_view line) { return AsShortString<CapitaliseWords>(line); }

void CapitaliseWordsInBlock(std::string_view lines, char* out) {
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
    if (IsAsciiUpper(c) || IsAsciiLower(c)) {
      out[i] = static_cast<char>(pending != 0 ? (c & ~0x20u) : (c | 0x20u));
      pending = 0;
    } else {
      out[i] = static_cast<char>(c);
      if (c == ' ' || c == '\n') pending = 1;
    }
  }
}

size_t ReverseText(std::string_view line, char* out) {
  line = Cut(line);
  const size_t n = line.size();
  const char* in = line.data();
  size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16 && VectorLevel() != Vectors::kPlain) {
    // Sixteen characters at a time: the last sixteen not yet taken, in
    // reverse order; the first sixteen of the line, reversed, end the
    // result, over what is already there where the two meet.
    for (; i + 16 <= n; i += 16) {
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(out + i),
          Reverse16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 16 - i))));
    }
    if (i != n) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16),
                       Reverse16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
    }
    return n;
  }
#endif
  // Eight characters at a time: the last eight not yet taken, read with
  // their first byte the highest and written with it the lowest.
  for (; i + 8 <= n; i += 8) StoreLittle64(out + i, LoadBig64(in + n - 8 - i));
  for (; i < n; ++i) out[i] = in[n - 1 - i];
  return n;
}

ShortString ReverseText(std::string_view line) { return AsShortString<ReverseText>(line); }

size_t TrimmedLength(std::string_view line) {
  line = Cut(line);
  size_t n = line.size();
  while (n != 0 && static_cast<unsigned char>(line[n - 1]) <= ' ') --n;
  return n;
}

ShortString TrimTrailing(std::string_view line) {
  return ShortString(line.substr(0, TrimmedLength(line)));
}

size_t TrimTrailingInBlock(std::string_view lines, char* out) {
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

size_t DropEmptyLinesInBlock(std::string_view lines, char* out) {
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

FusedResult DropEmptyLinesFused(std::string_view bytes, char* out,
                                [[maybe_unused]] bool cut_long_lines, bool lf_ends) {
  [[maybe_unused]] const char* in = bytes.data();
  [[maybe_unused]] const size_t n = bytes.size();
#if defined(ZEV_HAVE_AVX2_BUILD)
  if (VectorLevel() == Vectors::kAvx2) {
    return lf_ends ? avx2::DropEmptyLinesFast<true>(in, n, out, cut_long_lines)
                   : avx2::DropEmptyLinesFast<false>(in, n, out, cut_long_lines);
  }
#endif
#if defined(__SSE2__)
  if (VectorLevel() != Vectors::kPlain) {
    return lf_ends ? sse2::DropEmptyLinesFast<true>(in, n, out, cut_long_lines)
                   : sse2::DropEmptyLinesFast<false>(in, n, out, cut_long_lines);
  }
#endif
  // Without vectors, lines that end in a lone LF go the line way.
  if (lf_ends) return {};
  return FuseBlockForm(bytes, out, DropEmptyLinesInBlock);
}

ShortString ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement) {
  ShortString result(text);
  if (pattern.empty()) return result;
  if (replacement.size() >= pattern.size()) {
    // Searching again from the start would find the replacement (or what it
    // forms) for ever; one pass over the original text instead.
    result.Clear();
    size_t from = 0;
    for (size_t p = text.find(pattern); p != std::string_view::npos; p = text.find(pattern, from)) {
      result.Append(text.substr(from, p - from));
      result.Append(replacement);
      from = p + pattern.size();
    }
    result.Append(text.substr(from));
    return result;
  }
  // Every replacement shortens the text, so this ends.
  for (size_t p = result.View().find(pattern); p != std::string_view::npos;
       p = result.View().find(pattern)) {
    char* chars = result.data();
    const size_t tail = p + pattern.size();
    const size_t tail_length = result.size() - tail;
    if (!replacement.empty()) std::memcpy(chars + p, replacement.data(), replacement.size());
    std::memmove(chars + p + replacement.size(), chars + tail, tail_length);
    result.Resize(p + replacement.size() + tail_length);
  }
  return result;
}

size_t CollapseSpaces(std::string_view line, char* out) {
  // Line ends are not spaces, so the block rule is the line rule.
  return CollapseSpacesInBlock(Cut(line), out);
}

ShortString CollapseSpaces(std::string_view line) { return AsShortString<CollapseSpaces>(line); }

size_t CollapseSpacesInBlock(std::string_view lines, char* out) {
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

}  // namespace zev
