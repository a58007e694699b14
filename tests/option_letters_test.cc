// Every list of option letters that is written by hand (the help screen and
// its usage line, the bad-option report, the menu's rows and its letter
// hint, the bash completion, the manual page) against the option table:
// a new option, or one taken away, must show in all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

#include "driver/options.h"
#include "tests/test_util.h"

namespace zev::test {
namespace {

// The letters of the option table, in alphabetical order.
std::string TableLetters() {
  std::string letters;
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (IsValidOption(c)) letters += c;
  }
  return letters;
}

// `letters` in alphabetical order; a letter that comes twice is a fault of
// the list, so it stays twice.
std::string Sorted(std::string letters) {
  std::sort(letters.begin(), letters.end());
  return letters;
}

// The first group of `pattern` at every match in `text`, joined.
std::string Matches(const std::string& text, const std::string& pattern) {
  std::string letters;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it) {
    letters += (*it)[1].str();
  }
  return letters;
}

std::string SourceFile(const std::string& path) {
  return ReadFile(std::string(ZEV_SOURCE) + "/" + path);
}

TEST(OptionLetters, TheTableHasTheTwentyOptions) {
  EXPECT_EQ(TableLetters(), "ABCDEFGHIJLNPQRSTUWZ");
}

// Lists that name every option, each once.
TEST(OptionLetters, EveryFullListNamesEachOptionOfTheTableOnce) {
  const std::string table = TableLetters();
  TempDir dir;
  const std::string help = RunZev({"/H"}, dir.path()).output;
  const std::string menu = ReadFile(FixturePath("menu_screen.txt"));
  const std::string completion = SourceFile("packaging/bash-completion/zev");
  const std::string manual = SourceFile("zev.1");
  const std::string manual_options = manual.substr(
      manual.find(".SH OPTIONS"), manual.find(".SH EXIT STATUS") - manual.find(".SH OPTIONS"));
  struct List {
    const char* name;
    std::string letters;
  };
  const List lists[] = {
      {"help screen", Matches(help, "\nZEV ([A-Z]) f1 f2 -> ")},
      // The menu's rows: a letter in the first or the third column.
      {"menu rows", Matches(menu, "│([A-Z]) ?│")},
      {"completion", Matches(completion, "\n  \"([A-Z])  ")},
      {"manual", Matches(manual_options, "\n\\.TP\n\\.B ([A-Z])\n")},
  };
  for (const List& list : lists) {
    SCOPED_TRACE(list.name);
    EXPECT_EQ(Sorted(list.letters), table) << list.letters;
  }
}

// The short lists have always left some letters out; each names only
// options, each once, and leaves out just those.
TEST(OptionLetters, EveryShortListNamesOnlyOptionsAndLeavesOutWhatItAlwaysHas) {
  const std::string table = TableLetters();
  TempDir dir;
  const std::string help = RunZev({"/H"}, dir.path()).output;
  const std::string bad = RunZev({"K", "in.txt", "out.txt"}, dir.path()).output;
  const std::string menu = ReadFile(FixturePath("menu_screen.txt"));
  struct List {
    const char* name;
    std::string letters;
    const char* left_out;
  };
  const List lists[] = {
      {"usage line", Matches(help, "Usage:   ZEV \\[([A-Z]+)\\] f1 f2"), "HJ"},
      {"bad-option hint", Matches(bad, "Use ([A-Z]+) or T\\.") + "T", "J"},
      {"menu letter hint", Matches(menu, "letter code \\(([A-Z]+) or T\\)") + "T", "DEHJ"},
  };
  for (const List& list : lists) {
    SCOPED_TRACE(list.name);
    ASSERT_FALSE(list.letters.empty());
    std::string expected = table;
    for (const char* c = list.left_out; *c != '\0'; ++c) expected.erase(expected.find(*c), 1);
    EXPECT_EQ(Sorted(list.letters), expected) << list.letters;
  }
}

}  // namespace
}  // namespace zev::test
