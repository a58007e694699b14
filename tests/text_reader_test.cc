#include "text/text_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/io_error.h"
#include "tests/models.h"
#include "tests/test_util.h"
#include "text/text_writer.h"

namespace zev {
namespace {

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
  const std::vector<LineCase> cases = {
      {"empty file", "", {}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"last line without line end", "a\r\nb", {"a", "b"}},
      {"lone lf", "a\nb\n", {"a", "b"}},
      {"lone cr", "a\rb\r", {"a", "b"}},
      {"cr cr lf is two line ends", "a\r\r\nb", {"a", "", "b"}},
      {"lf cr is two line ends", "a\n\rb", {"a", "", "b"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"26 ends the input",
       "a\r\nb\x1A"
       "c\r\nd\r\n",
       {"a", "b"}},
      {"26 first",
       "\x1A"
       "abc",
       {}},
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

TEST(TextReader, MaximumLengthSkipsTheRest) {
  TextReader reader;
  reader.OpenMemory("abcdef\r\nxy\r\n");
  EXPECT_EQ(LinesOf(reader, 3), (std::vector<std::string>{"abc", "xy"}));
}

// The encoding is decided before any byte of 128 or more is handed out,
// wherever the reads fall, on the window from that byte on: from a file,
// and from memory.
TEST(TextReader, DecidesUtf8AtTheFirstByteOf128OrMore) {
  const std::string e300 = [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "\xC3\xA9";
    return s;
  }();
  const std::string e255 = e300.substr(0, 510);
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
    bool bom;
    std::vector<std::string> lines;
  };
  const std::string ascii(5000, 'a');
  const std::vector<Case> cases = {
      {"plain ASCII", "ab\r\ncd\r\n", false, false, {"ab", "cd"}},
      {"UTF-8 with a long line", "x\r\n" + e300 + "\r\nend", true, false, {"x", e255, "end"}},
      {"byte-order mark", "\xEF\xBB\xBFhi\r\n\xC3\xA9", true, true, {"hi", "\xC3\xA9"}},
      {"only a byte-order mark", "\xEF\xBB\xBF", true, true, {}},
      {"byte-order mark, then a stray byte", "\xEF\xBB\xBFhi\x82", true, true, {"hi\x82"}},
      {"one stray byte among UTF-8",
       "\xC3\xA9 \xFF \xC3\xA9",
       true,
       false,
       {"\xC3\xA9 \xFF \xC3\xA9"}},
      {"as many ill-formed as well-formed", "\xC3\xA9 \xFF", false, false, {"\xC3\xA9 \xFF"}},
      {"UTF-8 far on, broken at the end",
       ascii + "\r\n\xC3\xA9\r\n" + ascii + "\xC3",
       false,
       false,
       {ascii.substr(0, 255), "\xC3\xA9", ascii.substr(0, 255)}},
      {"bad byte after the 26", "\xC3\xA9\x1A\x82", true, false, {"\xC3\xA9"}},
      {"26 before the first high byte", "ab\x1A\xC3\xA9", false, false, {"ab"}},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    for (size_t buffer : {size_t{1}, size_t{2}, size_t{5}, size_t{4096}, TextReader::kBufferSize}) {
      SCOPED_TRACE(std::string(c.name) + ", buffer " + std::to_string(buffer));
      TextReader reader(buffer);
      reader.Open(dir.Write("in.txt", c.bytes));
      EXPECT_EQ(reader.HasByteOrderMark(), c.bom);
      EXPECT_EQ(LinesOf(reader), c.lines);
      EXPECT_EQ(reader.Utf8(), c.utf8);
      // Read again from the start, as the whole-file options do.
      reader.Rewind();
      EXPECT_EQ(LinesOf(reader), c.lines);
      reader.Close();
    }
    SCOPED_TRACE(std::string(c.name) + ", memory");
    TextReader memory;
    memory.OpenMemory(c.bytes);
    EXPECT_EQ(memory.HasByteOrderMark(), c.bom);
    EXPECT_EQ(LinesOf(memory), c.lines);
    EXPECT_EQ(memory.Utf8(), c.utf8);
  }
}

// A file that another process cuts short after it was opened reads as
// ended where it now ends: the window read for the decision stops there.
TEST(TextReader, AFileCutShortBeforeTheDecisionEndsWhereItNowEnds) {
  std::string bytes(200 << 10, 'a');
  for (size_t at = 0; at < bytes.size(); at += 100) bytes[at] = '\n';
  while (bytes.size() < (3 << 20)) bytes += "caf\xC3\xA9 \xE4\xB8\xAD\n";
  const size_t cut = 300 << 10;
  test::TempDir dir;
  const std::string path = dir.Write("in.txt", bytes);
  TextReader reader;
  reader.Open(path);
  // The first read holds plain ASCII only: the decision is still to come.
  std::vector<std::string> lines;
  lines.emplace_back(reader.ReadLine());
  EXPECT_EQ(reader.encoding(), TextEncoding::kUndecided);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
  while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
  EXPECT_TRUE(reader.Utf8());
  EXPECT_EQ(lines, test::LinesModel(bytes.substr(0, cut)));
}

// Lines and line ends that straddle the 64 KiB read buffer: the result must
// not depend on where a refill falls.
TEST(TextReader, FileReadingMatchesMemoryAcrossBufferBoundaries) {
  test::TempDir dir;
  const size_t b = TextReader::kBufferSize;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"cr at end of buffer, lf after", std::string(b - 1, 'a') + "\r\nnext\r\n"},
      {"crlf ends exactly at boundary", std::string(b - 2, 'a') + "\r\n\nafter"},
      {"lone cr at boundary", std::string(b - 1, 'a') + "\rnext"},
      {"26 right after boundary", std::string(b, 'a') + "\x1A"
                                                        "rest"},
      {"long line across boundary",
       std::string(b - 100, 'a') + "\r\n" + std::string(400, 'b') + "\r\nz"},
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
    EXPECT_FALSE(from_file.AtEnd());
    from_file.Close();
  }
}

// The reading rules in their plainest form, one byte at a time over the whole
// input: the yardstick for the buffered reader.
std::vector<std::string> ReferenceLines(std::string_view bytes, size_t max_length) {
  size_t mark = bytes.find(kEndOfFileMark);
  if (mark != std::string_view::npos) bytes = bytes.substr(0, mark);
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < bytes.size()) {
    std::string line;
    while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') {
      if (line.size() < max_length) line += bytes[i];
      ++i;
    }
    if (i < bytes.size()) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      ++i;
    }
    lines.push_back(line);
  }
  return lines;
}

