// The byte vectors that the fast paths are written in, one set of
// operations per width with the same names, so that one kernel serves every
// width: `Vec16` (SSE2, 16 bytes) and `Vec32` (AVX2, 32 bytes), and on
// 64-bit ARM `Vec16` of NEON (simd/vectors_neon.h). The raw instructions of
// the program are here and nowhere else.
//
// The 32-byte set is compiled for AVX2 alone, between ZEV_AVX2_BEGIN and
// ZEV_AVX2_END, and so must be every function that uses it. A kernel is
// therefore written once in a .inc file against `V` and compiled once per
// level by simd/per_level.inc; simd/dispatch.h hands out the routine of the
// run's level. (A template over the width cannot do this: the compilers
// give a function's target to all its instances alike.)
#ifndef ZEV_SIMD_VECTORS_H_
#define ZEV_SIMD_VECTORS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "simd/level.h"

#if defined(ZEV_SIMD_SSE2)
#include <emmintrin.h>
#endif
#if defined(ZEV_SIMD_AVX2)
#include <immintrin.h>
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

#if defined(ZEV_SIMD_NEON)
#include "simd/vectors_neon.h"
#endif

namespace zev {

#if defined(ZEV_SIMD_SSE2)
struct Vec16 {
  using Reg = __m128i;
  static constexpr int kWidth = 16;
  static Reg Load(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store(char* p, Reg v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  // The same at an address that is a multiple of 16.
  static Reg LoadAligned(const void* p) { return _mm_load_si128(static_cast<const __m128i*>(p)); }
  static void StoreAligned(void* p, Reg v) { _mm_store_si128(static_cast<__m128i*>(p), v); }
  static Reg Splat(int c) { return _mm_set1_epi8(static_cast<char>(c)); }
  static Reg Zero() { return _mm_setzero_si128(); }
  // Bytes 0-7 and 8-15 as numbers, byte 0 and byte 8 the lowest.
  static uint64_t Low64(Reg v) {
#if defined(__x86_64__)
    return static_cast<uint64_t>(_mm_cvtsi128_si64(v));
#else
    alignas(16) unsigned char bytes[16];
    StoreAligned(bytes, v);
    uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
    return word;
#endif
  }
  static uint64_t High64(Reg v) { return Low64(_mm_unpackhi_epi64(v, v)); }
  static Reg Equal(Reg a, Reg b) { return _mm_cmpeq_epi8(a, b); }
  // Bytes compared as signed: right for bytes below 128.
  static Reg Greater(Reg a, Reg b) { return _mm_cmpgt_epi8(a, b); }
  static Reg Less(Reg a, Reg b) { return _mm_cmplt_epi8(a, b); }
  // The smaller byte of each place, as unsigned numbers.
  static Reg Min(Reg a, Reg b) { return _mm_min_epu8(a, b); }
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
  // TopBits of the four vectors of 64 bytes, bit i for byte i of them.
  static uint64_t TopBits64(const Reg (&v)[4]) {
    return uint64_t{TopBits(v[0])} | uint64_t{TopBits(v[1])} << 16 | uint64_t{TopBits(v[2])} << 32 |
           uint64_t{TopBits(v[3])} << 48;
  }
  // Whether any byte of a mask (bytes all ones or all zeros) is set.
  static bool Any(Reg v) { return _mm_movemask_epi8(v) != 0; }
  // Whether any byte is set in both masks.
  static bool AnyBoth(Reg a, Reg b) { return _mm_movemask_epi8(_mm_and_si128(a, b)) != 0; }
  // The byte `c` in every place (Vec32 keeps it from being built again in
  // every pass of a loop).
  static Reg Const(int c) { return Splat(c); }
  // The eight bytes of `word` in every 8-byte half.
  static Reg SplatWord(int64_t word) { return _mm_set1_epi64x(word); }
  // The bytes in reverse order: the four groups of four, then the two pairs
  // in each group, then the two bytes in each pair.
  static Reg Reverse(Reg v) {
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)),
                            _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  }
  // Bits 16 * part to 16 * part + 15 of `bits` as a mask, one byte each:
  // the bits spread so that bytes 0-7 hold the low byte of the sixteen and
  // bytes 8-15 the high one, then each byte tested for its own bit.
  static Reg FromBits(uint64_t bits, int part) {
    const __m128i bit_of_byte = _mm_set_epi8(static_cast<char>(0x80), 64, 32, 16, 8, 4, 2, 1,
                                             static_cast<char>(0x80), 64, 32, 16, 8, 4, 2, 1);
    __m128i spread = _mm_cvtsi32_si128(static_cast<int>((bits >> (16 * part)) & 0xFFFF));
    spread = _mm_unpacklo_epi8(spread, spread);
    spread = _mm_unpacklo_epi16(spread, spread);
    spread = _mm_unpacklo_epi32(spread, spread);
    return _mm_cmpeq_epi8(_mm_and_si128(spread, bit_of_byte), bit_of_byte);
  }
  // The bytes of the 64 at `in` whose bits are set in `keep`, in order, to
  // `out` (which has room for 64).
  static void PackKept(const char* in, uint64_t keep, char* out) {
    for (size_t n = 0; keep != 0; keep &= keep - 1) out[n++] = in[__builtin_ctzll(keep)];
  }
  // The same for the bytes of `v`, 16 of them at most, to `out`.
  static size_t PackKept32(Reg v, uint32_t keep, char* out) {
    alignas(16) char bytes[16];
    StoreAligned(bytes, v);
    size_t n = 0;
    for (keep &= 0xFFFF; keep != 0; keep &= keep - 1) out[n++] = bytes[__builtin_ctz(keep)];
    return n;
  }
  // Whether the byte look-ups and blends of Vec16Avx2 are there.
  static constexpr bool kLookups = false;
};
#endif

#if defined(ZEV_SIMD_AVX2)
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
  static Reg Less(Reg a, Reg b) { return _mm256_cmpgt_epi8(b, a); }
  static Reg Min(Reg a, Reg b) { return _mm256_min_epu8(a, b); }
  static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
  static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
  static Reg Xor(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
  static Reg Add(Reg a, Reg b) { return _mm256_add_epi8(a, b); }
  static Reg Sub(Reg a, Reg b) { return _mm256_sub_epi8(a, b); }
  static Reg AndNot(Reg a, Reg b) { return _mm256_andnot_si256(a, b); }
  // a - b for each byte as unsigned numbers, 0 where b is the larger.
  static Reg SaturatingSub(Reg a, Reg b) { return _mm256_subs_epu8(a, b); }
  // A mask of the bytes from `low` to `high` (0-255, low <= high) as
  // unsigned numbers: those no more than high - low above `low`.
  static Reg InRange(Reg v, int low, int high) {
    const Reg above = Sub(v, Splat(low));
    return Equal(Min(above, Splat(high - low)), above);
  }
  // Byte i of `b` where the top bit of byte i of `mask` is set, else of `a`.
  static Reg Blend(Reg a, Reg b, Reg mask) {
#if ZEV_BLEND_BY_MASKS
    const Reg m = _mm256_cmpgt_epi8(_mm256_setzero_si256(), mask);
    return _mm256_or_si256(_mm256_and_si256(m, b), _mm256_andnot_si256(m, a));
#else
    return _mm256_blendv_epi8(a, b, mask);
#endif
  }
  // Byte i of the result is byte i - N of `v` (0 < N < 16); the first N
  // are the last N bytes of `before`, the vector in front of `v`.
  template <int N>
  static Reg BytesBefore(Reg v, Reg before) {
    // Within each 16-byte half: the half's bytes moved up N, the N bytes in
    // front of the half (the last of `before`, or of v's lower half) in.
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(before, v, 0x21), 16 - N);
  }
  static Reg ByteBefore(Reg v, Reg before) { return BytesBefore<1>(v, before); }
  static uint64_t SumOfBytes(Reg v) {
    const __m256i sums = _mm256_sad_epu8(v, _mm256_setzero_si256());
    const __m128i halves =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<uint64_t>(_mm_cvtsi128_si32(halves)) +
           static_cast<uint64_t>(_mm_extract_epi16(halves, 4));
  }
  static uint32_t TopBits(Reg v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }
  static uint64_t TopBits64(const Reg (&v)[2]) {
    return uint64_t{TopBits(v[0])} | uint64_t{TopBits(v[1])} << 32;
  }
  static bool AnyTop(Reg v) { return !_mm256_testz_si256(v, Splat(0x80)); }
  static bool Any(Reg v) { return !_mm256_testz_si256(v, v); }
  static bool AnyBoth(Reg a, Reg b) { return !_mm256_testz_si256(a, b); }
  static Reg SplatWord(int64_t word) { return _mm256_set1_epi64x(word); }
  // The bytes of `v` whose bits are set in `keep`, in order, to `out`;
  // returns how many. Each group of eight is packed by a byte shuffle, and
  // its store may reach eight bytes past what it keeps, never past 32.
  static size_t PackKept32(Reg v, uint32_t keep, char* out) {
    const __m128i eight = _mm_set1_epi8(8);
    const __m128i halves[2] = {_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)};
    size_t n = 0;
    for (int g = 0; g < 4; ++g) {
      const unsigned bits = (keep >> (8 * g)) & 0xFF;
      __m128i order = _mm_cvtsi64_si128(static_cast<long long>(kPackOrder[bits]));
      if (g & 1) order = _mm_add_epi8(order, eight);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n),
                       _mm_shuffle_epi8(halves[g >> 1], order));
      n += static_cast<size_t>(__builtin_popcount(bits));
    }
    return n;
  }
  // The byte look-ups of AVX2, in each 16-byte half, as Vec16Avx2 has them.
  static constexpr bool kLookups = true;
  // A table for Lookup: the 16 bytes at `p` in both halves.
  static Reg Table(const void* p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p)));
  }
  // Byte i of the result is byte index[i] & 15 of the 16-byte half of
  // `table` that holds byte i, or 0 where the top bit of index[i] is set.
  static Reg Lookup(Reg table, Reg index) { return _mm256_shuffle_epi8(table, index); }
  // Each byte's top four bits, as a number 0-15.
  static Reg HighNibbles(Reg v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(15));
  }
  // A mask for Blend from bit `kBit` of each byte: the top bit of byte i of
  // the result is bit kBit of byte i of `v` (its other bits are of no use).
  template <int kBit>
  static Reg BitToTop(Reg v) {
    return _mm256_slli_epi16(v, 7 - kBit);
  }
  // Each 16-byte half reversed, then the halves swapped.
  static Reg Reverse(Reg v) {
    const __m256i reversed_half =
        Opaque(_mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13,
                                12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reversed_half), _MM_SHUFFLE(1, 0, 3, 2));
  }
  // Bits 32 * part to 32 * part + 31 of `bits` as a mask, one byte each:
  // byte i gets the byte of the 32 bits that holds its bit, then is tested
  // for it.
  static Reg FromBits(uint64_t bits, int part) {
    const __m256i byte_of_bit =
        Opaque(_mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2,
                                2, 3, 3, 3, 3, 3, 3, 3, 3));
    const __m256i bit_of_byte =
        Opaque(_mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201)));
    const __m256i spread = _mm256_shuffle_epi8(
        _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(bits >> (32 * part)))),
        byte_of_bit);
    return _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit_of_byte), bit_of_byte);
  }
  // The bytes of the 64 at `in` whose bits are set in `keep`, in order, to
  // `out`: a group of eight bytes at a time packed by a byte shuffle; each
  // group's store may reach past what it keeps, never past the 64 bytes.
  static void PackKept(const char* in, uint64_t keep, char* out) {
    size_t n = 0;
    for (int g = 0; g < 8; ++g) {
      const unsigned bits = static_cast<unsigned>(keep >> (8 * g)) & 0xFF;
      const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + 8 * g));
      const __m128i order = _mm_cvtsi64_si128(static_cast<long long>(kPackOrder[bits]));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n), _mm_shuffle_epi8(bytes, order));
      n += static_cast<size_t>(__builtin_popcount(bits));
    }
  }
};

