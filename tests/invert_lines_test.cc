// Option I and the backward line reader, checked against a plain in-memory
// model of the inversion.
#include "operations/invert_lines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "operations/back_reader.h"
#include "tests/models.h"
#include "tests/operation_run.h"
#include "tests/test_util.h"
#include "toolkit/case_map.h"

namespace zev::test {
namespace {

// What the backward reader hands out for the file at `path`, joined as
// option I writes it.
std::string ReadBackwards(const std::string& path, size_t buffer_size) {
  BackReader reader;
  BackAssign(reader, path);
  BackOpen(reader, buffer_size);
  std::string out;
  while (!BackAtStart(reader)) {
    ShortString line = BackReadLine(reader);
    out.append(line.View());
    out += "\r\n";
  }
  BackClose(reader);
  EXPECT_EQ(BackTakeError(reader), 0);
  return out;
}

std::string RandomText(std::mt19937& random, size_t size) {
  static const char kBytes[] = "abcdefgh  \r\n\n\n\x1a\x82\xff\t";
  std::string text;
  while (text.size() < size) {
    unsigned pick = random() % 100;
    if (pick == 0) {
      text.append(200 + random() % 400, 'L');  // a long line
    } else {
      text += kBytes[random() % (sizeof kBytes - 1)];
    }
  }
  text.resize(size);
  if (random() % 3 == 0) text.append(random() % 300, '\x1a');
  return text;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

TEST(BackReader, MatchesTheModelForEveryBlockSize) {
  TempDir dir;
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string text = RandomText(random, random() % 3000);
    std::string path = dir.Write("in.txt", text);
    for (size_t buffer_size : {size_t{1}, size_t{129}, size_t{1024}, size_t{65536}}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ", buffer " << buffer_size);
      ASSERT_EQ(ReadBackwards(path, buffer_size), InvertModel(text, "\r\n"));
    }
  }
}

// What option I's loop makes of the file at `path`: the lines of the block
// in memory in one go, `room` bytes at most, then one line read alone,
// until the start. `block_bytes` counts what the block form wrote.
std::string ReadBackwardsInBlocks(const std::string& path, size_t buffer_size, size_t room,
                                  LineEnd end, size_t& block_bytes) {
  BackReader reader;
  BackAssign(reader, path);
  BackOpen(reader, buffer_size);
  const std::string end_text = end == LineEnd::kLf ? "\n" : "\r\n";
  std::vector<char> lines(room);
  std::string out;
  block_bytes = 0;
  while (!BackAtStart(reader)) {
    const size_t n = BackReadBlockLines(reader, lines.data(), room, end);
    out.append(lines.data(), n);
    block_bytes += n;
    if (BackAtStart(reader)) break;
    out.append(BackReadLine(reader).View());
    out += end_text;
  }
  BackClose(reader);
  EXPECT_EQ(BackTakeError(reader), 0);
  return out;
}

// Lines of every kind, in runs: CR LF, lone LF and lone CR ends, empty
// lines by the thousand, lengths around the 254 cut and the 128-byte copy,
// 26s inside the text, high bytes; then a tail of 26s now and then.
std::string BlockFormText(std::mt19937& random, size_t size) {
  const std::vector<std::string> ends = {"\r\n", "\n", "\r", "\r\r\n"};
  std::string text;
  while (text.size() < size) {
    const std::string& end = ends[random() % 100 < 70 ? 0 : random() % ends.size()];
    switch (random() % 8) {
      case 0:  // a length near a limit
        text.append(std::vector<size_t>{0, 1, 31, 32, 33, 63, 64, 65, 127, 128, 129, 253, 254, 255,
                                        256, 300}[random() % 16],
                    static_cast<char>('a' + random() % 26));
        text += end;
        break;
      case 1:  // empty lines, more line feeds than a stretch of the scan holds
        for (size_t k = random() % 3000; k != 0; --k) text += end;
        break;
      case 2:  // odd bytes: 26, high bytes, tabs
        text += std::string("x\x1a\x82\xff\t y").substr(random() % 6, 1 + random() % 3) + end;
        break;
      default: {
        std::string line;
        for (size_t k = random() % 120; k != 0; --k) line += static_cast<char>('A' + random() % 58);
        text += line + end;
      }
    }
  }
  text.resize(size);
  if (random() % 4 == 0) text.append(1 + random() % 200, '\x1a');
  return text;
}

TEST(BackReader, BlockLinesMatchTheModel) {
  TempDir dir;
  std::mt19937 random(23);
  for (int round = 0; round < 24; ++round) {
    // Small files, files of a few blocks, and one over many 64 KiB blocks.
    const size_t size = round % 8 == 0 ? 300000 : 1 + random() % 40000;
    std::string text = BlockFormText(random, size);
    std::string path = dir.Write("in.txt", text);
    for (size_t buffer_size : {size_t{128}, size_t{1000}, size_t{4096}, size_t{65536}}) {
      for (size_t room : {size_t{100}, size_t{600}, size_t{5000}, size_t{1} << 17}) {
        for (LineEnd end : {LineEnd::kCrLf, LineEnd::kLf}) {
          SCOPED_TRACE(::testing::Message()
                       << "round " << round << ", buffer " << buffer_size << ", room " << room
                       << ", LF " << (end == LineEnd::kLf));
          size_t block_bytes = 0;
          const std::string got = ReadBackwardsInBlocks(path, buffer_size, room, end, block_bytes);
          ASSERT_TRUE(SameBytes(got, InvertModel(text, end == LineEnd::kLf ? "\n" : "\r\n")));
          // The block form itself wrote most of it, wherever it had room.
          if (room >= 5000 && buffer_size >= 4096 && size > 10000) {
            EXPECT_GT(block_bytes, got.size() / 2);
          }
        }
      }
    }
  }
}

TEST(BackReader, LinesAcrossA1024ByteBlockBoundary) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
  };
  // The blocks end at the end of the file: the boundary lies 1024 bytes
  // before it.
  std::string tail(1000, 't');
  const std::vector<Case> cases = {
      {"a line spans the boundary",
       std::string(500, 'h') + "\r\n" + std::string(100, 's') + "\r\n" + tail},
      {"CR LF split by the boundary", std::string(50, 'h') + "\r\n" + std::string(1023, 'x')},
      {"line end just before the boundary", std::string(50, 'h') + "\r\n" + std::string(1024, 'y')},
      {"line end just after the boundary", std::string(50, 'h') + "\r\n" + std::string(1022, 'z')},
      {"trailing 26s filling more than a block", "first\r\nsecond" + std::string(3000, '\x1a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir.Write("in.txt", c.text);
    EXPECT_EQ(ReadBackwards(path, 1024), InvertModel(c.text, "\r\n"));
  }
}

TEST(BackReader, GetCharHandsOutTheBytesBackwardsThenLineFeeds) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>('!' + i % 90);
  std::string path = dir.Write("in.txt", text + "\x1a\x1a");
  BackReader reader;
  BackAssign(reader, path);
  BackOpen(reader, 128);
  std::string got;
  for (size_t i = 0; i < text.size(); ++i) got.insert(got.begin(), BackGetChar(reader));
  EXPECT_EQ(got, text);
  EXPECT_EQ(BackGetChar(reader), '\n');
  EXPECT_EQ(BackGetChar(reader), '\n');
  BackClose(reader);
  EXPECT_EQ(BackTakeError(reader), 0);
}

