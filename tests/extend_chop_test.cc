// Option E: the word-boundary split, and whole runs on files with the length
// given at the prompt.
#include "operations/extend_chop.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/models.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

TEST(SplitAtWordBoundary, HeadAndRest) {
  struct Case {
    const char* name;
    std::string text;
    size_t width;
    std::string head;
    std::string rest;
  };
  // The head ends at the last space that keeps it within the width, and the spaces around the
  // break belong to neither part. "aaaa bbbbb cc" at 10 has a space right after the tenth
  // character, so the head is the full ten. "aaaa bbbbb" at 9 would cut the second word and falls
  // back to "aaaa". Without a space to fall back on, the word is cut at the width.
  const std::vector<Case> cases = {
      {"break at a space", "aaaa bbbb cccc", 10, "aaaa bbbb", "cccc"},
      {"long first word cut hard", "abcdefghijklmnop", 5, "abcde", "fghijklmnop"},
      {"spaces before a long word", "   abcdefghij", 5, "", "abcdefghij"},
      {"fits", "abc de", 6, "abc de", ""},
      {"shorter than the width", "abc", 10, "abc", ""},
      {"several spaces at the break", "aaaa bbbb    cccc", 10, "aaaa bbbb", "cccc"},
      {"word ends exactly at the width", "aaaa bbbbb cc", 10, "aaaa bbbbb", "cc"},
      {"word runs one past the width", "aaaa bbbbb", 9, "aaaa", "bbbbb"},
      {"only spaces after the break", "aaaa bbbb      ", 10, "aaaa bbbb", ""},
      {"only spaces", "      ", 3, "", ""},
      {"width 1", "ab cd", 1, "a", "b cd"},
      {"tab is not a space", "aaaa\tbbbb cc", 10, "aaaa\tbbbb", "cc"},
      {"word runs past, earlier space", "a bcdefgh", 5, "a", "bcdefgh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SplitText split = SplitAtWordBoundary(c.text, c.width, false);
    EXPECT_EQ(split.head, c.head);
    EXPECT_EQ(split.rest, c.rest);
  }
}

TEST(SplitAtWordBoundary, FillPadsAShortHead) {
  SplitText split = SplitAtWordBoundary("aaaa bbbb cccc", 10, true);
  EXPECT_EQ(split.head, "aaaa bbbb ");
  EXPECT_EQ(split.rest, "cccc");
  // The leading spaces are the only place to break, so the head is empty before filling and
  // becomes five spaces.
  EXPECT_EQ(SplitAtWordBoundary("   abcdefghij", 5, true).head, "     ");
  EXPECT_EQ(SplitAtWordBoundary("ab", 255, true).head, "ab" + std::string(253, ' '));
}

// An empty string in the list becomes an empty line, which is how the tables below write the blank
// line after a chop.
std::string Lines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

TEST(OptionE, ExtendsKeepsAndChops) {
  TempDir dir;
  // Sizes chosen around the 255 limit: a150, a space and b100 make 251 characters, which fit one
  // input line. Chopped at 200 this leaves b100 to carry, and b100, a space and c200 make a work
  // line of 301.
  const std::string a150(150, 'a'), b100(100, 'b'), c200(200, 'c');
  struct Case {
    const char* name;
    std::string length;
    std::vector<std::string> input;
    std::vector<std::string> output;
  };
  // A chopped head is written unpadded with an empty line after it, and the rest goes in front of
  // the next input line with one space between. At 10, "aaaa bbbb cccc" gives "aaaa bbbb", an
  // empty line and the carry "cccc". With "dddd" that makes nine characters, padded to ten. A
  // carry left after the last line is treated as a line itself and may be chopped again.
  const std::vector<Case> cases = {
      {"worked example", "10", {"aaaa bbbb cccc", "dddd"}, {"aaaa bbbb", "", "cccc dddd "}},
      {"exact length kept, empty line extended", "4", {"abcd", ""}, {"abcd", "    "}},
      {"several spaces at a break",
       "10",
       {"aaaa bbbb    cccc", "dd"},
       {"aaaa bbbb", "", "cccc dd   "}},
      {"only spaces after the break: no empty line, no carry",
       "10",
       {"aaaa bbbb      ", "x"},
       {"aaaa bbbb", "x         "}},
      {"leading long word cut hard", "5", {"abcdefgh", "x"}, {"abcde", "", "fgh x"}},
      {"leading spaces before a long word",
       "5",
       {"   abcdefghij", "x"},
       {"", "", "abcde", "", "fghij", "", "x    "}},
      {"empty line after a chop takes the carry and a space",
       "10",
       {"aaaa bbbb cccc", ""},
       {"aaaa bbbb", "", "cccc      "}},
      {"tab counts as one character", "3", {"\t"}, {"\t  "}},
      {"final carry extended", "10", {"aaaa bbbb cccc"}, {"aaaa bbbb", "", "cccc      "}},
      {"final carry chopped again",
       "5",
       {"abcdefghijklmnop"},
       {"abcde", "", "fghij", "", "klmno", "", "p    "}},
      {"final carry of exact length", "4", {"abcd efgh"}, {"abcd", "", "efgh"}},
      {"length 1", "1", {"ab cd"}, {"a", "", "b", "", "c", "", "d"}},
      {"work line of more than 255: its head first, nothing cut",
       "200",
       {a150 + " " + b100, c200},
       {a150, "", b100, "", c200}},
      {"work line of more than 255, a word cut hard in it",
       "40",
       {a150, c200},
       {std::string(40, 'a'), "", std::string(40, 'a'), "", std::string(40, 'a'), "",
        std::string(30, 'a'), "", std::string(40, 'c'), "", std::string(40, 'c'), "",
        std::string(40, 'c'), "", std::string(40, 'c'), "", std::string(40, 'c')}},
      {"work line of more than 255 ending in spaces: no empty line, no carry",
       "200",
       {a150 + " " + b100, c200 + std::string(55, ' ')},
       {a150, "", b100, "", c200}},
      {"length 254", "254", {"x"}, {"x" + std::string(253, ' ')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("in.txt", Lines(c.input));
    RunResult r = RunZev({"E", "in.txt", "out.txt"}, dir.path(), c.length + "\n");
    EXPECT_EQ(r.exit_code, 0);
    // The prompt is the whole screen text of this option's run: no "Working..." appears.
    EXPECT_EQ(r.output, "Enter desired length for lines in output file (1-254): \n");
    EXPECT_EQ(dir.Read("out.txt"), Lines(c.output));
  }
}

TEST(OptionE, LengthOutOfRangeOrNotANumberIsAskedAgain) {
  TempDir dir;
  dir.Write("in.txt", "ab\r\n");
  // Six answers but five prompts: 0, 255, -3 and ten are each refused with a new prompt, while the
  // empty line only moves to the next row and the question stands. $A is hexadecimal for 10, so
  // "ab" is filled with eight spaces.
  RunResult r = RunZev({"E", "in.txt", "out.txt"}, dir.path(), "0\n255\n-3\nten\n\n$A\n");
  EXPECT_EQ(r.exit_code, 0);
  const std::string prompt = "Enter desired length for lines in output file (1-254): ";
  EXPECT_EQ(r.output,
            prompt + "\n" + prompt + "\n" + prompt + "\n" + prompt + "\n" + prompt + "\n\n");
  EXPECT_EQ(dir.Read("out.txt"), "ab        \r\n");

  RunResult ended = RunZev({"E", "in.txt", "out.txt"}, dir.path(), "300\n");
  EXPECT_EQ(ended.exit_code, 1);
  EXPECT_NE(ended.output.find("Error. Keyboard input ended before an answer was given.\n"),
            std::string::npos);
  // The run before left a line in out.txt. It is gone, so the old output does not survive a run
  // that stops before it has a length.
  EXPECT_EQ(dir.Read("out.txt"), "");
}

// Every word of a long text comes out, in order, and no line is longer than
// the length. The lines are short enough on average that the carried text
// never grows to the 255-character cut.
TEST(OptionE, NoWordIsLost) {
  TempDir dir;
  std::string input;
  std::vector<std::string> words;
  unsigned seed = 12345;
  // Unsigned arithmetic wraps by definition, so the generator needs no mask. The seed is fixed so
  // that a failure can be repeated. The shift keeps the upper bits, as the low bits of such a
  // generator repeat in short cycles.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int line = 0; line < 2000; ++line) {
    // Zero to four words, so some lines are empty. The longest possible line is 4 * (12 + 2) = 56
    // characters.
    for (unsigned w = next() % 5; w > 0; --w) {
      std::string word(1 + next() % 12, static_cast<char>('a' + next() % 26));
      words.push_back(word);
      input += word + std::string(1 + next() % 2, ' ');
    }
    input += "\r\n";
  }
  dir.Write("in.txt", input);
  // Every length here is above the 12 letters of the longest word, so no word has to be cut and
  // whole words can be compared.
  for (int length : {25, 40, 80, 254}) {
    SCOPED_TRACE(length);
    RunResult r = RunZev({"E", "in.txt", "out.txt"}, dir.path(), std::to_string(length) + "\n");
    ASSERT_EQ(r.exit_code, 0);
    std::string output = dir.Read("out.txt");
    std::vector<std::string> got;
    size_t start = 0;
    for (size_t end = output.find("\r\n"); end != std::string::npos;
         start = end + 2, end = output.find("\r\n", start)) {
      std::string line = output.substr(start, end - start);
      EXPECT_LE(line.size(), static_cast<size_t>(length));
      for (size_t i = 0; i < line.size();) {
        size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        // A second space in a row gives j equal to i and adds no word, so padding and the empty
        // lines after chops leave no trace in the list.
        if (j > i) got.push_back(line.substr(i, j - i));
        i = j + 1;
      }
    }
    // Fails if characters follow the last CR LF, which the loop above would have skipped unseen.
    EXPECT_EQ(start, output.size());
    EXPECT_EQ(got, words);
  }
}

// Lines of words, as the reader hands them out.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = bytes.find("\r\n"); end != std::string::npos;
       start = end + 2, end = bytes.find("\r\n", start)) {
    lines.push_back(bytes.substr(start, end - start));
  }
  // Text after the last CR LF is not returned as a line, so it has to be reported here.
  EXPECT_EQ(start, bytes.size());
  return lines;
}

