// The line transforms that depend on nothing but the line: capitalising
// words (F), reversing (R), trimming the end (H) and collapsing runs of
// spaces (J), plus the general repeated replacement that defines J.
//
// Each transform has two forms. The buffer form writes into `out`, which has
// room for 255 characters, and returns the length written; the line loop
// points it straight at the output buffer so a line is copied once. The
// ShortString form is the same transform for everything else. Input longer
// than 255 characters is cut to 255 first; no transform makes a line longer.
#ifndef ZEV_FILTERS_SIMPLE_TRANSFORMS_H_
#define ZEV_FILTERS_SIMPLE_TRANSFORMS_H_

#include <cstddef>
#include <string_view>

#include "toolkit/short_string.h"

namespace zev {

// Lowers A-Z, then capitalises the first ASCII letter after the start of the
// line or after a space. Only the space starts a word; anything that is not
// an ASCII letter (digits, punctuation, codes 128-255) leaves a pending word
// start pending.
size_t CapitaliseWords(std::string_view line, char* out);
ShortString CapitaliseWords(std::string_view line);

// The characters in reverse order, spaces included.
size_t ReverseText(std::string_view line, char* out);
ShortString ReverseText(std::string_view line);

// The length of `line` without its trailing characters of code 32 or less;
// codes 127 and above stay. The kept part is line.substr(0, length).
size_t TrimmedLength(std::string_view line);
ShortString TrimTrailing(std::string_view line);

// Replaces the first occurrence of `pattern` (searching from the start of
// the text every time) until none is left. That repetition only ends when
// the replacement is shorter than the pattern; for a replacement that is not
// shorter, or an empty pattern, each occurrence in the original text is
// replaced once, left to right, so the call always returns.
ShortString ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement);

// Every run of two or more spaces becomes one space, in one pass: the result
// of ReplaceAll(line, "  ", " "). Tabs and other blanks stay.
size_t CollapseSpaces(std::string_view line, char* out);
ShortString CollapseSpaces(std::string_view line);

}  // namespace zev

#endif  // ZEV_FILTERS_SIMPLE_TRANSFORMS_H_