TEST(BackReader, TheFirstFailureSticksUntilTaken) {
  TempDir dir;
  ::mkdir(dir.File("folder").c_str(), 0755);
  std::string good = dir.Write("good.txt", "a\r\nb\r\n");
  struct Case {
    const char* name;
    std::string path;
    int error;
  };
  const std::vector<Case> cases = {
      {"missing file", dir.File("missing.txt"), 2},
      {"a directory", dir.File("folder"), 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BackReader failed;
    BackAssign(failed, c.path);
    BackOpen(failed, 1024);
    // While the error stands, nothing else happens: not even binding the
    // reader to a good file and opening it again.
    BackAssign(failed, good);
    BackOpen(failed, 1024);
    EXPECT_EQ(failed.name, c.path);
    EXPECT_EQ(BackReadLine(failed), "");
    // The error is the reader's own: another one reads on.
    BackReader other;
    BackAssign(other, good);
    BackOpen(other, 1024);
    EXPECT_EQ(BackReadLine(other), "");
    EXPECT_EQ(BackReadLine(other), "b");
    EXPECT_EQ(BackTakeError(other), 0);
    EXPECT_EQ(BackTakeError(failed), c.error);
    EXPECT_EQ(BackTakeError(failed), 0);
  }
}

TEST(BackReader, NoMemoryForTheBufferIs203) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator stops the process on an impossible request";
#else
  TempDir dir;
  std::string path = dir.Write("in.txt", "a\r\n");
  // Three quarters of the address space (no heap can give it), and the
  // largest size, which the reader's own bytes past the block would wrap.
  for (const size_t size : {SIZE_MAX / 4 * 3, SIZE_MAX}) {
    SCOPED_TRACE(size);
    BackReader reader;
    BackAssign(reader, path);
    BackOpen(reader, size);
    EXPECT_EQ(BackTakeError(reader), 203);
  }
#endif
}

