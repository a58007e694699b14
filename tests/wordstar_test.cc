// Options B and G: WordStar form to plain ASCII and back, byte for byte, and
// the big-buffer paths checked against a plain per-byte reading of the rules.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "operations/strip_high_bits.h"
#include "operations/to_wordstar.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

// The conversion table applied one byte at a time over the whole stream.
std::string WordStarTable(std::string_view in) {
  const size_t n = in.size();
  if (n == 0) return "";
  std::string out;
  auto at = [&in](size_t i) { return static_cast<unsigned char>(in[i]); };
  for (size_t i = 0; i + 2 < n; ++i) {
    unsigned char c = at(i), p2 = i >= 2 ? at(i - 2) : 0, n1 = at(i + 1), n2 = at(i + 2);
    if (c == 9 || c == 10) {
      out += static_cast<char>(c);
    } else if (c == 12) {
      out += "\r\n.PA\r\n";
    } else if (c == 13) {
      out += (p2 == 13 || n2 == 13) ? '\r' : '\x8d';
    } else {
      out += static_cast<char>(n1 == 32 ? (c + 128) % 256 : c);
    }
  }
  out += in.substr(n < 2 ? 0 : n - 2);
  return out + "\r\n";
}

// Option G's file: the table over the bytes before the first 26, once every
// lone LF (no CR before it) has become CR LF.
std::string ReferenceWordStar(std::string_view all) {
  std::string_view text = all.substr(0, all.find('\x1A'));
  std::string in;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) in += '\r';
    in += text[i];
  }
  return WordStarTable(in);
}

std::string ReferenceStrip(std::string_view all) {
  std::string out;
  for (char byte : all.substr(0, all.find('\x1A'))) {
    unsigned char c = static_cast<unsigned char>(byte) & 0x7F;
    if (c == 10 || c == 13 || c >= 32) out += static_cast<char>(c);
  }
  return out;
}

// Text-like bytes: runs of letters, spaces and high bytes of any length,
// between line ends, form feeds and other controls, so that both the
// eight-byte and the single-byte paths meet every rule at every place a
// buffer or a piece can end.
std::string RandomText(size_t size, unsigned seed) {
  static const char kText[] = "abcdefgh    \xe9\xa0";
  static const char kControl[] = "\r\n\r\n\r\r\n\n\f\t\x01\x8d";
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    for (size_t run = random() % 40; run > 0; --run) text += kText[random() % (sizeof(kText) - 1)];
    for (size_t run = 1 + random() % 3; run > 0; --run) {
      text += kControl[random() % (sizeof(kControl) - 1)];
    }
  }
  text.resize(size);
  return text;
}

TEST(OptionG, ConvertsByteForByte) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"worked example", "one two\r\nthree\r\n", "on\xe5 two\x8d\nthree\r\n\r\n"},
      {"one byte", "x", "x\r\n"},
      {"two bytes unchanged", "a ", "a \r\n"},
      {"form feed after a line end", "ab\r\n\fcd\r\n", "ab\x8d\n\r\n.PA\r\ncd\r\n\r\n"},
      {"form feed among the last two bytes", "xy\fz", "xy\fz\r\n"},
      {"tab and line feed before a space", "a\t b\r\n cd", "a\t b\x8d\n cd\r\n"},
      {"lone line feeds are CR LF line ends", "one two\nthree\n\nfour\n",
       "on\xe5 two\x8d\nthree\r\n\r\nfour\r\n\r\n"},
      {"a lone line feed first", "\nab", "\x8d\nab\r\n"},
      {"carriage return before a space", "x\r yz", "x\x8d yz\r\n"},
      {"empty first line", "\r\nab\r\n", "\x8d\nab\r\n\r\n"},
      {"two empty first lines", "\r\n\r\nab", "\r\n\r\nab\r\n"},
      {"last line of a paragraph", "ab\r\n\r\ncd\r\n", "ab\r\n\r\ncd\r\n\r\n"},
      {"run of spaces", "a  b", "\xe1\xa0 b\r\n"},
      {"a marked character loses its mark", "\xe9 xy", "i xy\r\n"},
      {"bytes after a 26", "ab c\x1A d e\r\n", "a\xe2 c\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("in.txt", c.input);
    RunResult r = RunZev({"G", "in.txt", "out.ws"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "Working...File OUT.WS has been converted to WordStar format.\n");
    EXPECT_EQ(dir.Read("out.ws"), c.output);
    EXPECT_EQ(ReferenceWordStar(c.input), c.output);
  }
}

