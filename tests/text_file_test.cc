/*
 * Checks line reading and writing on short literal inputs and on real files. The reader tests
 * drain their input through LinesOf or ReadChunk and compare the whole result, so a lost or extra
 * line shows as well as a wrong one. Memory reading is held to literal results, then serves as the
 * yardstick for file reading at the buffer's edges. The writer test reads its output back as raw
 * bytes, and failures are told apart by the fields of IoError.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io_error.h"
#include "tests/test_util.h"

namespace zev {
namespace {

// AtEnd is asked before each read, so empty input gives no lines at all, while an empty line still
// gives an empty string.
std::vector<std::string> LinesOf(TextReader& reader, size_t max_length = 255) {
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine(max_length));
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(TextReader, LineEndsLengthsAndEndOfFile) {
  const std::string long_line = std::string(300, 'x');
  // A literal is split after \x1A where a hex digit follows, since the escape would otherwise
  // swallow it, as with the "c" here. The long line keeps 255 of its 300 bytes; the other 45 must
  // not turn up as a line.
  const std::vector<LineCase> cases = {
      {"empty file", "", {}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"last line without line end", "a\r\nb", {"a", "b"}},
      {"lone lf", "a\nb\n", {"a", "b"}},
      {"lone cr", "a\rb\r", {"a", "b"}},
      {"cr cr lf is two line ends", "a\r\r\nb", {"a", "", "b"}},
      {"lf cr is two line ends", "a\n\rb", {"a", "", "b"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"26 ends the input", "a\r\nb\x1A" "c\r\nd\r\n", {"a", "b"}},
      {"26 first", "\x1A" "abc", {}},
      {"26 after line end", "a\r\n\x1A\r\n", {"a"}},
      {"long line cut, next intact", long_line + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader;
    reader.OpenMemory(c.bytes);
    EXPECT_EQ(LinesOf(reader), c.lines);
  }
}

// With a maximum of 3, "abcdef" gives "abc", and "def" is dropped together with its line end, so
// the next line is "xy".
TEST(TextReader, MaximumLengthSkipsTheRest) {
  TextReader reader;
  reader.OpenMemory("abcdef\r\nxy\r\n");
  EXPECT_EQ(LinesOf(reader, 3), (std::vector<std::string>{"abc", "xy"}));
}

// Lines and line ends that straddle the 64 KiB read buffer: the result must
// not depend on where a refill falls.
TEST(TextReader, FileReadingMatchesMemoryAcrossBufferBoundaries) {
  test::TempDir dir;
  // Sizes count from b: after b - 1 letters the CR is the last byte of the first buffer and its LF
  // the first of the next, which must still be one line end. After b - 2 letters the CR LF fills
  // the buffer, so the LF that follows ends an empty line.
  const size_t b = TextReader::kBufferSize;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cr at end of buffer, lf after", std::string(b - 1, 'a') + "\r\nnext\r\n"},
      {"crlf ends exactly at boundary", std::string(b - 2, 'a') + "\r\n\nafter"},
      {"lone cr at boundary", std::string(b - 1, 'a') + "\rnext"},
      {"26 right after boundary", std::string(b, 'a') + "\x1A" "rest"},
      {"long line across boundary", std::string(b - 100, 'a') + "\r\n" + std::string(400, 'b') + "\r\nz"},
      {"a megabyte line", std::string(1 << 20, 'q') + "\nend"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::string path = dir.Write("in.txt", bytes);
    TextReader from_file;
    from_file.Open(path);
    TextReader from_memory;
    from_memory.OpenMemory(bytes);
    EXPECT_EQ(LinesOf(from_file), LinesOf(from_memory));
    from_file.Rewind();
    // LinesOf left the reader at its end, and no case is empty or starts with a 26, so a working
    // Rewind must find bytes again.
    EXPECT_FALSE(from_file.AtEnd());
    from_file.Close();
  }
}

TEST(TextReader, ChunksStopAtTheEndOfFileMark) {
  TextReader reader;
  reader.OpenMemory("ab\r\ncd\x1A" "ef");
  std::string all;
  // An empty chunk is the end signal; line ends come through unchanged, unlike with ReadLine.
  for (std::string_view chunk = reader.ReadChunk(); !chunk.empty(); chunk = reader.ReadChunk()) all += chunk;
  EXPECT_EQ(all, "ab\r\ncd");
  EXPECT_TRUE(reader.AtEnd());
}

TEST(TextReader, MissingFileThrowsItsErrno) {
  TextReader reader;
  try {
    reader.Open("/nonexistent/zev/file");
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.number, 2);
    EXPECT_EQ(e.where, "opening /nonexistent/zev/file");
  }
}

TEST(TextWriter, LinesEndWithCrLfAndFullDiskIs101) {
  test::TempDir dir;
  {
    TextWriter writer;
    writer.Create(dir.File("out.txt"));
    writer.WriteLine("a");
    writer.WriteLine("");
    writer.Write("raw");
    writer.Close();
    EXPECT_EQ(dir.Read("out.txt"), "a\r\n\r\nraw");
  }
  TextWriter full;
  // On Linux every write to this device fails for lack of space. WriteLine stands outside the try,
  // so the test relies on the short line staying buffered until Close reports the error.
  full.Create("/dev/full");
  full.WriteLine("x");
  try {
    full.Close();
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.number, kErrorDiskFull);
  }
}

}  // namespace
}  // namespace zev
