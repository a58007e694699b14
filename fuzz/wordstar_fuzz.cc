// Options G and B. The WordStar encoder fed the stream in random pieces
// gives the same bytes as one pass in the largest pieces; the stripper
// matches a byte-at-a-time model and never writes a byte of 128 or more or a
// control code other than CR and LF.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "operations/strip_high_bits.h"
#include "operations/to_wordstar.h"

namespace {

using zev::WordStarEncoder;

// The stream through a fresh encoder, cut into pieces of the given sizes
// (repeated; each at least 1 and at most kMaxPiece).
std::string Encode(std::string_view stream, const std::vector<size_t>& sizes) {
  WordStarEncoder encoder;
  std::string out;
  std::vector<char> buffer(WordStarEncoder::kMaxPiece * WordStarEncoder::kMaxOutputPerByte);
  size_t k = 0;
  while (!stream.empty()) {
    size_t n = std::min(sizes[k++ % sizes.size()], stream.size());
    size_t written = encoder.Feed(stream.substr(0, n), buffer.data());
    ZEV_CHECK(written <= n * WordStarEncoder::kMaxOutputPerByte);
    out.append(buffer.data(), written);
    stream.remove_prefix(n);
  }
  size_t written = encoder.Finish(buffer.data());
  ZEV_CHECK(written <= WordStarEncoder::kMaxFinish);
  out.append(buffer.data(), written);
  return out;
}

std::string StripModel(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    unsigned char low = static_cast<unsigned char>(c) & 0x7F;
    if (low == '\r' || low == '\n' || low >= 32) out += static_cast<char>(low);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<size_t> sizes;
  for (int k = in.ConsumeIntegralInRange(1, 6); k > 0; --k) {
    sizes.push_back(in.ConsumeBool()
                        ? in.ConsumeIntegralInRange<size_t>(1, 5)
                        : in.ConsumeIntegralInRange<size_t>(1, WordStarEncoder::kMaxPiece));
  }
  std::string stream = in.ConsumeRemainingBytesAsString();

  std::string whole = Encode(stream, {WordStarEncoder::kMaxPiece});
  ZEV_CHECK(Encode(stream, sizes) == whole);
  if (stream.empty()) {
    ZEV_CHECK(whole.empty());
  } else {
    ZEV_CHECK(whole.size() >= 2 && whole.compare(whole.size() - 2, 2, "\r\n") == 0);
  }

  // The stripper on the random bytes and on the encoder's output, in one
  // block and from an offset, so its eight-byte steps meet every alignment.
  for (std::string_view bytes : {std::string_view(stream), std::string_view(whole)}) {
    for (size_t offset = 0; offset < 8 && offset <= bytes.size(); offset += 3) {
      std::string_view part = bytes.substr(offset);
      std::string out(part.size() + 1, '\0');
      size_t n = zev::StripWordStarBytes(part, out.data());
      out.resize(n);
      ZEV_CHECK(out == StripModel(part));
      for (char c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        ZEV_CHECK(u < 128 && (u >= 32 || u == '\r' || u == '\n'));
      }
    }
  }
  return 0;
}
