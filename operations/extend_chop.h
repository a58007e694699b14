// Option E: every line brought to the length the user gives. A shorter line
// is extended with spaces; a longer one is chopped at the last word boundary
// that fits, an empty line follows it, and the text cut off goes in front of
// the next line. A carry joined to a long line can make a work line of more
// than 255 characters; its heads are written, each with its empty line,
// until the rest fits. Text still carried at the end of the input is written
// as lines of its own. So no word is ever lost.
#ifndef ZEV_OPERATIONS_EXTEND_CHOP_H_
#define ZEV_OPERATIONS_EXTEND_CHOP_H_

#include <cstddef>
#include <string_view>

#include "session/outcome.h"
#include "text/text_reader.h"
#include "text/text_writer.h"
#include "toolkit/short_string.h"

namespace zev {

struct SplitText {
  ShortString head;  // the text up to the break, at most the width
  ShortString rest;  // the text after the break, without leading spaces
};

// Where SplitAtWordBoundary breaks `text`: the head is
// text.substr(0, head_length), the rest text.substr(rest_start).
struct SplitPoints {
  size_t head_length;
  size_t rest_start;
};
SplitPoints FindSplitPoints(std::string_view text, size_t width);

// Breaks `text` after the last word that ends within `width` (1 to 255)
// characters. A word that starts the text and runs past the width is cut
// hard after `width` characters; when only spaces precede such a word the
// head is empty. Spaces at the break belong to neither part. A text of
// `width` characters or less is all head. With `fill_head`, a shorter head
// is padded with spaces to `width`.
SplitText SplitAtWordBoundary(std::string_view text, size_t width, bool fill_head);

// The input's lines from the read position on, brought to `length` (1 to
// 254) and written to `output`.
void ExtendChopText(TextReader& input, TextWriter& output, size_t length);

// Rewrites the input, read again from its first line, to the length the
// user gave (args.number, 1 to 254).
Outcome ExtendChopLines(Run& run, const OperationArgs& args);

}  // namespace zev

#endif  // ZEV_OPERATIONS_EXTEND_CHOP_H_
