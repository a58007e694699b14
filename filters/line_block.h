// Line filters applied to a block of regular lines at once: whole lines that
// each end in CR LF, hold at most 255 characters and no 26, as
// TextReader::ReadRegularLines hands them out. For such lines no line is
// cut and every line end is already the CR LF the output gets, so several
// filters come down to one pass over the bytes, line ends included, and
// write exactly what their line-by-line forms write for each of the lines.
#ifndef ZEV_FILTERS_LINE_BLOCK_H_
#define ZEV_FILTERS_LINE_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "toolkit/case_map.h"

namespace zev {

// U and L: `map` applied to every byte; `lines.size()` bytes go to `out`.
// Blocks of sixteen plain ASCII bytes are mapped by the ASCII rule, the
// others through the table, when the map's lower half is that rule (the
// national maps' lower halves are); otherwise every byte goes through the
// table.
void MapLinesUpper(const ByteMap& map, std::string_view lines, char* out);
void MapLinesLower(const ByteMap& map, std::string_view lines, char* out);

// F: every line as CapitaliseWords writes it; `lines.size()` bytes go to
// `out`. A line feed starts a word as a space does, so the block is one
// pass: a letter is capitalised when the nearest letter, space or line feed
// before it is a space or a line feed (or there is none).
void CapitaliseLinesInBlock(std::string_view lines, char* out);

// H: each line without its trailing characters of code 32 or less;
// returns the bytes written.
size_t TrimLineEndsInBlock(std::string_view lines, char* out);

// P: each line without its leading characters of code 32 or less; returns
// the bytes written.
size_t TrimLineStartsInBlock(std::string_view lines, char* out);

// N: every line as PrefixLineNumber writes it, `line_counter` counting
// on; returns the bytes written, at most 8 times `lines.size()` (a line of
// one character and its CR LF can gain a number of 20 digits and a filler).
inline constexpr size_t kNumberedGrowth = 8;
size_t NumberLinesInBlock(std::string_view lines, int64_t& line_counter, char* out);

// S: every line as PrefixSoundex writes it, then CR LF; returns the bytes
// written, at most 4 times `lines.size()` (an empty line becomes five
// blanks).
inline constexpr size_t kSoundexGrowth = 4;
size_t PrefixSoundexInBlock(std::string_view lines, char* out);

// Z: the lines without the empty ones; returns the bytes written.
size_t DropEmptyLines(std::string_view lines, char* out);

// J: each run of spaces collapsed to one; returns the bytes written.
size_t CollapseSpaceRuns(std::string_view lines, char* out);

// T: the number of lines and of words by option T's delimiters (the
// control codes, space, ! " ( ) . : ; ? [ ] { }).
struct LineWordCount {
  uint64_t lines = 0;
  uint64_t words = 0;
};
LineWordCount CountLinesAndWordsInBlock(std::string_view lines);

}  // namespace zev

#endif  // ZEV_FILTERS_LINE_BLOCK_H_
