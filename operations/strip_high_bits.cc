#include "operations/strip_high_bits.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/vector_level.h"
#include "toolkit/case_map.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace zev {

namespace {

// 1 for the bytes that are kept once bit 7 is cleared: LF, CR and 32-127.
constexpr std::array<unsigned char, 256> MakeKeepTable() {
  std::array<unsigned char, 256> keep{};
  for (int c = 0; c < 256; ++c) {
    int low = c & 0x7F;
    keep[c] = low == 10 || low == 13 || low >= 32;
  }
  return keep;
}

constexpr std::array<unsigned char, 256> kKeep = MakeKeepTable();

#if defined(__x86_64__) && defined(__GNUC__)
// For each set of bits of an 8-byte group that are kept: the byte
// positions of the kept ones, in order, for a byte shuffle that packs them
// to the front.
constexpr std::array<uint64_t, 256> MakePackTable() {
  std::array<uint64_t, 256> pack{};
  for (int keep = 0; keep < 256; ++keep) {
    uint64_t order = 0;
    int k = 0;
    for (int b = 0; b < 8; ++b) {
      if ((keep >> b) & 1) order |= static_cast<uint64_t>(b) << (8 * k++);
    }
    pack[static_cast<size_t>(keep)] = order;
  }
  return pack;
}

constexpr std::array<uint64_t, 256> kPack = MakePackTable();

// Thirty-two bytes at a time: bit 7 cleared; where none is dropped all go
// out at once, otherwise each group of eight is packed by a shuffle. Leaves
// the rest (less than 32 bytes) for the loops below; `i` and `n` go in and
// come out as the input and output positions.
__attribute__((target("avx2"))) void StripAvx2(const unsigned char* in, size_t size, char* out,
                                               size_t& i, size_t& n) {
  const __m256i low_seven = _mm256_set1_epi8(0x7F);
  const __m256i space = _mm256_set1_epi8(32);
  const __m256i lf = _mm256_set1_epi8(10);
  const __m256i cr = _mm256_set1_epi8(13);
  const __m128i eight = _mm_set1_epi8(8);
  for (; i + 32 <= size; i += 32) {
    const __m256i v =
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), low_seven);
    // After the mask every byte is below 128, so the signed compare is right.
    const __m256i dropped =
        _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, lf), _mm256_cmpeq_epi8(v, cr)),
                            _mm256_cmpgt_epi8(space, v));
    const uint32_t keep = ~static_cast<uint32_t>(_mm256_movemask_epi8(dropped));
    if (keep == ~uint32_t{0}) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n), v);
      n += 32;
      continue;
    }
    // Each group's store may reach eight bytes past what it keeps, never
    // past the 32 bytes of output these input bytes have room for.
    const __m128i halves[2] = {_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)};
    for (int g = 0; g < 4; ++g) {
      const unsigned bits = (keep >> (8 * g)) & 0xFF;
      __m128i order = _mm_cvtsi64_si128(static_cast<long long>(kPack[bits]));
      if (g & 1) order = _mm_add_epi8(order, eight);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n),
                       _mm_shuffle_epi8(halves[g >> 1], order));
      n += static_cast<size_t>(__builtin_popcount(bits));
    }
  }
}
#endif

}  // namespace

size_t StripWordStarBytes(std::string_view bytes, char* out) {
  constexpr uint64_t kEachByte = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  size_t i = 0;
  size_t n = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (VectorLevel() == Vectors::kAvx2) StripAvx2(in, size, out, i, n);
#endif
  while (i < size) {
#if defined(__SSE2__)
    // Sixteen bytes at a time while, bit 7 cleared, each is LF, CR or 32 and
    // up: then all sixteen are kept.
    const bool vectors = VectorLevel() != Vectors::kPlain;
    const __m128i low_seven = _mm_set1_epi8(0x7F);
    const __m128i below_space = _mm_set1_epi8(32);
    const __m128i lf = _mm_set1_epi8(10);
    const __m128i cr = _mm_set1_epi8(13);
    while (vectors && i + 16 <= size) {
      __m128i v =
          _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), low_seven);
      // After the mask every byte is below 128, so the signed compare is right.
      __m128i dropped = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                                         _mm_cmplt_epi8(v, below_space));
      if (_mm_movemask_epi8(dropped) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), v);
      n += 16;
      i += 16;
    }
#endif
    // Eight bytes at a time while, bit 7 cleared, none of them is a control
    // character: then all eight are kept.
    while (i + 8 <= size) {
      uint64_t v;
      std::memcpy(&v, in + i, 8);
      v &= ~kHighBits;
      if (((v - kEachByte * 32) & ~v & kHighBits) != 0) break;
      std::memcpy(out + n, &v, 8);
      n += 8;
      i += 8;
    }
    // Byte by byte up to the next group of eight: every byte is stored and
    // the position moves on only for a kept one.
    size_t stop = i + 8 < size ? i + 8 : size;
    for (; i < stop; ++i) {
      unsigned char c = in[i];
      out[n] = static_cast<char>(c & 0x7F);
      n += kKeep[c];
    }
  }
  return n;
}

Outcome StripHighBits(Run& run, const OperationArgs&) {
  TextReader& input = run.input;
  TextWriter& output = run.output;
  input.Rewind();
  for (std::string_view chunk = input.ReadChunk(); !chunk.empty(); chunk = input.ReadChunk()) {
    while (!chunk.empty()) {
      std::string_view piece = chunk.substr(0, TextWriter::kBufferSize);
      output.Commit(StripWordStarBytes(piece, output.Reserve(piece.size())));
      chunk.remove_prefix(piece.size());
    }
  }
  const std::string name = UpperAsciiName(run.output_name);
  return Finished(" File " + name + " has been stripped.",
                  "done. File " + name + " has been stripped.", TextColours::kWhiteOnBlue);
}

}  // namespace zev
