// The byte-vector operations that the wider fast paths are written in, one
// set per width with the same names, so that one kernel serves both widths:
// `Vec16` (SSE2, 16 bytes) and `Vec32` (AVX2, 32 bytes).
//
// The 32-byte set is compiled for AVX2 alone, between ZEV_AVX2_BEGIN and
// ZEV_AVX2_END, and so must be every function that uses it. A kernel is
// therefore written once in a .inc file against `V` and included twice:
//
//   namespace sse2 { using V = Vec16;
//   #include "kernel.inc"
//   }
//   ZEV_AVX2_BEGIN
//   namespace avx2 { using V = Vec32;
//   #include "kernel.inc"
//   }
//   ZEV_AVX2_END
//
// and the caller takes avx2:: only where VectorLevel() is Vectors::kAvx2.
// (A template over the width cannot do this: the compilers give a
// function's target to all its instances alike.)
#ifndef ZEV_PLATFORM_VECTOR_OPS_H_
#define ZEV_PLATFORM_VECTOR_OPS_H_

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZEV_HAVE_AVX2_BUILD 1
#if defined(__clang__)
#define ZEV_AVX2_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define ZEV_AVX2_END _Pragma("clang attribute pop")
#else
#define ZEV_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define ZEV_AVX2_END _Pragma("GCC pop_options")
#endif
// GCC 12 folds the byte blends as if the mask's bytes were `char`, so where
// char is unsigned no byte counts as having its top bit set and the blend
// always gives its first operand. There the blends pick by whole masks.
#if defined(__CHAR_UNSIGNED__) && !defined(__clang__)
#define ZEV_BLEND_BY_MASKS 1
#else
#define ZEV_BLEND_BY_MASKS 0
#endif
#endif

