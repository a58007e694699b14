/*
 * Builds the option table at compile time and looks letters up in it. Small constexpr builders
 * fill an entry with the defaults of its kind, and wrappers such as NotByLines take a finished
 * entry and change one flag, so a row reads from the inside out. FindOption scans the table and
 * hands out a pointer into it; IsValidOption rests on the same scan, so adding a row is what makes
 * a letter valid.
 */
#include "driver/options.h"

#include "filters/center_line.h"
#include "filters/line_number.h"
#include "filters/simple_transforms.h"
#include "filters/soundex.h"
#include "operations/char_frequency.h"
#include "operations/count_totals.h"
#include "operations/extend_chop.h"
#include "operations/flush_right.h"
#include "operations/invert_lines.h"
#include "operations/pull_left.h"
#include "operations/sort_lines.h"
#include "operations/strip_high_bits.h"
#include "operations/to_wordstar.h"
#include "operations/unique_words.h"

namespace zev {

namespace {

// Only the address of the rule is kept, so the rule must live as long as the table. The flags keep
// their defaults from options.h.
constexpr OptionEntry LineFilterRow(char letter, const LineRule& rule,
                                    std::string_view done_message) {
  return {letter, OptionKind::kLineFilter, &rule, nullptr, done_message};
}

// `done_message` is shown only when the input is empty: the operation's own
// end replaces it otherwise.
constexpr OptionEntry WholeFileRow(char letter, WholeFileOperation operation,
                                   std::string_view done_message = "",
                                   ProgressNotice progress = ProgressNotice::kWorking,
                                   NumberPrompt prompt = {}) {
  OptionEntry entry{letter, OptionKind::kWholeFile, nullptr, operation, done_message, progress,
                    prompt};
  // Set for whole-file rows by default: a needless true costs a copy of an input that cannot be
  // read twice, while a wrong false would leave an operation unable to go back.
  entry.reads_again = true;
  return entry;
}

// An operation that reads bytes, not lines, or reads lines its own way.
constexpr OptionEntry NotByLines(OptionEntry entry) {
  entry.reads_lines = false;
  return entry;
}

// An operation that reads its input once, on from the first line.
constexpr OptionEntry ReadingOnce(OptionEntry entry) {
  // Must wrap the finished row, since WholeFileRow sets this flag. T ends with reads_again false,
  // writes_text false from ReportRow and reads_lines still true.
  entry.reads_again = false;
  return entry;
}

// A whole-file operation whose output is a report about the input.
constexpr OptionEntry ReportRow(char letter, WholeFileOperation operation,
                                ProgressNotice progress = ProgressNotice::kWorking) {
  OptionEntry entry = WholeFileRow(letter, operation, "", progress);
  // Keeps the input's byte-order mark from being put in front of a report.
  entry.writes_text = false;
  return entry;
}

constexpr NumberPrompt kMarginPrompt = {
    "Char position for right margin (all lines will be flush right): ", 1, 99};
// The range stands in the text too, so change both together.
constexpr NumberPrompt kLengthPrompt = {
    "Enter desired length for lines in output file (1-254): ", 1, 254};

// A letter without a row is not an option.
constexpr OptionEntry kOptions[] = {
    WholeFileRow('A', FlushRightLines, "done. File now flush right.", ProgressNotice::kWorking,
                 kMarginPrompt),
    NotByLines(WholeFileRow('B', StripHighBits)),
    LineFilterRow('C', kCenterRule, "done. Text centered on 80 character lines in "),
    NotByLines(ReportRow('D', ReportCharFrequency)),
    WholeFileRow('E', ExtendChopLines, "", ProgressNotice::kPromptFirst, kLengthPrompt),
    LineFilterRow('F', kCapitaliseRule, "done. First letter of each word capitalized in "),
    NotByLines(WholeFileRow('G', ConvertToWordStar)),
    LineFilterRow('H', kTrimRule, "done. Spaces trimmed from end of each line in "),
    NotByLines(WholeFileRow('I', InvertLines)),
    LineFilterRow('J', kCollapseRule, "done. Runs of spaces collapsed in "),
    LineFilterRow('L', kLowerRule, "done. Text converted to lower case in "),
    LineFilterRow('N', kNumberRule, "done. Line numbers added to "),
    WholeFileRow('P', PullLeftLines, "done. Left margin trimmed in "),
    WholeFileRow('Q', SortLines, "", ProgressNotice::kOwnInMenu),
    LineFilterRow('R', kReverseRule, "done. Text strings REVERSED in output file "),
    LineFilterRow('S', kSoundexRule, "done. SOUNDEX code for 1st word added in: "),
    ReadingOnce(ReportRow('T', CountTotals)),
    LineFilterRow('U', kUpperRule, "done. Text converted to UPPER CASE in "),
    ReportRow('W', ListUniqueWords, ProgressNotice::kOwnInMenu),
    LineFilterRow('Z', kZapBlankRule, "done. Blank lines removed."),
};

}  // namespace

const OptionEntry* FindOption(char letter) {
  for (const OptionEntry& entry : kOptions) {
    // The match is exact: 'L' has a row and 'l' has none, so a typed letter is upper-cased first,
    // as the menu does.
    if (entry.letter == letter) return &entry;
  }
  return nullptr;
}

bool IsValidOption(char letter) { return FindOption(letter) != nullptr; }

}  // namespace zev