// The 16-byte vectors with the instructions that come with AVX2: byte
// look-ups in a 16-byte table, blends and whole-vector byte shifts.
struct Vec16Avx2 : Vec16 {
  static constexpr bool kLookups = true;
  // Byte i of the result is byte index[i] & 15 of `table`, or 0 where the
  // top bit of index[i] is set.
  static Reg Lookup(Reg table, Reg index) { return _mm_shuffle_epi8(table, index); }
  // `b` where the top bit of the byte of `mask` is set, `a` elsewhere.
  static Reg Blend(Reg a, Reg b, Reg mask) {
#if ZEV_BLEND_BY_MASKS
    const Reg m = _mm_cmpgt_epi8(_mm_setzero_si128(), mask);
    return _mm_or_si128(_mm_and_si128(m, b), _mm_andnot_si128(m, a));
#else
    return _mm_blendv_epi8(a, b, mask);
#endif
  }
  // Byte i of the result is byte i - N of `v`, zeros in front.
  template <int N>
  static Reg ShiftUp(Reg v) {
    return _mm_slli_si128(v, N);
  }
  // Each byte's top four bits, as a number 0-15.
  static Reg HighNibbles(Reg v) { return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(15)); }
};
ZEV_AVX2_END
#endif

}  // namespace zev

#endif  // ZEV_SIMD_VECTORS_H_
