// The operations of the 16-byte vectors (SSE2 on x86, NEON on 64-bit ARM)
// against what each says it does, written as loops over the bytes: on
// random bytes, with the bytes whose sign or top bit matters (0, 127, 128,
// 255) mixed in. They run where the run has vectors (the vector type comes
// from WithVectors16), so at the plain level they are skipped.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "simd/dispatch.h"

namespace zev {
namespace {

using Bytes = std::array<unsigned char, 16>;

// Copies a vector to a plain array so that EXPECT_EQ can compare and print it. The array is
// aligned to 16 because it is filled through the aligned store.
template <typename W>
Bytes Out(typename W::Reg v) {
  alignas(16) Bytes bytes;
  W::StoreAligned(bytes.data(), v);
  return bytes;
}

// Bytes promises no 16-byte alignment, so Load has to work from whatever address it is given.
template <typename W>
typename W::Reg In(const Bytes& bytes) {
  return W::Load(reinterpret_cast<const char*>(bytes.data()));
}

// Runs `check`, a generic lambda, with the run's 16-byte vectors, or skips
// the test.
template <typename Check>
void RunWithVectors16(Check check) {
  // GTEST_SKIP returns from this function only, which is enough because nothing follows it here or
  // in the tests that call it.
  if (!WithVectors16(check)) GTEST_SKIP() << "the run has no vectors";
}

// Random bytes, a quarter of them from the edges of the signed and
// unsigned ranges; every few vectors a mask (bytes 0 or 255 only).
class Samples {
 public:
  Bytes Next() {
    Bytes bytes;
    // Counts calls, not rounds: the third, sixth and ninth vectors are masks. A check that draws
    // two vectors a round gets its masks in `a` and in `b` by turns.
    const bool mask = ++count_ % 3 == 0;
    for (unsigned char& b : bytes) {
      static constexpr unsigned char kEdges[] = {0, 1, 127, 128, 255, 0x1A, '\n', '\r'};
      const unsigned r = static_cast<unsigned>(random_());
      if (mask) {
        b = (r & 1) ? 255 : 0;
      } else {
        // Separate bits of r make separate choices: the lowest two decide whether to take an edge,
        // the next three which one, and bits 8 to 15 give the random byte. With r = 20 the lowest
        // two bits are 0 and 20 >> 2 is 5, so the byte is 0x1A.
        b = (r & 3) == 0 ? kEdges[(r >> 2) % 8] : static_cast<unsigned char>(r >> 8);
      }
    }
    return bytes;
  }

