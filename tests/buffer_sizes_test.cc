// The reader's and writer's buffers are sized to small files and small
// outputs: whatever size they start at, the bytes read and written are the
// same as with the full-sized buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/models.h"
#include "tests/test_util.h"
#include "text/text_reader.h"
#include "text/text_writer.h"

namespace zev {
namespace {

std::vector<std::string> LinesOf(TextReader& reader) {
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
  return lines;
}

// Lines of `size` bytes in all, the last cut short; each line ends in CR LF.
std::string LinesOfSize(size_t size, std::string_view last_word) {
  std::string bytes;
  for (size_t i = 0; bytes.size() < size; ++i) {
    bytes += "line " + std::to_string(i) + " of the text\r\n";
  }
  bytes.resize(size);
  if (size >= last_word.size()) bytes.replace(size - last_word.size(), last_word.size(), last_word);
  return bytes;
}

// Files around the sizes where the buffer changes: a page, the full read.
// A UTF-8 character in the last bytes decides the encoding at the very end.
TEST(BufferSizes, FilesOfEverySizeReadWholeAndDecideAtTheirEnd) {
  test::TempDir dir;
  const size_t full = TextReader::kBufferSize;
  const std::vector<size_t> sizes = {0,    1,    2,        4094, 4095,     4096,
                                     4097, 8192, full - 1, full, full + 1, 3 * full + 7};
  for (const size_t size : sizes) {
    SCOPED_TRACE(size);
    for (const bool utf8 : {false, true}) {
      const std::string bytes = LinesOfSize(size, utf8 ? "caf\xC3\xA9" : "cafe");
      const std::string path = dir.Write("in.txt", bytes);
      TextReader reader;
      reader.Open(path);
      EXPECT_EQ(LinesOf(reader), test::LinesModel(bytes));
      EXPECT_EQ(reader.Utf8(), utf8 && size >= 5);
      reader.Close();
    }
  }
}

// A file that grows after it was opened is read to its new end, and its
// encoding is decided on the whole window: here the first 4 KiB after the
// first byte of 128 or more hold only ill-formed sequences, the rest of
// the window many more well-formed characters, so the text is UTF-8.
TEST(BufferSizes, AFileThatGrowsAfterItWasOpenedReadsToItsNewEnd) {
  test::TempDir dir;
  const std::string path = dir.Write("in.txt", "ab\r\n");
  std::string more;
  while (more.size() < 8192) more += "x\x82\x82\x82\r\n";
  while (more.size() < (600 << 10)) more += "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87\r\n";
  TextReader reader;
  reader.Open(path);
  std::FILE* file = std::fopen(path.c_str(), "ab");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(more.data(), 1, more.size(), file), more.size());
  ASSERT_EQ(std::fclose(file), 0);
  EXPECT_EQ(LinesOf(reader), test::LinesModel("ab\r\n" + more));
  EXPECT_TRUE(reader.Utf8());
}

// Output through each way of writing, past the writer's first buffer and
// past the full one: the file holds exactly the bytes written, in order.
TEST(BufferSizes, OutputPastTheFirstBufferIsWrittenWhole) {
  test::TempDir dir;
  const size_t full = TextWriter::kBufferSize;
  std::string expected;
  {
    TextWriter writer;
    writer.Create(dir.File("out.txt"));
    writer.WriteLeadIn("\xEF\xBB\xBF");
    expected += "\xEF\xBB\xBF";
    // The largest reservation a caller may ask for, at once.
    char* room = writer.Reserve(full);
    for (size_t i = 0; i < full; ++i) room[i] = static_cast<char>('a' + i % 26);
    writer.Commit(full);
    for (size_t i = 0; i < full; ++i) expected += static_cast<char>('a' + i % 26);
    for (int i = 0; expected.size() < 3 * full; ++i) {
      const std::string line = "line " + std::to_string(i);
      switch (i % 3) {
        case 0:
          writer.WriteLine(line);
          break;
        case 1:
          writer.Write(line + "\r\n");
          break;
        default: {
          char* out = writer.Reserve(line.size() + 2);
          line.copy(out, line.size());
          writer.CommitLine(out, line.size());
        }
      }
      expected += line + "\r\n";
    }
    writer.Close();
  }
  EXPECT_TRUE(test::SameBytes(dir.Read("out.txt"), expected));

  // The first buffer grows before its first write: a small output that
  // then outgrows it is written in one piece at the end.
  {
    TextWriter writer;
    writer.Create(dir.File("out2.txt"));
    const std::string line(1000, 'z');
    for (int i = 0; i < 40; ++i) writer.WriteLine(line);
    EXPECT_EQ(dir.Read("out2.txt"), "");
    writer.Close();
  }
  std::string lines;
  for (int i = 0; i < 40; ++i) lines += std::string(1000, 'z') + "\r\n";
  EXPECT_TRUE(test::SameBytes(dir.Read("out2.txt"), lines));
}

}  // namespace
}  // namespace zev
