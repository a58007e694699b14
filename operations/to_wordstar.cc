#include "operations/to_wordstar.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "toolkit/case_map.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zev {

namespace {

constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

inline uint64_t Load8(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void Store8(char* p, uint64_t v) { std::memcpy(p, &v, 8); }

// True when some byte of `v` is below 14 (exact for any byte values).
inline bool HasByteBelow14(uint64_t v) { return ((v - kEachByte * 14) & ~v & kHighBits) != 0; }

// 0x80 in every byte of `v` that is zero, 0 in the others (exact per byte:
// no carry crosses from one byte into the next).
inline uint64_t ZeroBytes(uint64_t v) {
  uint64_t low = (v & ~kHighBits) + ~kHighBits;
  return ~(low | v) & kHighBits;
}

}  // namespace

size_t WordStarEncoder::Feed(std::string_view piece, char* out) {
  std::memcpy(window_ + 2 + waiting_, piece.data(), piece.size());
  const size_t total = 2 + waiting_ + piece.size();
  if (total < 4) {
    waiting_ = total - 2;
    return 0;
  }
  const unsigned char* w = window_;
  size_t n = 0;
  // w[j] is the byte converted; w[j - 2] the one two places back, w[j + 1]
  // and w[j + 2] the next two.
  size_t j = 2;
  for (;;) {
#if defined(__SSE2__)
    // Sixteen bytes at a time while none of them is a form feed, the rules
    // below as masks: tab and LF stay; a CR stays where a CR lies two bytes
    // before or after it and becomes 141 elsewhere; every other byte takes
    // the word-end mark when a space follows it.
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i cr = _mm_set1_epi8(13);
    const __m128i tab = _mm_set1_epi8(9);
    const __m128i lf = _mm_set1_epi8(10);
    const __m128i form_feed = _mm_set1_epi8(12);
    const __m128i high_bit = _mm_set1_epi8(static_cast<char>(0x80));
    while (j + 18 <= total) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + j));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, form_feed)) != 0) break;
      __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + j + 1));
      __m128i two_before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + j - 2));
      __m128i two_after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + j + 2));
      __m128i is_cr = _mm_cmpeq_epi8(bytes, cr);
      __m128i cr_kept = _mm_or_si128(_mm_cmpeq_epi8(two_before, cr), _mm_cmpeq_epi8(two_after, cr));
      __m128i stays = _mm_or_si128(is_cr, _mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, lf)));
      __m128i marks = _mm_or_si128(_mm_andnot_si128(cr_kept, is_cr),
                                   _mm_andnot_si128(stays, _mm_cmpeq_epi8(next, space)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), _mm_xor_si128(bytes, _mm_and_si128(marks, high_bit)));
      n += 16;
      j += 16;
    }
#endif
    // Eight bytes at a time while none of them is a control character up to
    // 13: each then only takes the word-end mark when a space follows it.
    while (j + 10 <= total) {
      uint64_t bytes = Load8(w + j);
      if (HasByteBelow14(bytes)) break;
      uint64_t marks = ZeroBytes(Load8(w + j + 1) ^ kEachByte * ' ');
      Store8(out + n, bytes ^ marks);
      n += 8;
      j += 8;
    }
    if (j + 2 >= total) break;
    unsigned char c = w[j];
    if (c > 13) {
      out[n++] = static_cast<char>(w[j + 1] == ' ' ? c ^ 0x80 : c);
    } else if (c == 13) {
      out[n++] = static_cast<char>(w[j - 2] == 13 || w[j + 2] == 13 ? 13 : 141);
    } else if (c == 12) {
      std::memcpy(out + n, "\r\n.PA\r\n", 7);
      n += 7;
    } else if (c == 9 || c == 10) {
      out[n++] = static_cast<char>(c);
    } else {
      out[n++] = static_cast<char>(w[j + 1] == ' ' ? c ^ 0x80 : c);
    }
    ++j;
  }
  std::memmove(window_, window_ + total - 4, 4);
  waiting_ = 2;
  return n;
}

size_t WordStarEncoder::Finish(char* out) {
  if (waiting_ == 0) return 0;
  size_t n = 0;
  for (size_t i = 0; i < waiting_; ++i) out[n++] = static_cast<char>(window_[2 + i]);
  out[n++] = '\r';
  out[n++] = '\n';
  waiting_ = 0;
  return n;
}

Outcome ConvertToWordStar(Run& run, const OperationArgs&) {
  TextReader& input = run.input;
  TextWriter& output = run.output;
  input.Rewind();
  WordStarEncoder encoder;
  for (std::string_view chunk = input.ReadChunk(); !chunk.empty(); chunk = input.ReadChunk()) {
    while (!chunk.empty()) {
      std::string_view piece = chunk.substr(0, WordStarEncoder::kMaxPiece);
      char* out = output.Reserve(piece.size() * WordStarEncoder::kMaxOutputPerByte);
      output.Commit(encoder.Feed(piece, out));
      chunk.remove_prefix(piece.size());
    }
  }
  output.Commit(encoder.Finish(output.Reserve(WordStarEncoder::kMaxFinish)));
  const std::string name = UpperAsciiName(run.output_name);
  return Finished(" File " + name + " has been converted to WordStar format.",
                  "File " + name + " has been converted to WordStar format.",
                  TextColours::kWhiteOnBlue);
}

}  // namespace zev
