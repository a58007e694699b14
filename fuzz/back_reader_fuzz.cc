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
#include "tests/models.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zev::fuzz::MemoryFile file;
  FuzzedDataProvider in(data, size);
  size_t buffer_size = in.ConsumeBool() ? in.ConsumeIntegralInRange<size_t>(0, 300)
                                        : in.ConsumeIntegralInRange<size_t>(0, 70000);
  std::string bytes = in.ConsumeRemainingBytesAsString();
  file.Fill(bytes);
  std::vector<std::string> expected = zev::test::InvertedLines(bytes);

  zev::BackReader reader;
  zev::BackAssign(reader, file.name());
  zev::BackOpen(reader, buffer_size);
  ZEV_CHECK(zev::BackTakeError(reader) == 0);
  for (const std::string& line : expected) {
    ZEV_CHECK(!zev::BackAtStart(reader));
    ZEV_CHECK(std::string(zev::BackReadLine(reader).View()) == line);
    ZEV_CHECK(zev::BackTakeError(reader) == 0);
  }
  ZEV_CHECK(zev::BackAtStart(reader));
  zev::BackClose(reader);
  ZEV_CHECK(zev::BackTakeError(reader) == 0);
  return 0;
}
