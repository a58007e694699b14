// The note that a run cut lines longer than 255 characters (I: 254): shown
// after the option's own end, never when nothing was cut, the output and
// the exit code as without it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/test_util.h"

namespace zev::test {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Three texts: one with two lines over 255 bytes (and one of exactly 255,
// which only I cuts), a UTF-8 one whose line of 255 characters takes 510
// bytes (cut by nobody but I) next to one of 256, and one without.
const std::string kDos = "short\r\n" + std::string(300, 'a') + "\r\nmid word\r\n" +
                         std::string(256, 'b') + "\r\n" + std::string(255, 'c') + "\r\nend\r\n";
const std::string kUtf8 =
    "caf\xC3\xA9\n" + Repeat("\xC3\xA9", 255) + "\n" + Repeat("\xC3\xA9", 256) + "\nfin\n";
const std::string kShort = "short\r\n" + std::string(254, 'x') + "\r\nend\r\n";

std::string Note(int lines, int length) {
  if (lines == 0) return "";
  return "Note: " + std::to_string(lines) + (lines == 1 ? " line" : " lines") + " longer than " +
         std::to_string(length) + " characters " + (lines == 1 ? "was" : "were") + " cut.\n";
}

TEST(LinesCut, TheNoteSaysHowManyAfterTheOptionsEnd) {
  struct Text {
    const char* name;
    std::string bytes;
    int over_255, over_254;
  };
  const std::vector<Text> texts = {
      {"code page 437", kDos, 2, 3}, {"UTF-8", kUtf8, 1, 2}, {"no long line", kShort, 0, 0}};
  for (const Text& text : texts) {
    for (const OptionRun& option : kEveryOption) {
      const std::string letter = option.letter;
      SCOPED_TRACE(letter + " on " + text.name);
      TempDir dir;
      dir.Write("in.txt", text.bytes);
      RunResult r = RunZev({letter, "in.txt", "out.txt"}, dir.path(), option.keyboard);
      // B, D and G work on bytes; C and Q stop at a long line instead.
      const std::string note = letter == "I" ? Note(text.over_254, 254)
                               : letter == "B" || letter == "D" || letter == "G" ? ""
                               : r.exit_code != 0                                ? ""
                                                  : Note(text.over_255, 255);
      if (letter == "C" || letter == "Q") {
        // They stop at a line longer than 80 or 85 characters, cutting
        // nothing.
        EXPECT_EQ(r.exit_code, 1);
      } else {
        EXPECT_EQ(r.exit_code, 0);
      }
      ASSERT_GE(r.output.size(), note.size());
      EXPECT_EQ(r.output.substr(r.output.size() - note.size()), note) << r.output;
      EXPECT_EQ(r.output.find("Note:"),
                note.empty() ? std::string::npos : r.output.size() - note.size())
          << r.output;
    }
  }
}

// Through a pipe, the note goes with the other texts to standard error when
// the output is standard output; lines read from a pipe are counted as
// from a file.
TEST(LinesCut, ThroughAPipe) {
  TempDir dir;
  dir.Write("in.txt", kDos);
  RunResult r = RunZev({"U", "-", "-"}, dir.path(), kDos);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output.find("Note"), std::string::npos);
  RunResult named = RunZev({"U", "-", "out.txt"}, dir.path(), kDos);
  EXPECT_EQ(named.output,
            "Working...done. Text converted to UPPER CASE in OUT.TXT\n" + Note(2, 255));
}

}  // namespace
}  // namespace zev::test
