#include "operations/to_wordstar.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vector_level.h"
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

constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

inline uint64_t Load8(const unsigned char* p) { return LoadLittle64(p); }

inline void Store8(char* p, uint64_t v) { StoreLittle64(p, v); }

// True when some byte of `v` is below 14 (exact for any byte values).
inline bool HasByteBelow14(uint64_t v) { return ((v - kEachByte * 14) & ~v & kHighBits) != 0; }

// 0x80 in every byte of `v` that is zero, 0 in the others (exact per byte:
// no carry crosses from one byte into the next).
inline uint64_t ZeroBytes(uint64_t v) {
  uint64_t low = (v & ~kHighBits) + ~kHighBits;
  return ~(low | v) & kHighBits;
}

// The first LF in [begin, end) that no CR comes before, or end; `cr_before`
// says whether the byte before `begin` is a CR. The byte loop is the rule;
// the vector loops in front of it only skip blocks without such an LF.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) const char* SkipNoLoneLineFeedAvx2(const char* p, const char* end) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  while (end - p >= 128) {
    __m256i lone = _mm256_setzero_si256();
    for (int k = 0; k < 128; k += 32) {
      __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
      __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k - 1));
      lone = _mm256_or_si256(
          lone, _mm256_andnot_si256(_mm256_cmpeq_epi8(before, cr), _mm256_cmpeq_epi8(bytes, lf)));
    }
    if (!_mm256_testz_si256(lone, lone)) break;
    p += 128;
  }
  return p;
}
#endif

const char* SkipNoLoneLineFeed(const char* p, [[maybe_unused]] const char* end) {
  [[maybe_unused]] const Vectors level = VectorLevel();
#if defined(__x86_64__) && defined(__GNUC__)
  if (level == Vectors::kAvx2) return SkipNoLoneLineFeedAvx2(p, end);
#endif
#if defined(__SSE2__)
  if (level == Vectors::kPlain) return p;
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
    __m128i lone = _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(bytes, lf));
    if (_mm_movemask_epi8(lone) != 0) break;
    p += 16;
  }
#endif
  return p;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Copies the bytes at `in` to `out` with a CR put in before every LF that
// no CR comes before (`cr_before`: the byte before `in` is a CR), 32 bytes
// at a time while 64 are left; returns the bytes written and sets `done` to
// the bytes read. `out` has room for twice the bytes.
__attribute__((target("avx2"))) size_t PutCrBeforeLoneLfAvx2(const char* in, size_t n,
                                                             bool cr_before, char* out,
                                                             size_t& done) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  size_t at = 0;
  size_t o = 0;
  uint32_t carry = cr_before ? 1 : 0;
  for (; at + 64 <= n; at += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at));
    const uint32_t lfs = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lf)));
    const uint32_t crs = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, cr)));
    uint32_t lone = lfs & ~(crs << 1 | carry);
    carry = crs >> 31;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), v);
    // Each lone LF: a CR in its place and the rest of the block one further
    // on (over what the store before put there).
    for (; lone != 0; lone &= lone - 1) {
      const size_t b = static_cast<size_t>(__builtin_ctz(lone));
      out[o + b] = '\r';
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o + b + 1),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at + b)));
      ++o;
    }
    o += 32;
  }
  done = at;
  return o;
}
#endif

