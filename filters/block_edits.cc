#include "filters/block_edits.h"

#include <cstdint>
#include <cstring>

#include "filters/simple_transforms.h"
#include "platform/vector_level.h"
#include "platform/vector_ops.h"

namespace zev {

namespace {

#if defined(__SSE2__)
namespace sse2 {
using V = Vec16;

// The sixteen bytes of `v` in reverse order: the four groups of four, then
// the two pairs in each group, then the two bytes in each pair.
inline __m128i Reverse(__m128i v) {
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// Bits 16 * part to 16 * part + 15 of `bits`, one byte each: the bits
// spread so that bytes 0-7 hold the low byte of the sixteen and bytes 8-15
// the high one, then each byte tested for its own bit.
inline __m128i ByteMask(uint64_t bits, int part) {
  const __m128i bit_of_byte = _mm_set_epi8(static_cast<char>(0x80), 64, 32, 16, 8, 4, 2, 1,
                                           static_cast<char>(0x80), 64, 32, 16, 8, 4, 2, 1);
  __m128i spread = _mm_cvtsi32_si128(static_cast<int>((bits >> (16 * part)) & 0xFFFF));
  spread = _mm_unpacklo_epi8(spread, spread);
  spread = _mm_unpacklo_epi16(spread, spread);
  spread = _mm_unpacklo_epi32(spread, spread);
  return _mm_cmpeq_epi8(_mm_and_si128(spread, bit_of_byte), bit_of_byte);
}

#include "filters/block_edits.inc"
}  // namespace sse2
#endif

#if defined(ZEV_HAVE_AVX2_BUILD)
ZEV_AVX2_BEGIN
namespace avx2 {
using V = Vec32;

// The 32 bytes of `v` in reverse order: each half reversed, then the
// halves swapped.
inline __m256i Reverse(__m256i v) {
  const __m256i reversed_half =
      V::Opaque(_mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13,
                                 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
  return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reversed_half), _MM_SHUFFLE(1, 0, 3, 2));
}

// Bits 32 * part to 32 * part + 31 of `bits`, one byte each: byte i gets
// the byte of the 32 bits that holds its bit, then is tested for it.
inline __m256i ByteMask(uint64_t bits, int part) {
  const __m256i byte_of_bit =
      V::Opaque(_mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2,
                                 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i bit_of_byte =
      V::Opaque(_mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201)));
  const __m256i spread = _mm256_shuffle_epi8(
      _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(bits >> (32 * part)))), byte_of_bit);
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit_of_byte), bit_of_byte);
}

#include "filters/block_edits.inc"
}  // namespace avx2
ZEV_AVX2_END
#endif

// The plain level: the lines found byte by byte, then the block form.
size_t ReverseLinesInBlock(std::string_view lines, char* out) {
  return ForEachRegularLine(lines, out,
                            [](std::string_view line, char* to) { return ReverseText(line, to); });
}

}  // namespace

// Each form takes the widest vectors of the run, down to the plain level.
#if defined(ZEV_HAVE_AVX2_BUILD)
#define ZEV_WIDEST(call)                                  \
  if (VectorLevel() == Vectors::kAvx2) return avx2::call; \
  if (VectorLevel() != Vectors::kPlain) return sse2::call
#elif defined(__SSE2__)
#define ZEV_WIDEST(call) \
  if (VectorLevel() != Vectors::kPlain) return sse2::call
#else
#define ZEV_WIDEST(call)
#endif

FusedResult CapitaliseWordsFused(std::string_view bytes, char* out) {
  ZEV_WIDEST(CapitaliseRegular(bytes.data(), bytes.size(), out));
  return FuseBlockForm(bytes, out, [](std::string_view lines, char* to) {
    CapitaliseWordsInBlock(lines, to);
    return lines.size();
  });
}

FusedResult ReverseTextFused(std::string_view bytes, char* out) {
  ZEV_WIDEST(ReverseRegular(bytes.data(), bytes.size(), out));
  return FuseBlockForm(bytes, out, ReverseLinesInBlock);
}

FusedResult TrimTrailingFused(std::string_view bytes, char* out) {
  ZEV_WIDEST(TrimTrailingRegular(bytes.data(), bytes.size(), out));
  return FuseBlockForm(bytes, out, TrimTrailingInBlock);
}

FusedResult CollapseSpacesFused(std::string_view bytes, char* out) {
  ZEV_WIDEST(CollapseSpacesRegular(bytes.data(), bytes.size(), out));
  return FuseBlockForm(bytes, out, CollapseSpacesInBlock);
}

FusedResult TrimLeadingRegular(std::string_view bytes, char* out) {
  ZEV_WIDEST(TrimLeadingRegular(bytes.data(), bytes.size(), out));
  (void)bytes;
  (void)out;
  return {};
}

#undef ZEV_WIDEST

}  // namespace zev