// Random text whose line ends, long lines and 26s fall anywhere, with a
// chosen pattern planted right at each multiple of the read buffer's size.
std::string RandomInput(std::mt19937_64& rng, size_t size, std::string_view at_boundary) {
  auto below = [&rng](uint64_t n) { return static_cast<size_t>(rng() % n); };
  std::string bytes;
  while (bytes.size() < size) {
    size_t kind = below(100);
    if (kind < 55) {
      // Text with stray high bytes and tabs; now and then longer than 255.
      size_t n = below(20) == 0 ? 200 + below(400) : below(90);
      for (size_t k = 0; k < n; ++k) {
        size_t c = below(40);
        bytes += c == 0   ? '\t'
                 : c == 1 ? static_cast<char>(128 + below(128))
                          : static_cast<char>('a' + below(26));
      }
    } else if (kind < 85) {
      bytes += "\r\n";
    } else if (kind < 91) {
      bytes += '\r';
    } else if (kind < 97) {
      bytes += '\n';
    } else {
      bytes += "\r\r\n";
    }
  }
  bytes.resize(size);
  // In one input of three a 26 ends the text somewhere in its second half.
  if (size > 1 && below(3) == 0) bytes[size / 2 + below(size - size / 2)] = kEndOfFileMark;
  for (size_t b = TextReader::kBufferSize; b + at_boundary.size() <= bytes.size();
       b += TextReader::kBufferSize) {
    // The pattern straddles the boundary: "\r\n" puts the CR last in one
    // read and the LF first in the next; "\r" and "\x1A" end a read.
    bytes.replace(b - (at_boundary.size() + 1) / 2, at_boundary.size(), at_boundary);
  }
  return bytes;
}

