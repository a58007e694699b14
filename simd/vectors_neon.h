// The 16-byte vectors of 64-bit ARM (NEON, part of every AArch64
// processor): `Vec16` with the operations and meanings of the SSE2 one in
// simd/vectors.h, so that the kernels written for it compile here unchanged,
// and with the byte look-ups, blends and byte shifts that x86 has only from
// AVX2 on (kLookups).
//
// NEON has no instruction that gathers the top bits of the bytes into a
// number. TopBits keeps x86's meaning, one bit per byte in byte order,
// because the kernels shift and join the masks of several vectors into
// one 64-bit mask per block: each byte's top bit is spread to a mask, kept
// only at the byte's own bit of its half, and the halves added up pairwise.
//
// Included by simd/vectors.h only.
#ifndef ZEV_SIMD_VECTORS_NEON_H_
#define ZEV_SIMD_VECTORS_NEON_H_

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

namespace zev {

struct Vec16 {
  using Reg = uint8x16_t;
  static constexpr int kWidth = 16;
  static Reg Load(const char* p) { return vld1q_u8(reinterpret_cast<const uint8_t*>(p)); }
  static void Store(char* p, Reg v) { vst1q_u8(reinterpret_cast<uint8_t*>(p), v); }
  // The same at an address that is a multiple of 16 (any address does).
  static Reg LoadAligned(const void* p) { return vld1q_u8(static_cast<const uint8_t*>(p)); }
  static void StoreAligned(void* p, Reg v) { vst1q_u8(static_cast<uint8_t*>(p), v); }
  static Reg Splat(int c) { return vdupq_n_u8(static_cast<uint8_t>(c)); }
  // `v`, which the compiler then cannot see into: a constant made so is
  // kept in a register, not built again in every pass of a loop.
  static Reg Opaque(Reg v) {
    asm("" : "+w"(v));
    return v;
  }
  static Reg Zero() { return vdupq_n_u8(0); }
  // Bytes 0-7 and 8-15 as numbers, byte 0 and byte 8 the lowest: lanes are
  // numbered from the register's low bits in either byte order.
  static uint64_t Low64(Reg v) { return vgetq_lane_u64(vreinterpretq_u64_u8(v), 0); }
  static uint64_t High64(Reg v) { return vgetq_lane_u64(vreinterpretq_u64_u8(v), 1); }
  static Reg Equal(Reg a, Reg b) { return vceqq_u8(a, b); }
  // Bytes compared as signed: right for bytes below 128.
  static Reg Greater(Reg a, Reg b) {
    return vcgtq_s8(vreinterpretq_s8_u8(a), vreinterpretq_s8_u8(b));
  }
  static Reg Less(Reg a, Reg b) { return vcltq_s8(vreinterpretq_s8_u8(a), vreinterpretq_s8_u8(b)); }
  // The smaller byte of each place, as unsigned numbers.
  static Reg Min(Reg a, Reg b) { return vminq_u8(a, b); }
  static Reg And(Reg a, Reg b) { return vandq_u8(a, b); }
  static Reg Or(Reg a, Reg b) { return vorrq_u8(a, b); }
  static Reg Xor(Reg a, Reg b) { return veorq_u8(a, b); }
  static Reg Add(Reg a, Reg b) { return vaddq_u8(a, b); }
  static Reg Sub(Reg a, Reg b) { return vsubq_u8(a, b); }
  // ~a & b.
  static Reg AndNot(Reg a, Reg b) { return vbicq_u8(b, a); }
  // a - b for each byte as unsigned numbers, 0 where b is the larger.
  static Reg SaturatingSub(Reg a, Reg b) { return vqsubq_u8(a, b); }
  // A mask of the bytes from `low` to `high` (0-255, low <= high) as
  // unsigned numbers.
  static Reg InRange(Reg v, int low, int high) {
    return vcleq_u8(vsubq_u8(v, Splat(low)), Splat(high - low));
  }
  // Byte i of the result is byte i - N of `v` (0 < N < 16); the first N
  // are the last N bytes of `before`, the vector in front of `v`.
  template <int N>
  static Reg BytesBefore(Reg v, Reg before) {
    static_assert(N > 0 && N < 16);
    return vextq_u8(before, v, 16 - N);
  }
  static Reg ByteBefore(Reg v, Reg before) { return BytesBefore<1>(v, before); }
  // The sum of the bytes as unsigned numbers.
  static uint64_t SumOfBytes(Reg v) { return vaddlvq_u8(v); }
  // Bit i set when the top bit of byte i is.
  static uint32_t TopBits(Reg v) {
    const uint8x16_t bit_of_byte = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t sums = vandq_u8(vcltzq_s8(vreinterpretq_s8_u8(v)), bit_of_byte);
    // Pairs, fours, eights: lane 0 then holds bits 0-7, lane 1 bits 8-15.
    sums = vpaddq_u8(sums, sums);
    sums = vpaddq_u8(sums, sums);
    sums = vpaddq_u8(sums, sums);
    return vgetq_lane_u16(vreinterpretq_u16_u8(sums), 0);
  }
  // TopBits of the four vectors of 64 bytes, bit i for byte i of them: the
  // same steps as TopBits, the four vectors' pairs added up together.
  static uint64_t TopBits64(const Reg (&v)[4]) {
    const uint8x16_t bit_of_byte = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    uint8x16_t sums[4];
    for (int k = 0; k < 4; ++k)
      sums[k] = vandq_u8(vcltzq_s8(vreinterpretq_s8_u8(v[k])), bit_of_byte);
    // Lanes 0-7 then hold bits 0-7, 8-15, ..., 56-63.
    const uint8x16_t pairs = vpaddq_u8(vpaddq_u8(sums[0], sums[1]), vpaddq_u8(sums[2], sums[3]));
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(pairs, pairs)), 0);
  }
  // Whether the top bit of any byte is set.
  static bool AnyTop(Reg v) { return vmaxvq_u8(v) >= 0x80; }
  // Whether any byte of a mask (bytes all ones or all zeros) is set.
  static bool Any(Reg v) { return vmaxvq_u32(vreinterpretq_u32_u8(v)) != 0; }
  // Whether any byte is set in both masks.
  static bool AnyBoth(Reg a, Reg b) { return Any(vandq_u8(a, b)); }
  static Reg Const(int c) { return Splat(c); }
  // The eight bytes of `word` in every 8-byte half, its lowest byte first.
  static Reg SplatWord(int64_t word) {
    return vreinterpretq_u8_u64(vdupq_n_u64(static_cast<uint64_t>(word)));
  }
  // The bytes in reverse order: within each half, then the halves swapped.
  static Reg Reverse(Reg v) {
    const uint8x16_t halves_reversed = vrev64q_u8(v);
    return vextq_u8(halves_reversed, halves_reversed, 8);
  }
  // Bits 16 * part to 16 * part + 15 of `bits` as a mask, one byte each:
  // the low byte of the sixteen in bytes 0-7, the high one in 8-15, each
  // byte tested for its own bit.
  static Reg FromBits(uint64_t bits, int part) {
    const uint8x16_t bit_of_byte = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const unsigned sixteen = static_cast<unsigned>(bits >> (16 * part)) & 0xFFFF;
    const uint8x16_t spread = vcombine_u8(vdup_n_u8(static_cast<uint8_t>(sixteen & 0xFF)),
                                          vdup_n_u8(static_cast<uint8_t>(sixteen >> 8)));
    return vtstq_u8(spread, bit_of_byte);
  }
  // The bytes of the 64 at `in` whose bits are set in `keep`, in order, to
  // `out`: a group of eight at a time packed by a table look-up; each
  // group's store may reach past what it keeps, never past the 64 bytes.
  static void PackKept(const char* in, uint64_t keep, char* out) {
    size_t n = 0;
    for (int g = 0; g < 8; ++g) {
      const unsigned bits = static_cast<unsigned>(keep >> (8 * g)) & 0xFF;
      const uint8x8_t bytes = vld1_u8(reinterpret_cast<const uint8_t*>(in + 8 * g));
      const uint8x8_t order = vcreate_u8(kPackOrder[bits]);
      vst1_u8(reinterpret_cast<uint8_t*>(out + n), vtbl1_u8(bytes, order));
      n += static_cast<size_t>(__builtin_popcount(bits));
    }
  }
  // The bytes of `v` whose bits are set in `keep` (16 of them at most), in
  // order, to `out`; returns how many. The stores may reach past what they
  // keep, never past 16 bytes.
  static size_t PackKept32(Reg v, uint32_t keep, char* out) {
    const unsigned low = keep & 0xFF;
    const unsigned high = (keep >> 8) & 0xFF;
    vst1_u8(reinterpret_cast<uint8_t*>(out), vtbl1_u8(vget_low_u8(v), vcreate_u8(kPackOrder[low])));
    const size_t n = static_cast<size_t>(__builtin_popcount(low));
    vst1_u8(reinterpret_cast<uint8_t*>(out + n),
            vtbl1_u8(vget_high_u8(v), vcreate_u8(kPackOrder[high])));
    return n + static_cast<size_t>(__builtin_popcount(high));
  }

  // The byte look-ups, blends and whole-vector byte shifts.
  static constexpr bool kLookups = true;
  // A table for Lookup: the 16 bytes at `p`.
  static Reg Table(const void* p) { return vld1q_u8(static_cast<const uint8_t*>(p)); }
  // Byte i of the result is byte index[i] & 15 of `table`, or 0 where the
  // top bit of index[i] is set.
  static Reg Lookup(Reg table, Reg index) {
    return vqtbl1q_u8(table, vandq_u8(index, Splat(0x8F)));
  }
  // A mask for Blend from bit `kBit` of each byte: the top bit of byte i of
  // the result is bit kBit of byte i of `v` (its other bits are of no use).
  template <int kBit>
  static Reg BitToTop(Reg v) {
    return vshlq_n_u8(v, 7 - kBit);
  }
  // `b` where the top bit of the byte of `mask` is set, `a` elsewhere.
  static Reg Blend(Reg a, Reg b, Reg mask) {
    return vbslq_u8(vcltzq_s8(vreinterpretq_s8_u8(mask)), b, a);
  }
  // Byte i of the result is byte i - N of `v`, zeros in front.
  template <int N>
  static Reg ShiftUp(Reg v) {
    static_assert(N > 0 && N < 16);
    return vextq_u8(Zero(), v, 16 - N);
  }
  // Each byte's top four bits, as a number 0-15.
  static Reg HighNibbles(Reg v) { return vshrq_n_u8(v, 4); }
};

}  // namespace zev

#endif  // ZEV_SIMD_VECTORS_NEON_H_
