#include "operations/strip_high_bits.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/vector_level.h"
#include "platform/vector_ops.h"
#include "toolkit/byte_order.h"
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
  for (unsigned c = 0; c < 256; ++c) {
    const unsigned low = c & 0x7F;
    keep[c] = low == 10 || low == 13 || low >= 32;
  }
  return keep;
}

constexpr std::array<unsigned char, 256> kKeep = MakeKeepTable();

#if defined(__x86_64__) && defined(__GNUC__)
// Thirty-two bytes at a time: bit 7 cleared; where none is dropped all go
// out at once, otherwise each group of eight is packed by a shuffle. Leaves
// the rest (less than 32 bytes, or from the 32 that hold a 26 when
// `stop_at_mark`) for the loops below; `i` and `n` go in and come out as the
// input and output positions.
__attribute__((target("avx2"))) void StripAvx2(const unsigned char* in, size_t size, char* out,
                                               bool stop_at_mark, size_t& i_out, size_t& n_out) {
  const __m256i end_mark = _mm256_set1_epi8(26);
  // Kept in registers: the stores to `out` could alias the references.
  size_t i = i_out;
  size_t n = n_out;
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
    // A 26 (bit 7 clear) among the dropped bytes may end the text.
    if (stop_at_mark &&
        !_mm256_testz_si256(
            dropped, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)),
                                       end_mark)))
      break;
    // Each group's store may reach eight bytes past what it keeps, never
    // past the 32 bytes of output these input bytes have room for.
    const __m128i halves[2] = {_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)};
    for (int g = 0; g < 4; ++g) {
      const unsigned bits = (keep >> (8 * g)) & 0xFF;
      __m128i order = _mm_cvtsi64_si128(static_cast<long long>(kPackOrder[bits]));
      if (g & 1) order = _mm_add_epi8(order, eight);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + n),
                       _mm_shuffle_epi8(halves[g >> 1], order));
      n += static_cast<size_t>(__builtin_popcount(bits));
    }
  }
  i_out = i;
  n_out = n;
}
#endif

}  // namespace

namespace {

// Strips [in + i, in + size) to out + n, `i` and `n` the positions so far.
void StripFrom(const unsigned char* in, size_t size, char* out, size_t& i, size_t& n) {
  constexpr uint64_t kEachByte = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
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
      const uint64_t v = LoadLittle64(in + i) & ~kHighBits;
      if (((v - kEachByte * 32) & ~v & kHighBits) != 0) break;
      StoreLittle64(out + n, v);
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
}

}  // namespace

size_t StripWordStarBytes(std::string_view bytes, char* out) {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  size_t n = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (VectorLevel() == Vectors::kAvx2) StripAvx2(in, bytes.size(), out, false, i, n);
#endif
  StripFrom(in, bytes.size(), out, i, n);
  return n;
}

StrippedText StripWordStarText(std::string_view bytes, char* out) {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  size_t n = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (VectorLevel() == Vectors::kAvx2) StripAvx2(in, bytes.size(), out, true, i, n);
#endif
  const void* mark = std::memchr(in + i, kEndOfFileMark, bytes.size() - i);
  const size_t end =
      mark ? static_cast<size_t>(static_cast<const unsigned char*>(mark) - in) : bytes.size();
  StripFrom(in, end, out, i, n);
  return {n, mark != nullptr};
}

Outcome StripHighBits(Run& run, const OperationArgs&) {
  TextReader& input = run.input;
  TextWriter& output = run.output;
  input.Rewind();
  // The raw bytes, the first 26 found while they are stripped.
  bool ended = false;
  for (std::string_view chunk = input.ReadRawChunk(); !ended && !chunk.empty();
       chunk = input.ReadRawChunk()) {
    while (!ended && !chunk.empty()) {
      std::string_view piece = chunk.substr(0, TextWriter::kBufferSize);
      const StrippedText done = StripWordStarText(piece, output.Reserve(piece.size()));
      output.Commit(done.written);
      ended = done.ended;
      chunk.remove_prefix(piece.size());
    }
  }
  const std::string name = UpperAsciiName(run.output_name);
  return Finished(" File " + name + " has been stripped.",
                  "done. File " + name + " has been stripped.", TextColours::kWhiteOnBlue);
}

}  // namespace zev
