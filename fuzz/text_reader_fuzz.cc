// The text reader over a file read in blocks of a random size, against a
// reader written the plain way over the whole text: lines (each cut to a
// random length), the end test before every line, the raw chunks, the same
// again after a rewind, and the line end of the first line.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/memory_file.h"
#include "tests/models.h"
#include "text/text_reader.h"

namespace {

// The text before the first 26.
std::string_view Text(std::string_view bytes) { return bytes.substr(0, bytes.find('\x1a')); }

// The lines of `text`, whole: CR LF, a lone CR and a lone LF each end one; a
// last line without a line end counts.
std::vector<std::string_view> ReferenceLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t start = pos;
    while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
    lines.push_back(text.substr(start, pos - start));
    if (pos < text.size()) {
      if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
      ++pos;
    }
  }
  return lines;
}

// The first `max` characters of `line`: bytes in code page 437 text; in
// UTF-8 text well-formed characters and ill-formed pieces.
std::string_view CutLine(std::string_view line, size_t max, bool utf8) {
  if (!utf8) return line.substr(0, max);
  size_t at = 0;
  for (size_t chars = 0; at < line.size() && chars < max; ++chars) {
    at += zev::test::Utf8PieceAt(line, at);
  }
  return line.substr(0, at);
}

void ReadAllLines(zev::TextReader& reader, const std::vector<std::string_view>& expected,
                  const std::vector<size_t>& lengths, bool utf8) {
  for (size_t k = 0; k < expected.size(); ++k) {
    ZEV_CHECK(!reader.AtEnd());
    size_t max = lengths[k % lengths.size()];
    std::string_view line = reader.ReadLine(max);
    ZEV_CHECK(line == CutLine(expected[k], max, utf8));
  }
  ZEV_CHECK(reader.AtEnd());
  ZEV_CHECK(reader.ReadLine(255).empty());
  ZEV_CHECK(reader.AtEnd());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zev::fuzz::MemoryFile file;
  FuzzedDataProvider in(data, size);
  // Small read sizes put line ends, CR LF pairs and 26s on block boundaries.
  size_t read_size = in.ConsumeBool() ? in.ConsumeIntegralInRange<size_t>(1, 8)
                                      : in.ConsumeIntegralInRange<size_t>(1, 700);
  // Cut lengths up to 256, the most the reader ever hands out (callers ask
  // for 255).
  std::vector<size_t> lengths;
  for (int k = in.ConsumeIntegralInRange(1, 4); k > 0; --k) {
    lengths.push_back(in.ConsumeIntegralInRange<size_t>(0, 256));
  }
  std::string bytes = in.ConsumeRemainingBytesAsString();
  std::string_view text = Text(bytes);
  // UTF-8 text as the window decides; its byte-order mark is not part of it.
  const bool utf8 = zev::test::Utf8DecisionModel(bytes);
  if (utf8 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> expected = ReferenceLines(text);

  file.Fill(bytes);
  zev::TextReader reader(read_size);
  reader.Open(file.name());
  ZEV_CHECK(reader.HasByteOrderMark() == (utf8 && text.data() != Text(bytes).data()));
  ReadAllLines(reader, expected, lengths, utf8);

  reader.Rewind();
  std::string chunks;
  for (std::string_view chunk = reader.ReadChunk(); !chunk.empty(); chunk = reader.ReadChunk()) {
    chunks.append(chunk);
  }
  ZEV_CHECK(chunks == text);
  ZEV_CHECK(reader.AtEnd());

  // Part of the file as lines, then a rewind in the middle of it.
  reader.Rewind();
  for (size_t k = 0; k < expected.size() / 2; ++k) reader.ReadLine(lengths[0]);
  reader.Rewind();
  ReadAllLines(reader, expected, lengths, utf8);
  reader.Close();

  // The first line read as the driver reads it: the same line, then the
  // same lines as ever, and its line end noted: LF exactly when the text's
  // first CR or LF is an LF.
  if (!expected.empty()) {
    zev::TextReader first(read_size);
    first.Open(file.name());
    first.HasByteOrderMark();  // as the driver asks before the first line
    ZEV_CHECK(first.ReadFirstLine(lengths[0]) == CutLine(expected[0], lengths[0], utf8));
    const size_t stop = text.find_first_of("\r\n");
    const bool lf = stop != std::string_view::npos && text[stop] == '\n';
    ZEV_CHECK((first.first_line_end() == zev::LineEnd::kLf) == lf);
    for (size_t k = 1; k < expected.size(); ++k) {
      ZEV_CHECK(first.ReadLine(255) == CutLine(expected[k], 255, utf8));
    }
    ZEV_CHECK(first.AtEnd());
    first.Close();
  }
  // The same text from memory.
  zev::TextReader memory;
  memory.OpenMemory(bytes);
  ReadAllLines(memory, expected, lengths, utf8);
  ZEV_CHECK(memory.Utf8() == utf8);
  return 0;
}
