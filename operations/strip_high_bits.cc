#include "operations/strip_high_bits.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "session/screen.h"
#include "simd/dispatch.h"
#include "toolkit/byte_order.h"
#include "toolkit/case_map.h"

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

#define ZEV_KERNELS "operations/strip_bytes.inc"
#include "simd/per_level.inc"

void StripNothing(const unsigned char*, size_t, char*, bool, size_t&, size_t&) {}

constexpr auto kStripVectors = ZEV_PER_LEVEL(StripNothing, StripVectors);

}  // namespace

namespace {

// Strips [in + i, in + size) to out + n, `i` and `n` the positions so far.
void StripFrom(const unsigned char* in, size_t size, char* out, size_t& i, size_t& n) {
  constexpr uint64_t kEachByte = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  while (i < size) {
    // Sixteen bytes at a time while, bit 7 cleared, each is LF, CR or 32 and
    // up: then all sixteen are kept.
    WithVectors16([&](auto vectors) {
      using W = decltype(vectors);
      const auto low_seven = W::Splat(0x7F);
      const auto below_space = W::Splat(32);
      const auto lf = W::Splat(10);
      const auto cr = W::Splat(13);
      while (i + 16 <= size) {
        const auto v = W::And(W::Load(reinterpret_cast<const char*>(in + i)), low_seven);
        // After the mask every byte is below 128, so the signed compare is
        // right.
        const auto dropped =
            W::AndNot(W::Or(W::Equal(v, lf), W::Equal(v, cr)), W::Less(v, below_space));
        if (W::Any(dropped)) break;
        W::Store(out + n, v);
        n += 16;
        i += 16;
      }
    });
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
  kStripVectors(in, bytes.size(), out, false, i, n);
  StripFrom(in, bytes.size(), out, i, n);
  return n;
}

StrippedText StripWordStarText(std::string_view bytes, char* out) {
  const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  size_t n = 0;
  kStripVectors(in, bytes.size(), out, true, i, n);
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
  const std::string name = NameInMessage(run.output_name);
  return Finished(" File " + name + " has been stripped.",
                  "done. File " + name + " has been stripped.", TextColours::kWhiteOnBlue);
}

}  // namespace zev
