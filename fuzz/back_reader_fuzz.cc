// Option I's backward reader over a file, with a random buffer size, against
// an in-memory model of its rule: the pieces between line feeds, last first,
// trailing 26s left out, a CR before a line feed dropped, each piece cut to
// its last 254 characters.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/memory_file.h"
#include "operations/back_reader.h"

namespace {

std::vector<std::string> Model(std::string bytes) {
  while (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  std::vector<std::string> pieces;
  if (bytes.empty()) return pieces;
  size_t start = 0;
  for (;;) {
    size_t lf = bytes.find('\n', start);
    std::string piece =
        bytes.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    if (lf != std::string::npos && !piece.empty() && piece.back() == '\r') piece.pop_back();
    pieces.push_back(piece.size() > 254 ? piece.substr(piece.size() - 254) : piece);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return std::vector<std::string>(pieces.rbegin(), pieces.rend());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zev::fuzz::MemoryFile file;
  FuzzedDataProvider in(data, size);
  size_t buffer_size = in.ConsumeBool() ? in.ConsumeIntegralInRange<size_t>(0, 300)
                                        : in.ConsumeIntegralInRange<size_t>(0, 70000);
  std::string bytes = in.ConsumeRemainingBytesAsString();
  file.Fill(bytes);
  std::vector<std::string> expected = Model(bytes);

  zev::BackReader reader;
  zev::BackAssign(reader, file.name());
  zev::BackOpen(reader, buffer_size);
  ZEV_CHECK(zev::BackTakeError() == 0);
  for (const std::string& line : expected) {
    ZEV_CHECK(!zev::BackAtStart(reader));
    ZEV_CHECK(std::string(zev::BackReadLine(reader).View()) == line);
    ZEV_CHECK(zev::BackTakeError() == 0);
  }
  ZEV_CHECK(zev::BackAtStart(reader));
  zev::BackClose(reader);
  ZEV_CHECK(zev::BackTakeError() == 0);
  return 0;
}
