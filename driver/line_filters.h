// The line-filter rows of the option table: each binds a pure transform of
// the filters/ layer to the line loop.
//
// Each writes its line and the run's line end to the output itself, most of
// them by letting the transform write straight into the output buffer, so
// each line is copied once on its way through. The block forms are named
// ...Block.
#ifndef ZEV_DRIVER_LINE_FILTERS_H_
#define ZEV_DRIVER_LINE_FILTERS_H_

#include <string_view>

#include "driver/options.h"

namespace zev {

// C: the line centred on 80 characters; at the first line longer than 80
// the run stops with a report, keeping the lines already written.
LineAction CenterLine(std::string_view line, TextWriter& output, LineLoopState& state);
// F: the first letter of each word capitalised, other ASCII capitals lowered.
LineAction CapitaliseLine(std::string_view line, TextWriter& output, LineLoopState& state);
// H: trailing blanks and control characters removed.
LineAction TrimLine(std::string_view line, TextWriter& output, LineLoopState& state);
// J: runs of spaces collapsed to one.
LineAction CollapseLine(std::string_view line, TextWriter& output, LineLoopState& state);
// L: national lower case.
LineAction LowerLine(std::string_view line, TextWriter& output, LineLoopState& state);
// N: non-empty lines numbered.
LineAction NumberLine(std::string_view line, TextWriter& output, LineLoopState& state);
// R: the characters in reverse order.
LineAction ReverseLine(std::string_view line, TextWriter& output, LineLoopState& state);
// S: the Soundex code of the first word in front.
LineAction SoundexLine(std::string_view line, TextWriter& output, LineLoopState& state);
// U: national upper case.
LineAction UpperLine(std::string_view line, TextWriter& output, LineLoopState& state);
// Z: empty lines are dropped; every other line, one of spaces or tabs
// included, is written unchanged.
LineAction ZapBlankLine(std::string_view line, TextWriter& output, LineLoopState& state);

// The block forms of F, H, J, L, N, S, U and Z, for runs of regular lines.
void CapitaliseBlock(std::string_view lines, TextWriter& output, LineLoopState& state);
void CollapseBlock(std::string_view lines, TextWriter& output, LineLoopState& state);
void LowerBlock(std::string_view lines, TextWriter& output, LineLoopState& state);
void NumberBlock(std::string_view lines, TextWriter& output, LineLoopState& state);
void SoundexBlock(std::string_view lines, TextWriter& output, LineLoopState& state);
void TrimBlock(std::string_view lines, TextWriter& output, LineLoopState& state);
void UpperBlock(std::string_view lines, TextWriter& output, LineLoopState& state);
void ZapBlankBlock(std::string_view lines, TextWriter& output, LineLoopState& state);

// The fused forms of L, U and Z (see FusedLineFilter in driver/options.h).
FusedResult LowerFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult UpperFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult ZapBlankFused(std::string_view bytes, char* out, LineLoopState& state);
// Z on UTF-8 text, whose long lines are cut in characters: regular lines only.
FusedResult ZapBlankUnicodeFused(std::string_view bytes, char* out, LineLoopState& state);
// The same for runs whose lines end in a lone LF.
FusedResult LowerLfFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult UpperLfFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult ZapBlankLfFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult ZapBlankUnicodeLfFused(std::string_view bytes, char* out, LineLoopState& state);
// L and U on UTF-8 text (Unicode simple case mapping), for runs that write
// CR LF and a lone LF.
FusedResult LowerUnicodeFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult UpperUnicodeFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult LowerUnicodeLfFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult UpperUnicodeLfFused(std::string_view bytes, char* out, LineLoopState& state);
// And of F, H, J and R.
FusedResult CapitaliseFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult CollapseFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult ReverseFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult TrimFused(std::string_view bytes, char* out, LineLoopState& state);
// R on UTF-8 text, by grapheme clusters, for runs that write CR LF and for
// those that write a lone LF; they take long lines too and cut them at 255
// characters.
FusedResult ReverseUnicodeFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult ReverseUnicodeLfFused(std::string_view bytes, char* out, LineLoopState& state);
// The fused forms of C, N and S. C's takes no line longer than 80
// characters: such a line goes to CenterLine, which stops the run.
FusedResult CenterFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult NumberFused(std::string_view bytes, char* out, LineLoopState& state);
FusedResult SoundexFused(std::string_view bytes, char* out, LineLoopState& state);

// The same for UTF-8 text, where characters are code points: L, U and F by
// the Unicode case mapping, R by grapheme clusters, S with Unicode letters.
// C on UTF-8 text: the line is as long as the display columns it takes.
LineAction CenterUnicodeLine(std::string_view line, TextWriter& output, LineLoopState& state);
LineAction CapitaliseUnicodeLine(std::string_view line, TextWriter& output, LineLoopState& state);
LineAction LowerUnicodeLine(std::string_view line, TextWriter& output, LineLoopState& state);
LineAction TrimUnicodeLine(std::string_view line, TextWriter& output, LineLoopState& state);
LineAction CollapseUnicodeLine(std::string_view line, TextWriter& output, LineLoopState& state);
LineAction NumberUnicodeLine(std::string_view line, TextWriter& output, LineLoopState& state);
LineAction ReverseUnicodeLine(std::string_view line, TextWriter& output, LineLoopState& state);
LineAction SoundexUnicodeLine(std::string_view line, TextWriter& output, LineLoopState& state);
LineAction UpperUnicodeLine(std::string_view line, TextWriter& output, LineLoopState& state);
void CapitaliseUnicodeBlock(std::string_view lines, TextWriter& output, LineLoopState& state);
void LowerUnicodeBlock(std::string_view lines, TextWriter& output, LineLoopState& state);
void UpperUnicodeBlock(std::string_view lines, TextWriter& output, LineLoopState& state);

}  // namespace zev

#endif  // ZEV_DRIVER_LINE_FILTERS_H_
