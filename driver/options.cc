#include "driver/options.h"

#include "driver/line_filters.h"
#include "filters/line_block.h"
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

constexpr OptionEntry LineFilterRow(char letter, LineFilter filter, std::string_view done_message,
                                    LineBlockFilter block = nullptr, size_t block_growth = 1) {
  OptionEntry entry{letter, OptionKind::kLineFilter, filter, nullptr, done_message};
  entry.block = block;
  entry.block_growth = block_growth;
  return entry;
}

// `done_message` is shown only when the input is empty: the operation's own
// end replaces it otherwise.
constexpr OptionEntry WholeFileRow(char letter, WholeFileOperation operation,
                                   std::string_view done_message = "",
                                   ProgressNotice progress = ProgressNotice::kWorking,
                                   NumberPrompt prompt = {}) {
  return {letter, OptionKind::kWholeFile, nullptr, operation, done_message, progress, prompt};
}

constexpr NumberPrompt kMarginPrompt = {
    "Char position for right margin (all lines will be flush right): ", 1, 99};
constexpr NumberPrompt kLengthPrompt = {
    "Enter desired length for lines in output file (1-254): ", 1, 254};

// A letter without a row is not an option.
constexpr OptionEntry kOptions[] = {
    WholeFileRow('A', FlushRightLines, "done. File now flush right.", ProgressNotice::kWorking,
                 kMarginPrompt),
    WholeFileRow('B', StripHighBits),
    LineFilterRow('C', CenterLine, "done. Text centered on 80 character lines in "),
    WholeFileRow('D', ReportCharFrequency),
    WholeFileRow('E', ExtendChopLines, "", ProgressNotice::kPromptFirst, kLengthPrompt),
    LineFilterRow('F', CapitaliseLine, "done. First letter of each word capitalized in ",
                  CapitaliseBlock),
    WholeFileRow('G', ConvertToWordStar),
    LineFilterRow('H', TrimLine, "done. Spaces trimmed from end of each line in ", TrimBlock),
    WholeFileRow('I', InvertLines),
    LineFilterRow('J', CollapseLine, "done. Runs of spaces collapsed in ", CollapseBlock),
    LineFilterRow('L', LowerLine, "done. Text converted to lower case in ", LowerBlock),
    LineFilterRow('N', NumberLine, "done. Line numbers added to ", NumberBlock, kNumberedGrowth),
    WholeFileRow('P', PullLeftLines, "done. Left margin trimmed in "),
    WholeFileRow('Q', SortLines, "", ProgressNotice::kOwnInMenu),
    LineFilterRow('R', ReverseLine, "done. Text strings REVERSED in output file "),
    LineFilterRow('S', SoundexLine, "done. SOUNDEX code for 1st word added in: ", SoundexBlock,
                  kSoundexGrowth),
    WholeFileRow('T', CountTotals),
    LineFilterRow('U', UpperLine, "done. Text converted to UPPER CASE in ", UpperBlock),
    WholeFileRow('W', ListUniqueWords, "", ProgressNotice::kOwnInMenu),
    LineFilterRow('Z', ZapBlankLine, "done. Blank lines removed.", ZapBlankBlock),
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