 private:
  // The fixed seed gives each new Samples the same sequence, so a failing round fails again on the
  // next run.
  std::mt19937 random_{27};
  int count_ = 0;
};

constexpr int kRounds = 2000;

signed char Signed(unsigned char b) { return static_cast<signed char>(b); }
unsigned char MaskOf(bool set) { return set ? 255 : 0; }

// Computes each result byte by byte before it asks the vectors. Greater and Less compare signed
// bytes but Min compares unsigned ones: for 200 and 100, Greater gives 0 (-56 is not above 100)
// and Min gives 100.
template <typename W>
void CheckBytewiseOperations() {
  Samples samples;
  for (int round = 0; round < kRounds; ++round) {
    const Bytes a = samples.Next();
    const Bytes b = samples.Next();
    Bytes equal, greater, less, min, and_, or_, xor_, add, sub, and_not;
    for (int i = 0; i < 16; ++i) {
      equal[i] = MaskOf(a[i] == b[i]);
      greater[i] = MaskOf(Signed(a[i]) > Signed(b[i]));
      less[i] = MaskOf(Signed(a[i]) < Signed(b[i]));
      min[i] = a[i] < b[i] ? a[i] : b[i];
      and_[i] = a[i] & b[i];
      or_[i] = a[i] | b[i];
      xor_[i] = a[i] ^ b[i];
      // The operands are promoted to int, so the cast does the wrapping that is expected of the
      // vectors: 200 + 100 gives 44, and below 100 - 200 gives 156.
      add[i] = static_cast<unsigned char>(a[i] + b[i]);
      sub[i] = static_cast<unsigned char>(a[i] - b[i]);
      // The first operand is the one inverted: 0xF0 and 0xFF give 0x0F. Swapped operands would
      // give 0.
      and_not[i] = static_cast<unsigned char>(~a[i] & b[i]);
    }
    const typename W::Reg va = In<W>(a);
    const typename W::Reg vb = In<W>(b);
    EXPECT_EQ(Out<W>(W::Equal(va, vb)), equal);
    EXPECT_EQ(Out<W>(W::Greater(va, vb)), greater);
    EXPECT_EQ(Out<W>(W::Less(va, vb)), less);
    EXPECT_EQ(Out<W>(W::Min(va, vb)), min);
    EXPECT_EQ(Out<W>(W::And(va, vb)), and_);
    EXPECT_EQ(Out<W>(W::Or(va, vb)), or_);
    EXPECT_EQ(Out<W>(W::Xor(va, vb)), xor_);
    EXPECT_EQ(Out<W>(W::Add(va, vb)), add);
    EXPECT_EQ(Out<W>(W::Sub(va, vb)), sub);
    EXPECT_EQ(Out<W>(W::AndNot(va, vb)), and_not);
    // Stops at the first bad round, so one broken operation does not report up to 2000 times.
    if (::testing::Test::HasFailure()) return;
  }
}

template <typename W>
void CheckSplatsAndNumbers() {
  // Some bytes appear in both spellings, 255 and -1 or 128 and -128, and each pair must give the
  // same vector.
  for (int c : {0, 1, 10, 127, 128, 255, -1, -128, -32}) {
    Bytes expected;
    expected.fill(static_cast<unsigned char>(c));
    EXPECT_EQ(Out<W>(W::Splat(c)), expected) << c;
    EXPECT_EQ(Out<W>(W::Const(c)), expected) << c;
  }
  EXPECT_EQ(Out<W>(W::Zero()), Bytes{});
  // All bytes differ, so a wrong byte order shows. Byte 0 is the lowest of the number, and 0xF0 at
  // the end sets the top bit of the high half.
  const Bytes counting = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0xF0};
  EXPECT_EQ(W::Low64(In<W>(counting)), uint64_t{0x0807060504030201});
  EXPECT_EQ(W::High64(In<W>(counting)), uint64_t{0xF00F0E0D0C0B0A09});
  const Bytes word = {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,
                      0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01};
  EXPECT_EQ(Out<W>(W::SplatWord(int64_t{0x0123456789ABCDEF})), word);
  Bytes minus_one;
  minus_one.fill(255);
  EXPECT_EQ(Out<W>(W::SplatWord(-1)), minus_one);
}

template <typename W>
void CheckWholeVectorOperations() {
  Samples samples;
  for (int round = 0; round < kRounds; ++round) {
    const Bytes v = samples.Next();
    const Bytes before = samples.Next();
    Bytes shifted, reversed;
    uint32_t tops = 0;
    uint64_t sum = 0;
    bool any = false;
    for (int i = 0; i < 16; ++i) {
      // The vector moves up one place and the last byte of `before` fills place 0, as when a text
      // is read 16 bytes at a time and each byte needs its predecessor.
      shifted[i] = i == 0 ? before[15] : v[i - 1];
      reversed[i] = v[15 - i];
      tops |= static_cast<uint32_t>(v[i] >> 7) << i;
      sum += v[i];
      any = any || v[i] != 0;
    }
    const typename W::Reg vv = In<W>(v);
    EXPECT_EQ(Out<W>(W::ByteBefore(vv, In<W>(before))), shifted);
    EXPECT_EQ(Out<W>(W::Reverse(vv)), reversed);
    EXPECT_EQ(W::TopBits(vv), tops);
    const Bytes more[3] = {samples.Next(), samples.Next(), samples.Next()};
    const typename W::Reg four[4] = {vv, In<W>(more[0]), In<W>(more[1]), In<W>(more[2])};
    // The first vector fills bits 0 to 15; vector k of `more` starts at bit 16 * k + 16, so the
    // last one ends at bit 63.
    uint64_t tops64 = tops;
    for (int k = 0; k < 3; ++k) {
      for (int i = 0; i < 16; ++i)
        tops64 |= static_cast<uint64_t>(more[k][i] >> 7) << (16 * k + 16 + i);
    }
    EXPECT_EQ(W::TopBits64(four), tops64);
    EXPECT_EQ(W::AnyTop(vv), tops != 0);
    EXPECT_EQ(W::SumOfBytes(vv), sum);
    // Any and AnyBoth are for masks.
    const typename W::Reg mask = W::Greater(W::Zero(), vv);
    // As a signed byte, v is below zero just when its top bit is set, so the mask has a 255
    // wherever `tops` has a bit.
    EXPECT_EQ(W::Any(mask), tops != 0);
    const Bytes other = samples.Next();
    uint32_t both = 0;
    // Both tops must be set at the same place: one at byte 2 and another at byte 5 do not count.
    for (int i = 0; i < 16; ++i) both |= static_cast<uint32_t>(v[i] >> 7 & other[i] >> 7) << i;
    EXPECT_EQ(W::AnyBoth(mask, W::Greater(W::Zero(), In<W>(other))), both != 0);
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_FALSE(W::Any(W::Zero()));
  EXPECT_EQ(W::TopBits(W::Splat(0x80)), 0xFFFFu);
  EXPECT_EQ(W::TopBits(W::Splat(0x7F)), 0u);
}

template <typename W>
void CheckMasksFromBitsAndPackedBytes() {
  std::mt19937_64 random(27);
  Samples samples;
  for (int round = 0; round < kRounds; ++round) {
    uint64_t bits = random();
    // Varies the density: the AND leaves about a quarter of the bits set, the OR below about three
    // quarters, and the other rounds about half.
    if (round % 4 == 1) bits &= random();
    if (round % 4 == 2) bits |= random();
    for (int part = 0; part < 4; ++part) {
      Bytes expected;
      // Part p takes bits 16 * p to 16 * p + 15, lowest bit first: byte 3 of part 2 comes from bit
      // 35.
      for (int i = 0; i < 16; ++i) expected[i] = MaskOf((bits >> (16 * part + i)) & 1);
      EXPECT_EQ(Out<W>(W::FromBits(bits, part)), expected) << bits << " part " << part;
    }
    // PackKept: the kept bytes of 64, in order; the rest of `out` is room.
    alignas(16) char in[64];
    for (int k = 0; k < 64; k += 16) std::memcpy(in + k, samples.Next().data(), 16);
    std::string kept;
    for (int i = 0; i < 64; ++i) {
      if ((bits >> i) & 1) kept += in[i];
    }
    char out[64];
    W::PackKept(in, bits, out);
    EXPECT_EQ(std::string(out, kept.size()), kept) << bits;
    // PackKept32: the kept bytes of one vector; bits above 16 are not looked at.
    const uint32_t keep = static_cast<uint32_t>(bits >> 16);
    std::string kept16;
    for (int i = 0; i < 16; ++i) {
      if ((keep >> i) & 1) kept16 += in[i];
    }
    char out16[16];
    const size_t n = W::PackKept32(W::Load(in), keep, out16);
    EXPECT_EQ(std::string(out16, n), kept16) << keep;
    if (::testing::Test::HasFailure()) return;
  }
}

// The byte look-ups, blends and shifts, and the operations that come with
// them.
template <typename L>
void CheckLookupsBlendsAndShifts() {
  Samples samples;
  auto in = [](const Bytes& bytes) { return L::Load(reinterpret_cast<const char*>(bytes.data())); };
  for (int round = 0; round < kRounds; ++round) {
    const Bytes table = samples.Next();
    const Bytes index = samples.Next();
    const Bytes a = samples.Next();
    const Bytes b = samples.Next();
    Bytes looked_up, blended, high, up1, up2, up4, up8, saturated, in_range, before3;
    uint32_t bit5 = 0;
    const int low = index[0];
    // Keeps low <= top <= 255, and the divisor is at least 1. With low 250 and index[1] 20, 20 % 6
    // is 2 and top is 252.
    const int top = low + (index[1] % (256 - low));
    for (int i = 0; i < 16; ++i) {
      saturated[i] = a[i] > b[i] ? static_cast<unsigned char>(a[i] - b[i]) : 0;
      in_range[i] = MaskOf(a[i] >= low && a[i] <= top);
      // The last three bytes of b come first, then a[0] to a[12].
      before3[i] = i >= 3 ? a[i - 3] : b[13 + i];
      bit5 |= static_cast<uint32_t>(a[i] >> 5 & 1) << i;
      // An index with its top bit set gives 0. Otherwise only the low four bits count: 0x73 reads
      // table[3].
      looked_up[i] = (index[i] & 0x80) ? 0 : table[index[i] & 15];
      blended[i] = (index[i] & 0x80) ? b[i] : a[i];
      high[i] = static_cast<unsigned char>(a[i] >> 4);
      up1[i] = i >= 1 ? a[i - 1] : 0;
      up2[i] = i >= 2 ? a[i - 2] : 0;
      up4[i] = i >= 4 ? a[i - 4] : 0;
      up8[i] = i >= 8 ? a[i - 8] : 0;
    }
    EXPECT_EQ(Out<L>(L::Lookup(in(table), in(index))), looked_up);
    // A table loaded beforehand with Table must give the same answers as one passed as a plain
    // vector.
    EXPECT_EQ(Out<L>(L::Lookup(L::Table(table.data()), in(index))), looked_up);
    EXPECT_EQ(Out<L>(L::SaturatingSub(in(a), in(b))), saturated);
    EXPECT_EQ(Out<L>(L::InRange(in(a), low, top)), in_range) << low << "-" << top;
    EXPECT_EQ(Out<L>(L::template BytesBefore<3>(in(a), in(b))), before3);
    // Only the top bits are compared, so BitToTop may leave anything in the lower seven.
    EXPECT_EQ(L::TopBits(L::template BitToTop<5>(in(a))), bit5);
    EXPECT_EQ(Out<L>(L::Blend(in(a), in(b), in(index))), blended);
    EXPECT_EQ(Out<L>(L::HighNibbles(in(a))), high);
    EXPECT_EQ(Out<L>(L::template ShiftUp<1>(in(a))), up1);
    EXPECT_EQ(Out<L>(L::template ShiftUp<2>(in(a))), up2);
    EXPECT_EQ(Out<L>(L::template ShiftUp<4>(in(a))), up4);
    EXPECT_EQ(Out<L>(L::template ShiftUp<8>(in(a))), up8);
    if (::testing::Test::HasFailure()) return;
  }
}

template <typename W>
void CheckLookupsIfAny() {
  // The branch must be decided at compile time: a plain `if` would still instantiate the look-up
  // check for vectors that lack those operations.
  if constexpr (W::kLookups) {
    CheckLookupsBlendsAndShifts<W>();
  } else {
    GTEST_SKIP() << "these 16-byte vectors have no look-ups";
  }
}

TEST(Vectors16, BytewiseOperations) {
  // The lambda's argument only carries the vector type; decltype passes it on as the template
  // argument.
  RunWithVectors16([](auto vectors) { CheckBytewiseOperations<decltype(vectors)>(); });
}
TEST(Vectors16, SplatsAndNumbers) {
  RunWithVectors16([](auto vectors) { CheckSplatsAndNumbers<decltype(vectors)>(); });
}
TEST(Vectors16, WholeVectorOperations) {
  RunWithVectors16([](auto vectors) { CheckWholeVectorOperations<decltype(vectors)>(); });
}
TEST(Vectors16, MasksFromBitsAndPackedBytes) {
  RunWithVectors16([](auto vectors) { CheckMasksFromBitsAndPackedBytes<decltype(vectors)>(); });
}
// The look-ups where the 16-byte vectors have them (NEON's).
TEST(Vectors16, LookupsBlendsAndShifts) {
  // Skips for either of two reasons: the run has no vectors, or its vectors have no look-ups.
  RunWithVectors16([](auto vectors) { CheckLookupsIfAny<decltype(vectors)>(); });
}

}  // namespace
}  // namespace zev