// A text whose lines end with LF alone gives the same WordStar file as its
// CR LF twin: the same soft returns, paragraph ends and word-end marks, and
// CR LF throughout; also where a line end falls on a read buffer's end.
TEST(OptionG, LfTextGivesTheSameFileAsItsCrLfTwin) {
  TempDir dir;
  const std::string crlf = ReadFile(FixturePath("plain_paragraphs.txt"));
  ASSERT_NE(crlf.find("\r\n"), std::string::npos);
  std::string long_crlf(TextReader::kBufferSize - 1, 'x');
  long_crlf += "\r\nab cd\r\n\r\n" + std::string(TextReader::kBufferSize - 11, 'y') + "\r\nz\r\n";
  const std::string lf_on_boundary = std::string(TextReader::kBufferSize, 'x') + "\r\nab\r\n";
  for (const std::string& twin : {crlf, long_crlf, lf_on_boundary}) {
    std::string lf;
    for (char c : twin) {
      if (c != '\r') lf += c;
    }
    dir.Write("crlf.txt", twin);
    dir.Write("lf.txt", lf);
    ASSERT_EQ(RunZev({"G", "crlf.txt", "crlf.ws"}, dir.path()).exit_code, 0);
    ASSERT_EQ(RunZev({"G", "lf.txt", "lf.ws"}, dir.path()).exit_code, 0);
    const std::string wordstar = dir.Read("crlf.ws");
    EXPECT_NE(wordstar.find("\x8d\n"), std::string::npos);
    EXPECT_TRUE(SameBytes(dir.Read("lf.ws"), wordstar));
    EXPECT_TRUE(SameBytes(wordstar, ReferenceWordStar(twin)));
  }
}

TEST(OptionB, StripsByteForByte) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string input;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"soft return", "ab\x8d\ncd\r\n", "ab\r\ncd\r\n"},
      {"160 is a space, 255 is 127",
       "a\xa0"
       "b\xff",
       "a b\x7f"},
      {"154 is dropped and does not end the input",
       "a\x9a"
       "b",
       "ab"},
      {"a real 26 ends it",
       "a\x1A"
       "b\r\n",
       "a"},
      {"tab, form feed and other controls dropped",
       std::string("a\tb\x0c"
                   "c\x01\x89\0d",
                   10),
       "abcd"},
      {"page break lines copied", "x\r\n.PA\r\ny", "x\r\n.PA\r\ny"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("in.ws", c.input);
    RunResult r = RunZev({"B", "in.ws", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "Working...done. File OUT.TXT has been stripped.\n");
    EXPECT_EQ(dir.Read("out.txt"), c.output);
  }
}

// B undoes G on plain text except where the tables differ: a form feed comes
// back as its page-break line and G's closing CR LF stays.
TEST(OptionsBAndG, StripAfterConvertGivesTheTextBack) {
  TempDir dir;
  const std::string text = ReadFile(FixturePath("plain_paragraphs.txt"));
  ASSERT_NE(text.find('\f'), std::string::npos);
  ASSERT_EQ(RunZev({"G", FixturePath("plain_paragraphs.txt"), "doc.ws"}, dir.path()).exit_code, 0);
  const std::string wordstar = dir.Read("doc.ws");
  EXPECT_NE(wordstar.find('\x8d'), std::string::npos);
  EXPECT_NE(wordstar.find("\r\n.PA\r\n"), std::string::npos);
  ASSERT_EQ(RunZev({"B", "doc.ws", "back.txt"}, dir.path()).exit_code, 0);
  std::string expected;
  for (char c : text) expected += c == '\f' ? std::string("\r\n.PA\r\n") : std::string(1, c);
  EXPECT_EQ(dir.Read("back.txt"), expected + "\r\n");
}