const char* FindLoneLineFeed(const char* begin, const char* end, bool cr_before) {
  if (begin == end) return end;
  if (*begin == '\n' && !cr_before) return begin;
  for (const char* p = SkipNoLoneLineFeed(begin + 1, end); p != end; ++p) {
    if (*p == '\n' && p[-1] != '\r') return p;
  }
  return end;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) inline __m256i Load32(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The sixteen-byte loop of Feed below, thirty-two bytes at a time: from
// w[j] on while none of the bytes is a form feed and the two after them are
// in the window. Returns the new j; `n` goes on with the output.
__attribute__((target("avx2"))) size_t FeedAvx2(const unsigned char* w, size_t j, size_t total,
                                                char* out, size_t& n_out) {
  size_t n = n_out;  // in a register: the stores to `out` could alias it
  const __m256i space = _mm256_set1_epi8(' ');
  const __m256i cr = _mm256_set1_epi8(13);
  const __m256i tab = _mm256_set1_epi8(9);
  const __m256i lf = _mm256_set1_epi8(10);
  const __m256i form_feed = _mm256_set1_epi8(12);
  const __m256i high_bit = _mm256_set1_epi8(static_cast<char>(0x80));
  for (; j + 34 <= total; j += 32) {
    const __m256i bytes = Load32(w + j);
    if (!_mm256_testz_si256(_mm256_cmpeq_epi8(bytes, form_feed),
                            _mm256_cmpeq_epi8(bytes, form_feed)))
      break;
    const __m256i is_cr = _mm256_cmpeq_epi8(bytes, cr);
    const __m256i cr_kept = _mm256_or_si256(_mm256_cmpeq_epi8(Load32(w + j - 2), cr),
                                            _mm256_cmpeq_epi8(Load32(w + j + 2), cr));
    const __m256i stays = _mm256_or_si256(
        is_cr, _mm256_or_si256(_mm256_cmpeq_epi8(bytes, tab), _mm256_cmpeq_epi8(bytes, lf)));
    const __m256i marks =
        _mm256_or_si256(_mm256_andnot_si256(cr_kept, is_cr),
                        _mm256_andnot_si256(stays, _mm256_cmpeq_epi8(Load32(w + j + 1), space)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n),
                        _mm256_xor_si256(bytes, _mm256_and_si256(marks, high_bit)));
    n += 32;
  }
  n_out = n;
  return j;
}
#endif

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
#if defined(__x86_64__) && defined(__GNUC__)
    if (VectorLevel() == Vectors::kAvx2) j = FeedAvx2(w, j, total, out, n);
#endif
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
    const bool vectors = VectorLevel() != Vectors::kPlain;
    while (vectors && j + 18 <= total) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + j));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, form_feed)) != 0) break;
      __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + j + 1));
      __m128i two_before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + j - 2));
      __m128i two_after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + j + 2));
      __m128i is_cr = _mm_cmpeq_epi8(bytes, cr);
      __m128i cr_kept = _mm_or_si128(_mm_cmpeq_epi8(two_before, cr), _mm_cmpeq_epi8(two_after, cr));
      __m128i stays =
          _mm_or_si128(is_cr, _mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, lf)));
      __m128i marks = _mm_or_si128(_mm_andnot_si128(cr_kept, is_cr),
                                   _mm_andnot_si128(stays, _mm_cmpeq_epi8(next, space)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n),
                       _mm_xor_si128(bytes, _mm_and_si128(marks, high_bit)));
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

namespace {

void FeedPieces(WordStarEncoder& encoder, std::string_view bytes, TextWriter& output) {
  while (!bytes.empty()) {
    std::string_view piece = bytes.substr(0, WordStarEncoder::kMaxPiece);
    char* out = output.Reserve(piece.size() * WordStarEncoder::kMaxOutputPerByte);
    output.Commit(encoder.Feed(piece, out));
    bytes.remove_prefix(piece.size());
  }
}

}  // namespace

Outcome ConvertToWordStar(Run& run, const OperationArgs&) {
  TextReader& input = run.input;
  TextWriter& output = run.output;
  input.Rewind();
  WordStarEncoder encoder;
  // A WordStar file ends its lines with CR LF: a lone LF is a line end and
  // goes in as CR LF, so paragraphs of LF-ended lines convert exactly as
  // CR LF ones do.
  bool cr_before = false;
  std::vector<char> with_cr;  // a chunk with a CR put before each lone LF
  for (std::string_view chunk = input.ReadChunk(); !chunk.empty(); chunk = input.ReadChunk()) {
    const char* from = chunk.data();
    const char* end = from + chunk.size();
    const bool cr_before_chunk = cr_before;
    const char* lf = FindLoneLineFeed(from, end, cr_before);
    cr_before = chunk.back() == '\r';
    if (lf == end) {
      FeedPieces(encoder, chunk, output);
      continue;
    }
    // Each LF from the first lone one on: a CR goes in front of the lone
    // ones, the LF itself with the stretch after it.
    with_cr.resize(2 * chunk.size());
    char* out = with_cr.data();
#if defined(__x86_64__) && defined(__GNUC__)
    if (VectorLevel() == Vectors::kAvx2) {
      size_t done = 0;
      out += PutCrBeforeLoneLfAvx2(from, chunk.size(), cr_before_chunk, out, done);
      from += done;
      lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
    }
#endif
    while (lf != nullptr) {
      if (lf == chunk.data() ? !cr_before_chunk : lf[-1] != '\r') {
        const size_t n = static_cast<size_t>(lf - from);
        std::memcpy(out, from, n);
        out[n] = '\r';
        out += n + 1;
        from = lf;
      }
      lf = static_cast<const char*>(std::memchr(lf + 1, '\n', static_cast<size_t>(end - lf - 1)));
    }
    std::memcpy(out, from, static_cast<size_t>(end - from));
    out += end - from;
    FeedPieces(encoder, std::string_view(with_cr.data(), static_cast<size_t>(out - with_cr.data())),
               output);
  }
  output.Commit(encoder.Finish(output.Reserve(WordStarEncoder::kMaxFinish)));
  const std::string name = UpperAsciiName(run.output_name);
  return Finished(" File " + name + " has been converted to WordStar format.",
                  "File " + name + " has been converted to WordStar format.",
                  TextColours::kWhiteOnBlue);
}

}  // namespace zev