const std::string kInvertDone = "Working...done. Lines inverted in OUT.TXT\n";
const char kOneCut[] = "Note: 1 line longer than 254 characters was cut.\n";

TEST(OptionI, InvertsThePiecesBetweenLineFeeds) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
    const char* note = "";  // after the completion text
  };
  const std::vector<Case> cases = {
      {"no line end", "abc", "abc\r\n"},
      {"one line", "abc\r\n", "\r\nabc\r\n"},
      {"three lines", "L1\r\nL2\r\nL3\r\n", "\r\nL3\r\nL2\r\nL1\r\n"},
      {"empty first line", "\r\nabc\r\n", "\r\nabc\r\n\r\n"},
      {"a single line end", "\r\n", "\r\n\r\n"},
      {"lone LF line ends lose nothing and are kept", "abc\ndef\n", "\ndef\nabc\n"},
      {"a CR not before an LF is text", "a\rb\r\nc\r\r\n", "\r\nc\r\r\na\rb\r\n"},
      {"only one CR goes with the LF", "a\r\r\nb", "b\r\na\r\r\n"},
      {"trailing 26s dropped", "abc\r\n\x1a\x1a\x1a", "\r\nabc\r\n"},
      {"a 26 inside the text stays",
       "a\x1a"
       "b\r\nc",
       "c\r\na\x1a"
       "b\r\n"},
      {"254 characters whole", std::string(254, 'w') + "\r\nx",
       "x\r\n" + std::string(254, 'w') + "\r\n"},
      {"300 characters cut to the last 254", std::string(46, 'a') + std::string(254, 'b') + "\r\n",
       "\r\n" + std::string(254, 'b') + "\r\n",
       "Note: 1 line longer than 254 characters was cut.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(InvertRunModel(c.input), c.expected);
    dir.Write("in.txt", c.input);
    RunResult r = RunZev({"I", "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, kInvertDone + c.note);
    EXPECT_EQ(dir.Read("out.txt"), c.expected);
  }
}

TEST(OptionI, LinesAcrossTheBlocksOfALargeFile) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string input;
    const char* note = "";  // after the completion text
  };
  // The last block starts kInvertBlockSize bytes before the end.
  const size_t block = kInvertBlockSize;
  std::vector<std::string> lines;
  for (int k = 0; k < 2000; ++k)
    lines.push_back("line " + std::to_string(k) + std::string(k % 70, '.'));
  std::string body = CrLfLines(lines);
  // The CR ends one block, its LF begins the last.
  std::string split_crlf = body + "x\r\n" + std::string(block - 1, 'z');
  const std::vector<Case> cases = {
      {"many lines over several blocks", body},
      {"CR LF split by the block boundary", split_crlf, kOneCut},
      {"a line spanning a 1024-byte boundary",
       body.substr(0, 3000) + std::string(1200, 'q') + "\r\n", kOneCut},
      {"trailing 26s over more than a block", body + std::string(block + 10, '\x1a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("in.txt", c.input);
    RunResult r = RunZev({"I", "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, kInvertDone + c.note);
    EXPECT_EQ(dir.Read("out.txt"), InvertRunModel(c.input));
  }
}

TEST(OptionI, SeveralMebibytesMatchTheModel) {
  TempDir dir;
  std::mt19937 random(11);
  std::string text = RandomText(random, 6 * 1024 * 1024 + 12345);
  text[0] = 'a';  // the driver needs a first line to hand over
  dir.Write("in.txt", text);
  RunResult r = RunZev({"I", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  // The pieces between line feeds (a CR before one goes with it) of more
  // than 254 characters, the 26s at the end left out.
  size_t end = text.size();
  while (end != 0 && text[end - 1] == '\x1a') --end;
  size_t long_pieces = 0;
  for (size_t start = 0; start <= end;) {
    size_t lf = text.find('\n', start);
    if (lf == std::string::npos || lf > end) lf = end;
    size_t length = lf - start;
    if (lf < end && length != 0 && text[lf - 1] == '\r') --length;
    long_pieces += length > 254;
    start = lf + 1;
  }
  ASSERT_GT(long_pieces, 1u);
  EXPECT_EQ(r.output, kInvertDone + "Note: " + std::to_string(long_pieces) +
                          " lines longer than 254 characters were cut.\n");
  EXPECT_TRUE(SameBytes(dir.Read("out.txt"), InvertRunModel(text)));
}

TEST(OptionI, FailedBackwardOpenReadOrCloseIsReportedWithItsNumber) {
  TempDir dir;
  // Three blocks, so that the backward reads are the second to fourth reads
  // of the run (the driver's first line is the first).
  std::string text;
  while (text.size() < 3 * kInvertBlockSize) text += "some text on a line\r\n";
  dir.Write("in.txt", text);
  struct Case {
    const char* fault;
    std::string screen;
  };
  const std::vector<Case> cases = {
      {"read:2:5", "Working... ZEV error during INVERT function. Error Code: 5\n"},
      {"read:4:5", "Working... ZEV error during INVERT function. Error Code: 5\n"},
      // The backward reader closes its file first; the input and the
      // output are closed after it, at the end of the run.
      {"close:1:5", "Working... ZEV error during INVERT function. Error Code: 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    RunResult r =
        RunZev({"I", "in.txt", "out.txt"}, dir.path(), {}, {std::string("ZEV_FAULT=") + c.fault});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, c.screen);
  }
  // The backward reader reads the file the driver opened and never opens
  // its name again: a third open that would fail never comes.
  RunResult reopened = RunZev({"I", "in.txt", "out.txt"}, dir.path(), {}, {"ZEV_FAULT=open:3:13"});
  EXPECT_EQ(reopened.exit_code, 0);
  EXPECT_EQ(reopened.output, "Working...done. Lines inverted in OUT.TXT\n");
  EXPECT_EQ(dir.Read("out.txt"), InvertRunModel(text));
  // A failed close comes after the output is complete.
  RunResult closed = RunZev({"I", "in.txt", "out.txt"}, dir.path(), {}, {"ZEV_FAULT=close:1:5"});
  EXPECT_EQ(closed.exit_code, 1);
  EXPECT_EQ(dir.Read("out.txt"), InvertRunModel(text));
}

TEST(OptionI, MenuModeMessageOnTheStatusRow) {
  TempDir dir;
  dir.Write("in.txt", "a\r\nb");
  OperationResult r =
      RunOperation(InvertLines, RunMode::kInteractive, dir.File("in.txt"), dir.File("out.txt"));
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.screen, "Done.  Lines in " + UpperAsciiName(dir.File("in.txt")) +
                          " have been INVERTED in " + UpperAsciiName(dir.File("out.txt")) + "\n");
  EXPECT_EQ(dir.Read("out.txt"), "b\r\na\r\n");
}

}  // namespace
}  // namespace zev::test
