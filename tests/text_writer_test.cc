/*
 * Checks the exact bytes TextWriter leaves in a file: the line ends, a lead-in, and the error when
 * the device is full. Where output is compared, the writer is closed first, so bytes still
 * buffered are counted too. Large cases take their size from kBufferSize and so follow the buffer
 * if it changes.
 */
#include "text/text_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/io_error.h"
#include "tests/test_util.h"

namespace zev {
namespace {

TEST(TextWriter, LinesEndAsTheRunSays) {
  test::TempDir dir;
  TextWriter writer;
  writer.Create(dir.File("out.txt"));
  EXPECT_EQ(writer.line_end(), LineEnd::kCrLf);
  writer.WriteLine("a");
  // The setting counts from here on: "a" keeps the CR LF it was written with.
  writer.SetLineEnd(LineEnd::kLf);
  EXPECT_EQ(writer.line_end(), LineEnd::kLf);
  writer.WriteLine("b");
  writer.WriteLine("");
  // Four bytes hold the two of "cd" and the longest line end, CR LF. CommitLine is given the
  // text's length alone and adds the line end itself.
  char* line = writer.Reserve(4);
  std::memcpy(line, "cd", 2);
  writer.CommitLine(line, 2);
  writer.WriteLine(std::string(TextWriter::kBufferSize, 'e'));  // past the buffer
  // Write adds and converts nothing, so this CR LF stays although lines now end in LF.
  writer.Write("raw\r\n");
  writer.SetLineEnd(LineEnd::kCrLf);
  line = writer.Reserve(4);
  std::memcpy(line, "f", 1);
  writer.CommitLine(line, 1);
  writer.Close();
  EXPECT_EQ(dir.Read("out.txt"),
            "a\r\nb\n\ncd\n" + std::string(TextWriter::kBufferSize, 'e') + "\nraw\r\nf\r\n");
}

// A lead-in reaches the file only ahead of other bytes, whichever way they
// are written; a flush alone does not send it.
TEST(TextWriter, LeadInOnlyAheadOfOtherBytes) {
  const std::string lead = "\xEF\xBB\xBF";
  const std::string big(TextWriter::kBufferSize, 'b');
  struct Case {
    const char* name;
    void (*write)(TextWriter&);
    std::string expected;
  };
  // The lambdas become plain function pointers and so cannot capture; that is why they build the
  // long string again instead of using big.
  const Case cases[] = {
      {"nothing", [](TextWriter&) {}, ""},
      {"a flush", [](TextWriter& w) { w.Flush(); }, ""},
      {"a line after a flush",
       [](TextWriter& w) {
         w.Flush();
         w.WriteLine("x");
       },
       lead + "x\r\n"},
      {"bytes past the buffer",
       [](TextWriter& w) { w.Write(std::string(TextWriter::kBufferSize, 'b')); }, lead + big},
      {"a line past the buffer",
       [](TextWriter& w) { w.WriteLine(std::string(TextWriter::kBufferSize, 'b')); },
       lead + big + "\r\n"},
      {"the whole buffer reserved",
       [](TextWriter& w) {
         // The text alone takes kBufferSize bytes, so with the three lead-in bytes it comes to
         // more than that, and the lead-in must still land first.
         char* out = w.Reserve(TextWriter::kBufferSize);
         std::memset(out, 'b', TextWriter::kBufferSize);
         w.Commit(TextWriter::kBufferSize);
       },
       lead + big},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    TextWriter writer;
    writer.Create(dir.File("out.txt"));
    writer.WriteLeadIn(lead);
    c.write(writer);
    writer.Close();
    EXPECT_TRUE(test::SameBytes(dir.Read("out.txt"), c.expected));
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
  full.Create("/dev/full");
  // One short line stays in the buffer, so the failed write is expected from Close, inside the
  // try.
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
