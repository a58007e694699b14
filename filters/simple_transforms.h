// The line transforms that depend on nothing but the line: national upper
// and lower case (U, L), capitalising words (F), reversing (R), trimming the
// end (H), dropping empty lines (Z) and collapsing runs of spaces (J), plus
// the general repeated replacement that defines J.
//
// Each transform has up to three forms. The buffer form writes into `out`,
// which has room for 255 characters, and returns the length written; the
// line loop points it straight at the output buffer so a line is copied
// once. The ShortString form is the same transform for everything else.
// Input longer than 255 characters is cut to 255 first; no transform makes
// a line longer. The run transform ("...InRun", see filters/regular_lines.h)
// does a whole block of regular lines in one pass; `lines.size()` bytes of
// room at `out` are always enough.
#ifndef ZEV_FILTERS_SIMPLE_TRANSFORMS_H_
#define ZEV_FILTERS_SIMPLE_TRANSFORMS_H_

#include <cstddef>
#include <string_view>

#include "filters/line_rule.h"
#include "filters/regular_lines.h"
#include "toolkit/case_map.h"
#include "toolkit/short_string.h"

namespace zev {

// U and L: `map` applied to every byte; `lines.size()` bytes go to `out`.
// Any bytes will do, a line or a block. Blocks of plain ASCII bytes are
// mapped by the ASCII rule, the others through the table, when the map's
// lower half is that rule (the national maps' lower halves are); otherwise
// every byte goes through the table.
void MapUpperInRun(const ByteMap& map, std::string_view lines, char* out);
void MapLowerInRun(const ByteMap& map, std::string_view lines, char* out);
// The run kernels (see filters/regular_lines.h): the regular lines at the
// start of `bytes`, mapped in the same pass that finds them, longer lines
// that end in the same way too (written cut to 255); `bytes.size()` bytes
// of room at `out`. The lines end in CR LF, or for `lf_ends` in a lone LF
// (the lines of a run that writes LF; no CR at all).
RunResult MapUpperRun(const ByteMap& map, std::string_view bytes, char* out, bool lf_ends);
RunResult MapLowerRun(const ByteMap& map, std::string_view bytes, char* out, bool lf_ends);

// Lowers A-Z, then capitalises the first ASCII letter after the start of the
// line or after a space. Only the space starts a word; anything that is not
// an ASCII letter (digits, punctuation, codes 128-255) leaves a pending word
// start pending. A line holds no line feed (the reader ends lines there);
// one in `line` would start a word, as in the run transform.
size_t CapitaliseWords(std::string_view line, char* out);
ShortString CapitaliseWords(std::string_view line);
// The same for a block: a line feed starts a word as a space does, so the
// block is one pass: a letter is capitalised when the nearest letter, space
// or line feed before it is a space or a line feed (or there is none).
// `lines.size()` bytes go to `out`.
void CapitaliseWordsInRun(std::string_view lines, char* out);

// Writes the `n` bytes of `in` at `out` in reverse order.
void ReverseBytes(const char* in, size_t n, char* out);

// The characters in reverse order, spaces included.
size_t ReverseText(std::string_view line, char* out);
ShortString ReverseText(std::string_view line);

// The length of `line` without its trailing characters of code 32 or less;
// codes 127 and above stay. The kept part is line.substr(0, length).
size_t TrimmedLength(std::string_view line);
ShortString TrimTrailing(std::string_view line);
size_t TrimTrailingInRun(std::string_view lines, char* out);

// Z: the lines of the block without the empty ones.
size_t ZapBlankInRun(std::string_view lines, char* out);
// Lines longer than 255 bytes are written cut to 255 when `cut_long_lines`
// (code page 437 text) and left to the line form otherwise (UTF-8 text,
// where a line is cut at 255 characters).
RunResult ZapBlankRun(std::string_view bytes, char* out, bool cut_long_lines, bool lf_ends);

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
size_t CollapseSpacesInRun(std::string_view lines, char* out);

// The rules of L, U, F, R, H, J and Z for the line loop (UTF-8 text: L, U
// and F by the Unicode case mapping, R by grapheme clusters).
extern const LineRule kLowerRule;
extern const LineRule kUpperRule;
extern const LineRule kCapitaliseRule;
extern const LineRule kReverseRule;
extern const LineRule kTrimRule;
extern const LineRule kCollapseRule;
extern const LineRule kZapBlankRule;

}  // namespace zev

#endif  // ZEV_FILTERS_SIMPLE_TRANSFORMS_H_
