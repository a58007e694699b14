// Option N: the running number of each non-empty line in front of it.
#ifndef ZEV_FILTERS_LINE_NUMBER_H_
#define ZEV_FILTERS_LINE_NUMBER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filters/line_rule.h"
#include "toolkit/short_string.h"

namespace zev {

// An empty line stays empty and is not counted. Any other line adds 1 to
// `line_counter` and becomes the number, a filler (three spaces below 10, two
// below 100, one from 100 on) and the line, cut at 255. The counter is 64
// bits wide, so numbering is exact for any file. `out` has room for 255
// characters; returns the length written.
size_t PrefixLineNumber(std::string_view line, int64_t& line_counter, char* out);
ShortString PrefixLineNumber(std::string_view line, int64_t& line_counter);

// The most that numbering makes of its input: a line of one character and
// its CR LF can gain a number of 20 digits and a filler.
inline constexpr size_t kNumberedGrowth = 8;

// The same for the whole lines at the start of `bytes` that end in CR LF
// and hold no LF and no 26 (see PrefixSoundexRun), up to the first line
// that is not one, `line_counter` counting those lines only: says how many
// input bytes it took, how many it wrote (at most kNumberedGrowth times
// `bytes.size()`) and how many of the lines were longer than 255.
RunResult PrefixLineNumbersRun(std::string_view bytes, int64_t& line_counter, char* out);

// N's rule for the line loop.
extern const LineRule kNumberRule;

}  // namespace zev

#endif  // ZEV_FILTERS_LINE_NUMBER_H_