// The words of `lines`, and their characters without the spaces.
struct Words {
  std::vector<std::string> words;
  // Stays the same when a word is cut in two, so it can be compared even at lengths where the word
  // lists must differ.
  std::string letters;
};
Words WordsOf(const std::vector<std::string>& lines) {
  Words w;
  for (const std::string& line : lines) {
    for (size_t i = 0; i < line.size();) {
      size_t j = line.find(' ', i);
      if (j == std::string::npos) j = line.size();
      if (j > i) w.words.push_back(line.substr(i, j - i));
      // For a space j equals i and this adds nothing. Only the space character separates, and a
      // line's end also ends a word.
      w.letters += line.substr(i, j - i);
      i = j + 1;
    }
  }
  return w;
}

// Lines of words of 1 to 12 letters: each line filled to exactly 255
// characters, or, in the prose text, 0 to 40 words a line. Lines this long
// carry text into the next line at every length below 255, so the carry
// joined to the next line grows past 255 characters again and again.
TEST(OptionE, LongLinesKeepEveryWordInOrder) {
  TempDir dir;
  std::mt19937_64 rng(1913);
  auto word = [&rng](size_t size) {
    std::string w(size, 'a');
    for (char& c : w) c = static_cast<char>('a' + rng() % 26);
    return w;
  };
  std::string full, prose;
  for (int line = 0; line < 300; ++line) {
    std::string text;
    while (text.size() < 255) {
      if (!text.empty()) text += ' ';
      size_t size = 1 + rng() % 12;
      // The last word takes exactly the room that is left. With 250 characters so far, a draw of 9
      // would overshoot and a draw of 4 would leave one character, enough for a space but no word
      // after it. Both become 5. The overshoot is tested first because the subtraction is unsigned
      // and would wrap.
      if (text.size() + size > 255 || 255 - text.size() - size == 1) size = 255 - text.size();
      text += word(size);
    }
    full += text + "\r\n";
    text.clear();
    // A count of zero gives an empty line. Any other line ends in one or two spaces, so the carry
    // also meets lines with trailing spaces.
    for (int w = static_cast<int>(rng() % 41); w > 0; --w)
      text += word(1 + rng() % 5) + std::string(1 + rng() % 2, ' ');
    prose += text + "\r\n";
  }
  for (const std::string* input : {&full, &prose}) {
    dir.Write("in.txt", *input);
    const std::vector<std::string> in_lines = SplitLines(*input);
    const Words in = WordsOf(in_lines);
    // Lengths 1 and 2 force cuts inside words, while 40 and above leave them whole.
    for (size_t length : {1, 2, 40, 80, 254}) {
      SCOPED_TRACE(std::string(input == &full ? "full lines" : "prose") + ", length " +
                   std::to_string(length));
      RunResult r = RunZev({"E", "in.txt", "out.txt"}, dir.path(), std::to_string(length) + "\n");
      ASSERT_EQ(r.exit_code, 0);
      const std::vector<std::string> out_lines = SplitLines(dir.Read("out.txt"));
      // Stops at the first line that is too long, since one such fault would probably repeat over
      // thousands of lines.
      for (const std::string& line : out_lines) ASSERT_LE(line.size(), length);
      const Words out = WordsOf(out_lines);
      // Holds at every length, since a cut inside a word adds or drops no letter.
      EXPECT_EQ(out.letters, in.letters);
      // Words of at most 12 letters are only ever broken at spaces here.
      if (length >= 12) {
        EXPECT_EQ(out.words, in.words);
      }
      // The checks above ignore spaces and empty lines. This one compares every line in full, so
      // padding, the blank line after each chop and the place of each break are covered too.
      EXPECT_EQ(out_lines, ExtendChopModel(in_lines, length));
    }
  }
}

}  // namespace
}  // namespace zev::test
