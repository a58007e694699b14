#include "operations/strip_high_bits.h"

#include <array>
#include <string>

#include "driver/screen.h"
#include "platform/console.h"
#include "toolkit/case_map.h"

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
  // Every byte is stored and the position moves on only for a kept one:
  // no branch per byte.
  size_t n = 0;
  for (char byte : bytes) {
    unsigned char c = static_cast<unsigned char>(byte);
    out[n] = static_cast<char>(c & 0x7F);
    n += kKeep[c];
  }
  return n;
}

int StripHighBits(Run& run) {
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
  input.Close();
  output.Close();
  const std::string name = UpperAsciiName(run.output_name);
  if (run.Interactive()) {
    ShowStatus(" File " + name + " has been stripped.");
  } else {
    console::SetTextColour(15);
    console::SetBackColour(1);
    console::WriteText("done. File " + name + " has been stripped.");
  }
  return kExitSuccess;
}

}  // namespace zev
