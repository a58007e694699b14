#include "driver/help.h"

#include <string>
#include <string_view>

#include "platform/console.h"
#include "session/screen.h"
#include "toolkit/case_map.h"

namespace zev {

namespace {

// Line 21 ends with a blank; line 2 lists eighteen letters, the lines below
// describe all twenty options.
constexpr std::string_view kHelpLines[] = {
    "ZEV [Zevolin Text Utilities]",
    "Usage:   ZEV [LUFRAEPCZNBSITDWQG] f1 f2 <cr>",
    "",
    "ZEV L f1 f2 -> Converts all text in f1 to LOWER case file, f2.",
    "ZEV U f1 f2 -> Converts all text in f1 to UPPER case in f2.",
    "ZEV F f1 f2 -> Capitalizes FIRST Letter Of Every Word In f1.",
    "ZEV R f1 f2 -> REVERSE text in f1 (e.g., Hello world! -> !dlrow olleH)",
    "ZEV I f1 f2 -> INVERT order of lines in f1 (last line becomes 1st in f2)",
    "ZEV A f1 f2 -> Push text flush right. User enters right margin.",
    "ZEV E f1 f2 -> EXTEND/CHOP lines in f1 to given length. Pad char: space.",
    "ZEV P f1 f2 -> PULL left margin of text in f1 flush (zap leading spaces).",
    "ZEV C f1 f2 -> CENTER text in f1 on 80 character line in f2.",
    "ZEV Z f1 f2 -> ZAP multiple runs of blank lines in f1.",
    "ZEV H f1 f2 -> HACK spaces off end of lines in file f1. Output in f2",
    "ZEV N f1 f2 -> Add line NUMBERS to output file.",
    "ZEV B f1 f2 -> Strip Hi-Bits on characters in f1 (Un-Wordstar)",
    "ZEV S f1 f2 -> Add SOUNDEX code at start of each line in f1.",
    "ZEV T f1 f2 -> TOTAL number of lines and words in f1. Totals written to f2.",
    "ZEV D f1 f2 -> DETERMINE frequency for characters in f1. Report in f2.",
    "ZEV W f1 f2 -> Extract unique WORDS (MAX 625) in f1. Sorted list in f2.",
    "ZEV Q f1 f2 -> QuickSORT of lines in F1 (MAX 625 non-blank lines). ",
    "ZEV G f1 f2 -> Convert ASCII file (f1) into a WordStar file (f2).",
    "ZEV J f1 f2 -> Reduce all runs of spaces in f1 to a single space in f2",
};

}  // namespace

// Written at the cursor in the start-up colours (white on blue); a screen
// that is full scrolls up as the lines come.
int ShowHelp(const Run&) {
  for (std::string_view line : kHelpLines) {
    console::WriteText(line);
    console::WriteLineEnd();
  }
  return kExitSuccess;
}

void ReportBadOption(const Run& run) {
  console::SetTextColour(15);
  console::SetBackColour(0);
  // The option is echoed whole and upper-cased, the names as typed, so the
  // caret of the second line stands under the option's first character.
  std::string echo = "  ZEV ";
  echo += NameInMessage(run.params[0]);
  echo += ' ';
  echo += run.params[1];
  echo += ' ';
  echo += run.params[2];
  console::WriteText(echo);
  console::WriteLineEnd();
  console::WriteText("      ^-- unknown or missing option.");
  console::WriteLineEnd();
  console::WriteText("Use LUFAPNCEZRSIHBGWQD or T.  Enter ZEV /H at DOS prompt for help.");
  console::WriteLineEnd();
}

}  // namespace zev