TEST(TextReader, MatchesTheReferenceOnRandomInputs) {
  test::TempDir dir;
  const size_t b = TextReader::kBufferSize;
  const std::vector<std::string> boundaries = {
      "",     "\r\n",   "\r",     "\n",       "x\r\ny",
      "\x1A", "\r\x1A", "\x1A\n", "\r\n\r\n", std::string(300, 'w')};
  std::mt19937_64 rng(20240607);
  int cases = 0;
  for (const std::string& pattern : boundaries) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{17}, b - 1, b, b + 1, 3 * b + 77}) {
      for (size_t max_length : {size_t{255}, size_t{3}}) {
        std::string bytes = RandomInput(rng, size, pattern);
        SCOPED_TRACE(testing::Message() << "case " << cases++ << ", pattern of " << pattern.size()
                                        << " bytes, size " << size << ", max " << max_length);
        const std::vector<std::string> expected = ReferenceLines(bytes, max_length);
        TextReader from_memory;
        from_memory.OpenMemory(bytes);
        EXPECT_EQ(LinesOf(from_memory, max_length), expected);
        std::string path = dir.Write("in.txt", bytes);
        TextReader from_file;
        from_file.Open(path);
        EXPECT_EQ(LinesOf(from_file, max_length), expected);
        // Raw chunks are the bytes before the first 26, whatever the lines.
        from_file.Rewind();
        std::string chunks;
        for (std::string_view c = from_file.ReadChunk(); !c.empty(); c = from_file.ReadChunk())
          chunks += c;
        EXPECT_EQ(chunks, bytes.substr(0, bytes.find(kEndOfFileMark)));
        from_file.Close();
      }
    }
  }
}

TEST(TextReader, ChunksStopAtTheEndOfFileMark) {
  TextReader reader;
  reader.OpenMemory(
      "ab\r\ncd\x1A"
      "ef");
  std::string all;
  for (std::string_view chunk = reader.ReadChunk(); !chunk.empty(); chunk = reader.ReadChunk())
    all += chunk;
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

// The first line end decides the line end of the run: LF for a lone LF,
// CR LF for CR LF, a lone CR or none; read from memory and from a file
// whose read buffer ends inside or right after the first line.
TEST(TextReader, FirstLineEndIsNoted) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::string first_line;
    LineEnd end;
  };
  const std::vector<Case> cases = {
      {"lone LF", "ab\ncd\r\n", "ab", LineEnd::kLf},
      {"CR LF", "ab\r\ncd\n", "ab", LineEnd::kCrLf},
      {"lone CR", "ab\rcd\n", "ab", LineEnd::kCrLf},
      {"no line end", "abc", "abc", LineEnd::kCrLf},
      {"26 before any line end", "ab\x1a\n", "ab", LineEnd::kCrLf},
      {"empty first line, LF", "\nab\r\n", "", LineEnd::kLf},
      {"empty first line, CR LF", "\r\nab\n", "", LineEnd::kCrLf},
      {"first line longer than 255, LF", std::string(300, 'x') + "\n", std::string(255, 'x'),
       LineEnd::kLf},
      {"first line longer than 255, CR LF", std::string(300, 'x') + "\r\ny\n",
       std::string(255, 'x'), LineEnd::kCrLf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader memory;
    memory.OpenMemory(c.bytes);
    EXPECT_EQ(memory.ReadFirstLine(255), c.first_line);
    EXPECT_EQ(memory.first_line_end(), c.end);
    const std::string path = dir.Write("in.txt", c.bytes);
    for (size_t buffer_size :
         {size_t{1}, size_t{2}, size_t{3}, c.first_line.size() + 1, c.bytes.size()}) {
      SCOPED_TRACE(buffer_size);
      TextReader file(buffer_size);
      file.Open(path);
      EXPECT_EQ(file.ReadFirstLine(255), c.first_line);
      EXPECT_EQ(file.first_line_end(), c.end);
      // The lines after it are read as ever.
      TextReader whole;
      whole.OpenMemory(c.bytes);
      whole.ReadLine(255);
      EXPECT_EQ(LinesOf(file), LinesOf(whole));
    }
  }
}

}  // namespace
}  // namespace zev
