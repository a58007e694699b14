#include "driver/options.h"

#include "driver/line_filters.h"

namespace zev {

namespace {

// Indexed by letter - 'A'; a letter without a row is not an option.
constexpr OptionEntry kOptions[] = {
    {'A', nullptr, nullptr, "done. File now flush right."},
    {'B', nullptr, nullptr, ""},
    {'C', CenterLine, nullptr, "done. Text centered on 80 character lines in "},
    {'D', nullptr, nullptr, ""},
    {'E', nullptr, nullptr, ""},
    {'F', CapitaliseLine, nullptr, "done. First letter of each word capitalized in "},
    {'G', nullptr, nullptr, ""},
    {'H', TrimLine, nullptr, "done. Spaces trimmed from end of each line in "},
    {'I', nullptr, nullptr, ""},
    {'J', CollapseLine, nullptr, "done. Runs of spaces collapsed in "},
    {'L', LowerLine, nullptr, "done. Text converted to lower case in "},
    {'N', NumberLine, nullptr, "done. Line numbers added to "},
    {'P', nullptr, nullptr, "done. Left margin trimmed in "},
    {'Q', nullptr, nullptr, ""},
    {'R', ReverseLine, nullptr, "done. Text strings REVERSED in output file "},
    {'S', SoundexLine, nullptr, "done. SOUNDEX code for 1st word added in: "},
    {'T', nullptr, nullptr, ""},
    {'U', UpperLine, nullptr, "done. Text converted to UPPER CASE in "},
    {'W', nullptr, nullptr, ""},
    {'Z', ZapBlankLine, nullptr, "done. Blank lines removed."},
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