// Files several read buffers long: where a buffer or a piece ends must not
// show in the output.
TEST(OptionsBAndG, LargeFilesMatchTheRules) {
  TempDir dir;
  std::string text = RandomText(3 * TextReader::kBufferSize + 777, 7);
  std::string wordstar_input = text +
                               "\x1A"
                               "junk after the end\r\n";
  dir.Write("in.txt", wordstar_input);
  ASSERT_EQ(RunZev({"G", "in.txt", "out.ws"}, dir.path()).exit_code, 0);
  EXPECT_TRUE(SameBytes(dir.Read("out.ws"), ReferenceWordStar(wordstar_input)));

  std::string bytes;
  std::mt19937 random(11);
  for (size_t i = 0; i < 2 * TextReader::kBufferSize + 99; ++i) {
    char c = static_cast<char>(random() % 256);
    bytes += c == '\x1A' ? 'z' : c;
  }
  bytes +=
      "\x1A"
      "not read";
  const std::string wordstar = dir.Read("out.ws");
  for (const std::string& input : {bytes, wordstar}) {
    dir.Write("in.ws", input);
    ASSERT_EQ(RunZev({"B", "in.ws", "out.txt"}, dir.path()).exit_code, 0);
    EXPECT_TRUE(SameBytes(dir.Read("out.txt"), ReferenceStrip(input)));
  }
}

// Lone LFs, CR LFs and lone CRs after lines of every length, so that they
// fall on every place of the 32-byte blocks, and a CR LF split between two
// reads: G's CR before each lone LF against the reference.
TEST(OptionG, LoneLineFeedsAtEveryPlace) {
  TempDir dir;
  const char* const ends[] = {"\n", "\r\n", "\n", "\r", "\n\n"};
  std::string text;
  for (size_t line = 0; text.size() < 2 * TextReader::kBufferSize + 500; ++line) {
    text += std::string(line % 101, static_cast<char>('a' + line % 26));
    text += ends[line % 5];
  }
  text[TextReader::kBufferSize - 1] = '\r';
  text[TextReader::kBufferSize] = '\n';
  dir.Write("in.txt", text);
  ASSERT_EQ(RunZev({"G", "in.txt", "out.ws"}, dir.path()).exit_code, 0);
  EXPECT_TRUE(SameBytes(dir.Read("out.ws"), ReferenceWordStar(text)));
}

TEST(WordStarEncoder, SameBytesHoweverTheStreamIsCut) {
  const std::string text = RandomText(100000, 3);
  std::mt19937 random(5);
  for (size_t most : {size_t{1}, size_t{2}, size_t{3}, size_t{100}, WordStarEncoder::kMaxPiece}) {
    SCOPED_TRACE(most);
    WordStarEncoder encoder;
    std::string out;
    std::vector<char> room(WordStarEncoder::kMaxPiece * WordStarEncoder::kMaxOutputPerByte);
    for (size_t at = 0; at < text.size();) {
      size_t n = std::min(text.size() - at, random() % (most + 1));
      out.append(room.data(), encoder.Feed(std::string_view(text).substr(at, n), room.data()));
      at += n;
    }
    out.append(room.data(), encoder.Finish(room.data()));
    EXPECT_TRUE(SameBytes(out, WordStarTable(text)));
  }
  WordStarEncoder empty;
  char room[WordStarEncoder::kMaxFinish];
  EXPECT_EQ(empty.Finish(room), 0u);
}

