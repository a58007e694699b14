// Option C: each line centred on a line of 80 characters.
#ifndef ZEV_FILTERS_CENTER_LINE_H_
#define ZEV_FILTERS_CENTER_LINE_H_

#include <cstddef>
#include <cstring>
#include <string_view>

#include "filters/line_rule.h"
#include "toolkit/short_string.h"

namespace zev {

// The width of option C's lines; longer input lines are refused.
inline constexpr size_t kCenterWidth = 80;

// `text` laid unchanged over `width` pad characters, starting after
// (width - length) / 2 of them; an odd extra pad goes to the right. The
// result is exactly `width` characters (at most 255). A text longer than the
// width keeps only its first `width` characters. `out` has room for `width`
// characters; returns `width`.
inline size_t CenterText(std::string_view text, size_t width, char pad, char* out) {
  if (width > ShortString::kMaxLength) width = ShortString::kMaxLength;
  text = text.substr(0, width);
  std::memset(out, pad, width);
  if (!text.empty()) std::memcpy(out + (width - text.size()) / 2, text.data(), text.size());
  return width;
}
ShortString CenterText(std::string_view text, size_t width, char pad);

// The most that centring makes of its input: a line of no characters and
// its CR LF become 82 bytes.
inline constexpr size_t kCenterGrowth = (kCenterWidth + 2) / 2;

// The whole regular lines at the start of `bytes` (each ends in CR LF, holds
// no LF and no 26), up to the first that is longer than 80 characters or
// not regular, each centred on 80 characters and followed by CR LF, at
// `out`, which has room for kCenterGrowth times `bytes.size()`. Returns the
// input bytes of those lines and sets `written` to the bytes written.
size_t CenterLinesRun(std::string_view bytes, char* out, size_t& written);

// C's rule for the line loop: it stops the run (exit 1) at the first line
// longer than 80 characters (UTF-8 text: display columns), keeping the lines
// already written.
extern const LineRule kCenterRule;

}  // namespace zev

#endif  // ZEV_FILTERS_CENTER_LINE_H_