namespace zev {

#if defined(__SSE2__)
struct Vec16 {
  using Reg = __m128i;
  static constexpr int kWidth = 16;
  static Reg Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(char* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  static Reg Splat(int c) { return _mm_set1_epi8(static_cast<char>(c)); }
  static Reg Zero() { return _mm_setzero_si128(); }
  static Reg Equal(Reg a, Reg b) { return _mm_cmpeq_epi8(a, b); }
  // Bytes compared as signed: right for bytes below 128.
  static Reg Greater(Reg a, Reg b) { return _mm_cmpgt_epi8(a, b); }
  static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
  static Reg Xor(Reg a, Reg b) { return _mm_xor_si128(a, b); }
  static Reg Add(Reg a, Reg b) { return _mm_add_epi8(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm_sub_epi8(a, b); }
  // ~a & b.
  static Reg AndNot(Reg a, Reg b) { return _mm_andnot_si128(a, b); }
  // Byte i of the result is byte i - 1 of `v`; byte 0 is the last byte of
  // `before`, the vector in front of `v`.
  static Reg ByteBefore(Reg v, Reg before) {
    return _mm_or_si128(_mm_slli_si128(v, 1), _mm_srli_si128(before, 15));
  }
  // The sum of the bytes as unsigned numbers.
  static uint64_t SumOfBytes(Reg v) {
    const __m128i sums = _mm_sad_epu8(v, _mm_setzero_si128());
    return static_cast<uint64_t>(_mm_cvtsi128_si32(sums)) +
           static_cast<uint64_t>(_mm_extract_epi16(sums, 4));
  }
  // Bit i set when the top bit of byte i is.
  static uint32_t TopBits(Reg v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }
  // Whether the top bit of any byte is set.
  static bool AnyTop(Reg v) { return _mm_movemask_epi8(v) != 0; }
  // Whether any byte of a mask (bytes all ones or all zeros) is set.
  static bool Any(Reg v) { return _mm_movemask_epi8(v) != 0; }
  // The byte `c` in every place (Vec32 keeps it from being built again in
  // every pass of a loop).
  static Reg Const(int c) { return Splat(c); }
};
#endif

#if defined(ZEV_HAVE_AVX2_BUILD)
ZEV_AVX2_BEGIN
struct Vec32 {
  using Reg = __m256i;
  static constexpr int kWidth = 32;
  static Reg Load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
  static void Store(char* p, Reg v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
  static Reg Splat(int c) { return _mm256_set1_epi8(static_cast<char>(c)); }
  // `v`, which the compiler then cannot see into: in a loop short of
  // registers a constant made so is kept or spilled, not built again (three
  // instructions) in every pass.
  static Reg Opaque(Reg v) {
    asm("" : "+x"(v));
    return v;
  }
  static Reg Const(int c) { return Opaque(Splat(c)); }
  static Reg Zero() { return _mm256_setzero_si256(); }
  static Reg Equal(Reg a, Reg b) { return _mm256_cmpeq_epi8(a, b); }
  static Reg Greater(Reg a, Reg b) { return _mm256_cmpgt_epi8(a, b); }
  static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
  static Reg Xor(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
  static Reg Add(Reg a, Reg b) { return _mm256_add_epi8(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm256_sub_epi8(a, b); }
  static Reg AndNot(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }
  // Byte i of `b` where the top bit of byte i of `mask` is set, else of `a`.
  static Reg Blend(Reg a, Reg b, Reg mask) {
#if ZEV_BLEND_BY_MASKS
    const Reg m = _mm256_cmpgt_epi8(_mm256_setzero_si256(), mask);
    return _mm256_or_si256(_mm256_and_si256(m, b), _mm256_andnot_si256(m, a));
#else
    return _mm256_blendv_epi8(a, b, mask);
#endif
  }
  static Reg ByteBefore(Reg v, Reg before) {
    // Within each 16-byte half: the half's bytes moved up one, the byte in
    // front of the half (the last of `before`, or of v's lower half) in.
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(before, v, 0x21), 15);
  }
  static uint64_t SumOfBytes(Reg v) {
    const __m256i sums = _mm256_sad_epu8(v, _mm256_setzero_si256());
    const __m128i halves =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<uint64_t>(_mm_cvtsi128_si32(halves)) +
           static_cast<uint64_t>(_mm_extract_epi16(halves, 4));
  }
  static uint32_t TopBits(Reg v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }
  static bool AnyTop(Reg v) { return !_mm256_testz_si256(v, Splat(0x80)); }
  static bool Any(Reg v) { return !_mm256_testz_si256(v, v); }
};

// Vec32::Blend on 16 bytes, for the 16-byte steps of the AVX2 kernels.
inline __m128i Blend16(__m128i a, __m128i b, __m128i mask) {
#if ZEV_BLEND_BY_MASKS
  const __m128i m = _mm_cmpgt_epi8(_mm_setzero_si128(), mask);
  return _mm_or_si128(_mm_and_si128(m, b), _mm_andnot_si128(m, a));
#else
  return _mm_blendv_epi8(a, b, mask);
#endif
}
ZEV_AVX2_END
#endif

// For each set of bits of an 8-byte group that are kept, the byte
// positions of the kept ones in order, one per byte: the order of a byte
// shuffle that packs them to the front.
constexpr uint64_t PackOrder(unsigned keep) {
  uint64_t order = 0;
  int k = 0;
  for (int b = 0; b < 8; ++b) {
    if ((keep >> b) & 1) order |= static_cast<uint64_t>(b) << (8 * k++);
  }
  return order;
}

struct PackOrderTable {
  constexpr PackOrderTable() {
    for (unsigned keep = 0; keep < 256; ++keep) order[keep] = PackOrder(keep);
  }
  constexpr uint64_t operator[](unsigned keep) const { return order[keep]; }
  uint64_t order[256] = {};
};

inline constexpr PackOrderTable kPackOrder;

}  // namespace zev

#endif  // ZEV_PLATFORM_VECTOR_OPS_H_