TEST(StripWordStarBytes, KeepsLineEndsAndPrintables) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  std::string out(all.size(), '\0');
  out.resize(StripWordStarBytes(all, out.data()));
  std::string expected;
  for (int half = 0; half < 2; ++half) {
    expected += "\n\r";
    for (int c = 32; c < 128; ++c) expected += static_cast<char>(c);
  }
  EXPECT_EQ(out, expected);

  // Every length from several starts, so that groups of eight fall
  // everywhere.
  const std::string text = ReferenceWordStar(RandomText(300, 9));
  for (size_t start = 0; start < 9; ++start) {
    for (size_t length = 0; start + length <= text.size(); ++length) {
      std::string_view part = std::string_view(text).substr(start, length);
      std::string got(part.size(), '\0');
      got.resize(StripWordStarBytes(part, got.data()));
      ASSERT_EQ(got, ReferenceStrip(part)) << start << " " << length;
    }
  }
}

// Every byte at every place of a 32-byte group and of the groups of eight
// in it, beside a dropped byte and a space: the wide paths of both options
// against their tables; B's reading of the text up to a 26 too.
TEST(WordStarWidePaths, EveryByteAtEveryPlace) {
  std::vector<char> room(200 * WordStarEncoder::kMaxOutputPerByte);
  for (int c = 0; c < 256; ++c) {
    for (size_t at = 0; at < 70; ++at) {
      SCOPED_TRACE(testing::Message() << "byte " << c << " at " << at);
      std::string text =
          "Ab\r\ncd efgh\xe9ijklmnopq rstuvwxyz0123456789ABCDEFGHIJKLMN OPQRS\r\n\r\nTUVWXYZab";
      text += text;
      text[at] = static_cast<char>(c);
      text[(at * 7 + 3) % text.size()] = '\t';
      text[(at * 5 + 1) % text.size()] = ' ';
      std::string stripped(text.size(), '\0');
      const StrippedText done = StripWordStarText(text, stripped.data());
      EXPECT_EQ(done.ended, c == 26);
      ASSERT_EQ(stripped.substr(0, done.written), ReferenceStrip(text));
      if (c == 26) continue;  // the reader ends the text there
      stripped.resize(StripWordStarBytes(text, stripped.data()));
      ASSERT_EQ(stripped, ReferenceStrip(text));
      WordStarEncoder encoder;
      std::string converted(room.data(), encoder.Feed(text, room.data()));
      converted.append(room.data(), encoder.Finish(room.data()));
      ASSERT_TRUE(SameBytes(converted, WordStarTable(text)));
    }
  }
}

TEST(WholeFileRewrites, FullDiskNeverSaysDone) {
  TempDir dir;
  dir.Write("in.txt", "  some text\r\n");
  for (const char* option : {"A", "B", "E", "G", "P"}) {
    SCOPED_TRACE(option);
    RunResult r = RunZev({option, "in.txt", "/dev/full"}, dir.path(), "20\n");
    EXPECT_EQ(r.exit_code, 101);
    EXPECT_NE(r.output.find("Runtime error 101 at writing /dev/full: No space left on device.\n"),
              std::string::npos)
        << r.output;
    for (const char* done : {"done", "Done", "converted", "stripped"}) {
      EXPECT_EQ(r.output.find(done), std::string::npos) << r.output;
    }
  }
}

TEST(WholeFileRewrites, ReadFailureAfterTheRestartStops) {
  TempDir dir;
  dir.Write("in.txt", "some text\r\n");
  for (const char* option : {"B", "G", "P"}) {
    SCOPED_TRACE(option);
    // The driver's first line is read by the first read; the rewrite's
    // reading from the start is the second.
    RunResult r = RunZev({option, "in.txt", "out.txt"}, dir.path(), "", {"ZEV_FAULT=read:2:5"});
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_EQ(r.output, "Working...\nRuntime error 005 at reading in.txt: Input/output error.\n");
  }
}

}  // namespace
}  // namespace zev::test
