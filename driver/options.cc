#include "driver/options.h"

#include "driver/line_filters.h"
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

// Indexed by letter - 'A'; a letter without a row is not an option.
constexpr OptionEntry kOptions[] = {
    {'A', nullptr, FlushRightLines, "done. File now flush right."},
    {'B', nullptr, StripHighBits, ""},
    {'C', CenterLine, nullptr, "done. Text centered on 80 character lines in ", nullptr, 1,
     CenterUnicodeLine},
    {'D', nullptr, ReportCharFrequency, ""},
    {'E', nullptr, ExtendChopLines, ""},
    {'F', CapitaliseLine, nullptr, "done. First letter of each word capitalized in ", CapitaliseBlock, 1,
     CapitaliseUnicodeLine, CapitaliseUnicodeBlock, kCaseMapGrowth},
    {'G', nullptr, ConvertToWordStar, ""},
    {'H', TrimLine, nullptr, "done. Spaces trimmed from end of each line in ", TrimBlock, 1,
     TrimUnicodeLine, TrimBlock},
    {'I', nullptr, InvertLines, ""},
    {'J', CollapseLine, nullptr, "done. Runs of spaces collapsed in ", CollapseBlock, 1,
     CollapseUnicodeLine, CollapseBlock},
    {'L', LowerLine, nullptr, "done. Text converted to lower case in ", LowerBlock, 1,
     LowerUnicodeLine, LowerUnicodeBlock, kCaseMapGrowth},
    {'N', NumberLine, nullptr, "done. Line numbers added to ", NumberBlock, kNumberedGrowth,
     NumberUnicodeLine},
    {'P', nullptr, PullLeftLines, "done. Left margin trimmed in "},
    {'Q', nullptr, SortLines, ""},
    {'R', ReverseLine, nullptr, "done. Text strings REVERSED in output file ", nullptr, 1,
     ReverseUnicodeLine},
    {'S', SoundexLine, nullptr, "done. SOUNDEX code for 1st word added in: ", SoundexBlock, kSoundexGrowth,
     SoundexUnicodeLine},
    {'T', nullptr, CountTotals, ""},
    {'U', UpperLine, nullptr, "done. Text converted to UPPER CASE in ", UpperBlock, 1,
     UpperUnicodeLine, UpperUnicodeBlock, kCaseMapGrowth},
    {'W', nullptr, ListUniqueWords, ""},
    {'Z', ZapBlankLine, nullptr, "done. Blank lines removed.", ZapBlankBlock},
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
