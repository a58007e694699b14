#include "driver/options.h"

#include "driver/line_filters.h"
#include "filters/center_line.h"
#include "filters/line_number.h"
#include "filters/soundex.h"
#include "filters/unicode_transforms.h"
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

// The forms of a line filter for UTF-8 text, where it has its own.
struct UnicodeForms {
  LineFilter filter = nullptr;
  LineBlockFilter block = nullptr;
  size_t block_growth = 1;
  FusedLineFilter fused = nullptr;
  FusedLineFilter fused_lf = nullptr;
};

constexpr OptionEntry LineFilterRow(char letter, LineFilter filter, std::string_view done_message,
                                    LineBlockFilter block = nullptr, size_t block_growth = 1,
                                    UnicodeForms unicode = {}) {
  OptionEntry entry{letter, OptionKind::kLineFilter, filter, nullptr, done_message};
  entry.block = block;
  entry.block_growth = block_growth;
  entry.unicode_filter = unicode.filter;
  entry.unicode_block = unicode.block;
  entry.unicode_block_growth = unicode.block_growth;
  entry.unicode_fused = unicode.fused;
  entry.unicode_fused_lf = unicode.fused_lf;
  return entry;
}

// A line filter's row with its fused form, and that for runs that write a
// lone LF.
constexpr OptionEntry WithFused(OptionEntry entry, FusedLineFilter fused,
                                FusedLineFilter fused_lf = nullptr) {
  entry.fused = fused;
  entry.fused_lf = fused_lf;
  return entry;
}

// `done_message` is shown only when the input is empty: the operation's own
// end replaces it otherwise.
constexpr OptionEntry WholeFileRow(char letter, WholeFileOperation operation,
                                   std::string_view done_message = "",
                                   ProgressNotice progress = ProgressNotice::kWorking,
                                   NumberPrompt prompt = {}) {
  OptionEntry entry{letter, OptionKind::kWholeFile, nullptr, operation, done_message, progress,
                    prompt};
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
  entry.reads_again = false;
  return entry;
}

// A whole-file operation whose output is a report about the input.
constexpr OptionEntry ReportRow(char letter, WholeFileOperation operation,
                                ProgressNotice progress = ProgressNotice::kWorking) {
  OptionEntry entry = WholeFileRow(letter, operation, "", progress);
  entry.writes_text = false;
  return entry;
}

constexpr NumberPrompt kMarginPrompt = {
    "Char position for right margin (all lines will be flush right): ", 1, 99};
constexpr NumberPrompt kLengthPrompt = {
    "Enter desired length for lines in output file (1-254): ", 1, 254};

// A letter without a row is not an option.
constexpr OptionEntry kOptions[] = {
    WholeFileRow('A', FlushRightLines, "done. File now flush right.", ProgressNotice::kWorking,
                 kMarginPrompt),
    NotByLines(WholeFileRow('B', StripHighBits)),
    WithFused(LineFilterRow('C', CenterLine, "done. Text centered on 80 character lines in ",
                            nullptr, kCenterGrowth, {CenterUnicodeLine}),
              CenterFused),
    NotByLines(ReportRow('D', ReportCharFrequency)),
    WholeFileRow('E', ExtendChopLines, "", ProgressNotice::kPromptFirst, kLengthPrompt),
    WithFused(
        LineFilterRow('F', CapitaliseLine, "done. First letter of each word capitalized in ",
                      nullptr, 1, {CapitaliseUnicodeLine, CapitaliseUnicodeBlock, kCaseMapGrowth}),
        CapitaliseFused),
    NotByLines(WholeFileRow('G', ConvertToWordStar)),
    WithFused(LineFilterRow('H', TrimLine, "done. Spaces trimmed from end of each line in ",
                            nullptr, 1, {TrimUnicodeLine, TrimBlock}),
              TrimFused),
    NotByLines(WholeFileRow('I', InvertLines)),
    WithFused(LineFilterRow('J', CollapseLine, "done. Runs of spaces collapsed in ", nullptr, 1,
                            {CollapseUnicodeLine, CollapseBlock}),
              CollapseFused),
    WithFused(LineFilterRow('L', LowerLine, "done. Text converted to lower case in ", nullptr, 1,
                            {LowerUnicodeLine, LowerUnicodeBlock, kCaseMapGrowth, LowerUnicodeFused,
                             LowerUnicodeLfFused}),
              LowerFused, LowerLfFused),
    WithFused(LineFilterRow('N', NumberLine, "done. Line numbers added to ", nullptr,
                            kNumberedGrowth, {NumberUnicodeLine}),
              NumberFused),
    WholeFileRow('P', PullLeftLines, "done. Left margin trimmed in "),
    WholeFileRow('Q', SortLines, "", ProgressNotice::kOwnInMenu),
    WithFused(
        LineFilterRow('R', ReverseLine, "done. Text strings REVERSED in output file ", nullptr, 1,
                      {ReverseUnicodeLine, nullptr, 1, ReverseUnicodeFused, ReverseUnicodeLfFused}),
        ReverseFused),
    WithFused(LineFilterRow('S', SoundexLine, "done. SOUNDEX code for 1st word added in: ", nullptr,
                            kSoundexGrowth, {SoundexUnicodeLine}),
              SoundexFused),
    ReadingOnce(ReportRow('T', CountTotals)),
    WithFused(LineFilterRow('U', UpperLine, "done. Text converted to UPPER CASE in ", nullptr, 1,
                            {UpperUnicodeLine, UpperUnicodeBlock, kCaseMapGrowth, UpperUnicodeFused,
                             UpperUnicodeLfFused}),
              UpperFused, UpperLfFused),
    ReportRow('W', ListUniqueWords, ProgressNotice::kOwnInMenu),
    WithFused(
        LineFilterRow('Z', ZapBlankLine, "done. Blank lines removed.", nullptr, 1,
                      {ZapBlankLine, nullptr, 1, ZapBlankUnicodeFused, ZapBlankUnicodeLfFused}),
        ZapBlankFused, ZapBlankLfFused),
};

}  // namespace

const OptionEntry* FindOption(char letter) {
  for (const OptionEntry& entry : kOptions) {
    if (entry.letter == letter) return &entry;
  }
  return nullptr;
}

bool IsValidOption(char letter) { return FindOption(letter) != nullptr; }

}  // namespace zev
