// End-to-end runs of the zev binary without a terminal: start-up paths, file
// opening, option Z and the input/output error stop.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/test_util.h"

namespace zev::test {
namespace {

// The fixture mixes line ends, but each line of the output ends in CR LF, even the last, which had
// no end of its own. A line holding one space is not empty and stays.
TEST(OptionZ, DropsOnlyEmptyLinesWhateverTheLineEnds) {
  TempDir dir;
  RunResult r = RunZev({"Z", FixturePath("mixed_line_ends.txt"), "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.output, "Working...done. Blank lines removed.OUT.TXT\n");
  EXPECT_EQ(dir.Read("out.txt"),
            "first line\r\nLF only\r\nlone CR\r\n \r\n\ttab line\r\n\x82\xe9\xff high bytes\r\n"
            "last line without end\r\n");
}

TEST(OptionZ, EndOfFileMarkLongLinesAndEmptyInput) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
    const char* note = "";  // after the completion text
  };
  // The 300-character line loses 45 characters, and these must be skipped up to the line end, or
  // they would come out as a line of their own. The long line after the 26 brings no note, since
  // the text has ended by then. "\r\n\n\r" is three empty lines, one for each kind of line end,
  // and leaves an output of no bytes.
  const std::vector<Case> cases = {
      {"26 in the middle ends the input",
       "a\r\nb\x1A"
       "c\r\n\r\nd\r\n",
       "a\r\nb\r\n"},
      {"300 characters cut to 255, next line intact", std::string(300, 'x') + "\r\nnext\r\n",
       std::string(255, 'x') + "\r\nnext\r\n",
       "Note: 1 line longer than 255 characters was cut.\n"},
      {"a long line after the 26 is no part of the text",
       "a\r\n\x1a" + std::string(300, 'x') + "\r\n", "a\r\n"},
      {"empty input", "", ""},
      {"only empty lines", "\r\n\n\r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("in.txt", c.input);
    RunResult r = RunZev({"z", "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, std::string("Working...done. Blank lines removed.OUT.TXT\n") + c.note);
    EXPECT_EQ(dir.Read("out.txt"), c.expected);
  }
}

// Whatever follows the first character is ignored, so "zap" and "Zebra" both run option Z.
TEST(StartUp, OptionLetterIsTheFirstCharacterUpperCased) {
  TempDir dir;
  dir.Write("in.txt", "a\r\n\r\nb\r\n");
  for (const char* option : {"z", "Z", "zap", "Zebra"}) {
    SCOPED_TRACE(option);
    RunResult r = RunZev({option, "in.txt", "Out.Txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 0);
    // Only the message shows the output name in upper case; the file itself is created as typed,
    // which the next check relies on.
    EXPECT_EQ(r.output, "Working...done. Blank lines removed.OUT.TXT\n");
    EXPECT_EQ(dir.Read("Out.Txt"), "a\r\nb\r\n");
  }
}

// Two, four and five parameters instead of three. The empty brackets show that no argument was
// taken as the input name, even where in.txt stands in its usual place.
TEST(StartUp, WrongParameterCountsReportAnEmptyInputName) {
  TempDir dir;
  dir.Write("in.txt", "a\r\n");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"in.txt", "out.txt"},
                                             {"Z", "in.txt", "out.txt", "extra"},
                                             {"Z", "in.txt", "a", "b", "c"}}) {
    RunResult r = RunZev(args, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, " ZEV Error. Input file [] was not found.\n");
    EXPECT_FALSE(dir.Exists("out.txt"));
  }
}

// "/U" is refused because its first character is the slash, and "" has no first character at all.
// The checks cover the exit code and the absence of an output file, not the wording of the
// message.
TEST(StartUp, InvalidOptionLettersAreRefusedBeforeAnyFileIsTouched) {
  TempDir dir;
  dir.Write("in.txt", "a\r\n");
  for (const char* option : {"K", "m", "/U", "xyz", "1", ""}) {
    SCOPED_TRACE(option);
    RunResult r = RunZev({option, "in.txt", "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_FALSE(dir.Exists("out.txt"));
  }
}

TEST(OpenFiles, MissingInputIsReportedAsTyped) {
  TempDir dir;
  ::mkdir(dir.File("subdir").c_str(), 0755);
  // A directory exists but cannot serve as input, so it gets the same message as a missing file.
  // In both cases no output file may be left behind.
  for (const char* name : {"Missing.TXT", "subdir"}) {
    SCOPED_TRACE(name);
    RunResult r = RunZev({"Z", name, "out.txt"}, dir.path());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, std::string(" ZEV Error. Input file [") + name + "] was not found.\n");
    EXPECT_FALSE(dir.Exists("out.txt"));
  }
}

TEST(OpenFiles, LongPathsAreUsedWhole) {
  TempDir dir;
  ::mkdir(dir.File("a-rather-long-directory-name").c_str(), 0755);
  dir.Write("a-rather-long-directory-name/input-file-name.txt", "x\r\n\r\ny\r\n");
  RunResult r = RunZev({"Z", "a-rather-long-directory-name/input-file-name.txt",
                        "a-rather-long-directory-name/output-file-name.txt"},
                       dir.path());
  EXPECT_EQ(r.exit_code, 0);
  // The message upper-cases the whole path, directories included, while the file is read back
  // under its typed name.
  EXPECT_EQ(
      r.output,
      "Working...done. Blank lines removed.A-RATHER-LONG-DIRECTORY-NAME/OUTPUT-FILE-NAME.TXT\n");
  EXPECT_EQ(dir.Read("a-rather-long-directory-name/output-file-name.txt"), "x\r\ny\r\n");
}

// Creating an output empties an existing file, so the refusal has to come before that, or the
// input would be lost.
TEST(OpenFiles, OutputThatIsTheInputIsRefusedAndTheInputKept) {
  TempDir dir;
  const std::string original = "keep\r\n\r\nme\r\n";
  dir.Write("in.txt", original);
  ::mkdir(dir.File("sub").c_str(), 0755);
  // The link's target is relative to the directory that holds the link, so it leads to in.txt
  // beside it.
  ASSERT_EQ(::symlink("in.txt", dir.File("link.txt").c_str()), 0);
  // A hard link is a second name for the same file, and resolving paths would not reveal that the
  // two are one.
  ASSERT_EQ(::link(dir.File("in.txt").c_str(), dir.File("hard.txt").c_str()), 0);
  // The input is the first file the run opens, descriptor 3: the last names
  // designate it only once it is open.
  const std::vector<std::string> spellings = {"in.txt",   "./in.txt",  "sub/../in.txt",  "link.txt",
                                              "hard.txt", "/dev/fd/3", "/proc/self/fd/3"};
  for (const char* option : {"Z", "U", "I", "Q"}) {
    for (const std::string& output : spellings) {
      SCOPED_TRACE(std::string(option) + " " + output);
      RunResult r = RunZev({option, "in.txt", output}, dir.path());
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.output, " ZEV Error. Output file [" + output + "] is the input file.\n");
      // Checked after each run, because all the runs share this one input.
      EXPECT_EQ(dir.Read("in.txt"), original);
    }
  }
}

// An empty name is passed on to file creation, which fails with error 2. In the menu an empty name
// means standard output instead. The message has no file name after "creating", as there is none
// to show.
TEST(OpenFiles, EmptyOutputNameOnTheCommandLineIsRefusedByTheFileSystem) {
  TempDir dir;
  dir.Write("in.txt", "some text\r\n");
  for (const char* option : {"U", "T", "I"}) {
    SCOPED_TRACE(option);
    RunResult r = RunZev({option, "in.txt", ""}, dir.path());
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.output, "Runtime error 002 at creating: No such file or directory.\n");
    EXPECT_EQ(dir.Read("in.txt"), "some text\r\n");
  }
}

TEST(OpenFiles, ExistingOutputIsOverwrittenAndReadOnlyInputIsRead) {
  TempDir dir;
  // Write returns the path that chmod needs, and the content has to be in place before the file
  // becomes read-only.
  std::string in = dir.Write("in.txt", "new\r\n");
  ::chmod(in.c_str(), 0444);
  // The old content takes 28 bytes and the new 5, so a file that was not emptied first would still
  // show the old tail.
  dir.Write("out.txt", "old content that is longer\r\n");
  RunResult r = RunZev({"Z", "in.txt", "out.txt"}, dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(dir.Read("out.txt"), "new\r\n");
}

// The exit code is the system's error number, 2 for a missing directory and 21 for a directory
// given as output. The message shows the same number padded to three digits, and the name as
// typed.
TEST(ErrorStop, MissingDirectoryOrADirectoryAsOutput) {
  TempDir dir;
  dir.Write("in.txt", "some text\r\n");
  RunResult missing = RunZev({"Z", "in.txt", "no/such/dir/out.txt"}, dir.path());
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.output,
            "Runtime error 002 at creating no/such/dir/out.txt: No such file or directory.\n");

  ::mkdir(dir.File("outdir").c_str(), 0755);
  RunResult is_dir = RunZev({"Z", "in.txt", "outdir"}, dir.path());
  EXPECT_EQ(is_dir.exit_code, 21);
  EXPECT_EQ(is_dir.output, "Runtime error 021 at creating outdir: Is a directory.\n");
}

}  // namespace
}  // namespace zev::test
