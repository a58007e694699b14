// The line-filter rows of the option table: each binds a pure transform of
// the filters/ layer to the line loop.
//
// Most of them let the transform write straight into the output buffer (the
// line and its line end) and tell the loop there is nothing left to write, so
// each line is copied once on its way through.
#ifndef ZEV_DRIVER_LINE_FILTERS_H_
#define ZEV_DRIVER_LINE_FILTERS_H_

#include <string_view>

#include "driver/options.h"

namespace zev {

// C: the line centred on 80 characters; at the first line longer than 80
// the run stops with a report, keeping the lines already written.
LineAction CenterLine(std::string_view line, Run& run);
// F: the first letter of each word capitalised, other ASCII capitals lowered.
LineAction CapitaliseLine(std::string_view line, Run& run);
// H: trailing blanks and control characters removed.
LineAction TrimLine(std::string_view line, Run& run);
// J: runs of spaces collapsed to one.
LineAction CollapseLine(std::string_view line, Run& run);
// L: national lower case.
LineAction LowerLine(std::string_view line, Run& run);
// N: non-empty lines numbered.
LineAction NumberLine(std::string_view line, Run& run);
// R: the characters in reverse order.
LineAction ReverseLine(std::string_view line, Run& run);
// S: the Soundex code of the first word in front.
LineAction SoundexLine(std::string_view line, Run& run);
// U: national upper case.
LineAction UpperLine(std::string_view line, Run& run);
// Z: empty lines are dropped; every other line, one of spaces or tabs
// included, is written unchanged.
LineAction ZapBlankLine(std::string_view line, Run& run);

// The block rows of F, H, J, L, N, S, U and Z, for blocks of regular lines:
// each writes what its line row writes for every line of the block.
void CapitaliseBlock(std::string_view lines, Run& run);
void CollapseBlock(std::string_view lines, Run& run);
void LowerBlock(std::string_view lines, Run& run);
void NumberBlock(std::string_view lines, Run& run);
void SoundexBlock(std::string_view lines, Run& run);
void TrimBlock(std::string_view lines, Run& run);
void UpperBlock(std::string_view lines, Run& run);
void ZapBlankBlock(std::string_view lines, Run& run);

// The same for UTF-8 text, where characters are code points: L, U and F by
// the Unicode case mapping, R by grapheme clusters, S with Unicode letters.
// C on UTF-8 text: the line is as long as the display columns it takes.
LineAction CenterUnicodeLine(std::string_view line, Run& run);
LineAction CapitaliseUnicodeLine(std::string_view line, Run& run);
LineAction LowerUnicodeLine(std::string_view line, Run& run);
LineAction TrimUnicodeLine(std::string_view line, Run& run);
LineAction CollapseUnicodeLine(std::string_view line, Run& run);
LineAction NumberUnicodeLine(std::string_view line, Run& run);
LineAction ReverseUnicodeLine(std::string_view line, Run& run);
LineAction SoundexUnicodeLine(std::string_view line, Run& run);
LineAction UpperUnicodeLine(std::string_view line, Run& run);
void CapitaliseUnicodeBlock(std::string_view lines, Run& run);
void LowerUnicodeBlock(std::string_view lines, Run& run);
void UpperUnicodeBlock(std::string_view lines, Run& run);

}  // namespace zev

#endif  // ZEV_DRIVER_LINE_FILTERS_H_
