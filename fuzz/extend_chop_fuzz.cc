// Option E on random text and lengths: the output is the plain model of the
// rule for the lines the reader hands out, no line is longer than the
// length, and every character of the text but its spaces comes out, in
// order: nothing is lost, however long the carried text grows.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/memory_file.h"
#include "operations/extend_chop.h"
#include "tests/models.h"
#include "text/text_reader.h"
#include "text/text_writer.h"

namespace {

std::string NonSpaces(const std::vector<std::string>& lines) {
  std::string kept;
  for (const std::string& line : lines) {
    for (char c : line) {
      if (c != ' ') kept += c;
    }
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zev::fuzz::MemoryFile input_file;
  static zev::fuzz::MemoryFile output_file;
  FuzzedDataProvider provider(data, size);
  const size_t length = provider.ConsumeIntegralInRange<size_t>(1, 254);
  // Small read buffers put line ends and long lines across refills.
  const size_t buffer_size = provider.ConsumeIntegralInRange<size_t>(1, 1024);
  const std::string text = provider.ConsumeRemainingBytesAsString();

  std::vector<std::string> lines;
  zev::TextReader lines_reader;
  lines_reader.OpenMemory(text);
  while (!lines_reader.AtEnd()) lines.emplace_back(lines_reader.ReadLine(255));

  input_file.Fill(text);
  zev::TextReader input(buffer_size);
  input.Open(input_file.name());
  zev::TextWriter output;
  output.Create(output_file.name());
  zev::ExtendChopText(input, output, length);
  input.Close();
  output.Close();

  if (lines_reader.Utf8()) {
    // UTF-8 text is measured in columns and broken between clusters: every
    // character but the spaces comes out, in order, and well-formed text
    // stays well-formed.
    const std::string out = output_file.Contents();
    std::vector<std::string> out_lines;
    for (size_t at = 0; at < out.size();) {
      const size_t end = out.find("\r\n", at);
      ZEV_CHECK(end != std::string::npos);
      out_lines.push_back(out.substr(at, end - at));
      at = end + 2;
    }
    ZEV_CHECK(NonSpaces(out_lines) == NonSpaces(lines));
    bool well_formed = true;
    for (const std::string& line : lines)
      well_formed = well_formed && zev::test::IsWellFormedUtf8(line);
    if (well_formed) ZEV_CHECK(zev::test::IsWellFormedUtf8(out));
    return 0;
  }
  const std::vector<std::string> expected = zev::test::ExtendChopModel(lines, length);
  std::string expected_bytes;
  for (const std::string& line : expected) {
    ZEV_CHECK(line.size() <= length);
    expected_bytes += line + "\r\n";
  }
  ZEV_CHECK(output_file.Contents() == expected_bytes);
  ZEV_CHECK(NonSpaces(expected) == NonSpaces(lines));
  return 0;
}
