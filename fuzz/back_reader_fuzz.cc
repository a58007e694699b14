// Option I's backward reader over a file, with a random buffer size, against
// an in-memory model of its rule: the pieces between line feeds, last first,
// trailing 26s left out, a CR before a line feed dropped, each piece cut to
// its last 254 characters. Read line by line, or as option I reads: the
// lines of the block in memory in one go, into a random room, and the line
// they stop at alone.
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
  const bool blocks = in.ConsumeBool();
  const size_t room = in.ConsumeIntegralInRange<size_t>(0, 5000);
  const bool lf = in.ConsumeBool();
  std::string bytes = in.ConsumeRemainingBytesAsString();
  file.Fill(bytes);
  std::vector<std::string> expected = zev::test::InvertedLines(bytes);

  zev::BackReader reader;
  zev::BackAssign(reader, file.name());
  zev::BackOpen(reader, buffer_size);
  ZEV_CHECK(zev::BackTakeError(reader) == 0);
  if (blocks) {
    const std::string end = lf ? "\n" : "\r\n";
    std::string want;
    for (const std::string& line : expected) want += line + end;
    std::vector<char> lines(room + 1);
    std::string got;
    while (!zev::BackAtStart(reader)) {
      got.append(lines.data(),
                 zev::BackReadBlockLines(reader, lines.data(), room,
                                         lf ? zev::LineEnd::kLf : zev::LineEnd::kCrLf));
      if (zev::BackAtStart(reader)) break;
      got.append(zev::BackReadLine(reader).View());
      got += end;
      ZEV_CHECK(zev::BackTakeError(reader) == 0);
    }
    ZEV_CHECK(got == want);
    expected.clear();
  }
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
