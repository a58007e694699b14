#include "operations/to_wordstar.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "session/screen.h"
#include "simd/dispatch.h"
#include "toolkit/byte_order.h"
#include "toolkit/case_map.h"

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

#define ZEV_KERNELS "operations/wordstar_bytes.inc"
#include "simd/per_level.inc"

// The plain level leaves every byte to the byte loops.
const char* SkipNothing(const char* p, const char*) { return p; }
size_t PutNoCr(const char*, size_t, bool, char*, size_t& done) {
  done = 0;
  return 0;
}
size_t FeedNothing(const unsigned char*, size_t j, size_t, char*, size_t&) { return j; }

constexpr auto kSkipNoLoneLineFeed = ZEV_PER_LEVEL(SkipNothing, SkipNoLoneLineFeed);
constexpr auto kPutCrBeforeLoneLf = ZEV_PER_LEVEL(PutNoCr, PutCrBeforeLoneLf);
constexpr auto kFeedVectors = ZEV_PER_LEVEL(FeedNothing, FeedVectors);

// The first LF in [begin, end) that no CR comes before, or end; `cr_before`
// says whether the byte before `begin` is a CR. The byte loop is the rule;
// the vector loops in front of it only skip blocks without such an LF.
const char* FindLoneLineFeed(const char* begin, const char* end, bool cr_before) {
  if (begin == end) return end;
  if (*begin == '\n' && !cr_before) return begin;
  for (const char* p = kSkipNoLoneLineFeed(begin + 1, end); p != end; ++p) {
    if (*p == '\n' && p[-1] != '\r') return p;
  }
  return end;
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
    // Whole vectors at a time while none of them is a form feed.
    j = kFeedVectors(w, j, total, out, n);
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
    size_t done = 0;
    out += kPutCrBeforeLoneLf(from, chunk.size(), cr_before_chunk, out, done);
    if (done != 0) {
      from += done;
      lf = static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
    }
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
  const std::string name = NameInMessage(run.output_name);
  return Finished(" File " + name + " has been converted to WordStar format.",
                  "File " + name + " has been converted to WordStar format.",
                  TextColours::kWhiteOnBlue);
}

}  // namespace zev
