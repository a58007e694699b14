// The run kernels (see filters/regular_lines.h) of capitalising words (F),
// reversing (R), trimming the end (H) and collapsing runs of spaces (J),
// and the vector form of trimming the start (P): each takes the regular
// lines at the start of `bytes` in the pass that finds them and writes for
// them what the line form writes, CR LF after each; `bytes.size()` bytes of
// room at `out` are always enough. Above the plain vector level, they also
// take lines of more than 255 characters (that end in CR LF and hold
// no 26 or other CR or LF) and write them cut to 255, as the line loop
// does.
#ifndef ZEV_FILTERS_BLOCK_EDITS_H_
#define ZEV_FILTERS_BLOCK_EDITS_H_

#include <string_view>

#include "filters/regular_lines.h"

namespace zev {

RunResult CapitaliseWordsRun(std::string_view bytes, char* out);
RunResult ReverseTextRun(std::string_view bytes, char* out);
RunResult TrimTrailingRun(std::string_view bytes, char* out);
RunResult CollapseSpacesRun(std::string_view bytes, char* out);
// P's rule (every line without the codes 0 to 32 that start it) for every
// line of a block of regular lines, each followed by CR LF; returns the
// bytes written, at most `lines.size()`.
size_t TrimLeadingInRun(std::string_view lines, char* out);
RunResult TrimLeadingRun(std::string_view bytes, char* out);

}  // namespace zev

#endif  // ZEV_FILTERS_BLOCK_EDITS_H_
