// How a text is shown on the screen. Names come from the user and the file
// system and may hold anything; on the screen no byte of them may act on the
// terminal (move the cursor, change the title, write to the clipboard) and
// none may vanish. So codes 0-31 are shown in caret notation (ESC as ^[, LF
// as ^J), 127 as ^?, the UTF-8 forms of U+0080-U+009F as M-^@ to M-^_, and
// every byte that is not part of a well-formed UTF-8 character as \xNN
// (two upper-case hex digits). The result is well-formed UTF-8 without a
// control character, and showing it again changes nothing.
#ifndef ZEV_TOOLKIT_SHOWN_TEXT_H_
#define ZEV_TOOLKIT_SHOWN_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zev {

// True when `text` is shown as it is.
bool ShownAsIs(std::string_view text);

// `text` as the screen shows it.
std::string ShownText(std::string_view text);

// The bytes of the first character of `text` (0 for empty text): a
// well-formed UTF-8 character, or else one byte.
size_t ShownCharBytes(std::string_view text);

// The bytes of the first `count` characters of `text`, by ShownCharBytes.
size_t ShownPrefixBytes(std::string_view text, size_t count);

// Grapheme clusters as the screen shows them: a byte that is not part of a
// well-formed character is a cluster of its own. ClusterPrefixBytes gives
// the bytes of the first `count` clusters of `text`, LastClusterStart the
// offset of its last cluster (0 for empty text).
size_t ClusterPrefixBytes(std::string_view text, size_t count);
size_t LastClusterStart(std::string_view text);

// The cells `text` takes on the screen once shown (ShownText), each cluster
// as wide as utf8::ClusterWidth says.
size_t ShownWidth(std::string_view text);

}  // namespace zev

#endif  // ZEV_TOOLKIT_SHOWN_TEXT_H_
