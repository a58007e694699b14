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

}  // namespace

size_t StripWordStarBytes(std::string_view bytes, char* out) {
  constexpr uint64_t kEachByte = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  size_t i = 0;
  size_t n = 0;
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
