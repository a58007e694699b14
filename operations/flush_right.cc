#include "operations/flush_right.h"

#include <cstring>
#include <string>

#include "session/screen.h"
#include "simd/dispatch.h"
#include "toolkit/case_map.h"
#include "toolkit/number_text.h"
#include "toolkit/utf8.h"

namespace zev {

size_t PadOnLeft(std::string_view text, size_t columns, char pad, size_t width, char* out) {
  const size_t fill = columns < width ? width - columns : 0;
  std::memset(out, pad, fill);
  if (!text.empty()) std::memcpy(out + fill, text.data(), text.size());
  return fill + text.size();
}

ShortString PadOnLeft(std::string_view text, char pad, size_t width) {
  constexpr size_t kMax = ShortString::kMaxLength;
  ShortString padded;
  text = text.substr(0, kMax);
  padded.Resize(PadOnLeft(text, text.size(), pad, width < kMax ? width : kMax, padded.data()));
  return padded;
}

namespace {

// Runs of whole CR LF lines straight from the read buffer, for one vector
// width: the pad as whole blocks of spaces (the same number for every line
// of a run), the line copied over them from where its pad ends.
#define ZEV_KERNELS "text/line_blocks.inc"
#define ZEV_KERNELS_2 "operations/crlf_lines.inc"
#define ZEV_KERNELS_3 "operations/flush_right_lines.inc"
#include "simd/per_level.inc"

size_t NoFlushRightBlock(std::string_view, size_t, TextWriter&, size_t&) { return 0; }

constexpr auto kFlushRightBlock = ZEV_PER_LEVEL(NoFlushRightBlock, FlushRightBlock);

// The bytes of `bytes` used for whole lines padded to `width` and written,
// `lines_cut` of them longer than 255; 0 when the next line is not a whole
// CR LF line (or the level is plain).
size_t FlushRightBlock(std::string_view bytes, size_t width, TextWriter& output,
                       size_t& lines_cut) {
  return kFlushRightBlock(bytes, width, output, lines_cut);
}

}  // namespace

Outcome FlushRightLines(Run& run, const OperationArgs& args) {
  const size_t width = static_cast<size_t>(args.number);
  TextReader& input = run.input;
  TextWriter& output = run.output;
  input.Rewind();
  while (!input.AtEnd()) {
    if (!input.Utf8()) {
      size_t lines_cut = 0;
      const size_t used =
          FlushRightBlock(input.Buffered(TextReader::kBufferSize), width, output, lines_cut);
      if (used != 0) {
        input.Skip(used, lines_cut);
        continue;
      }
    }
    // Straight into the output buffer; a line of UTF-8 text is as long as
    // the columns it takes.
    const std::string_view line = input.ReadLine(ShortString::kMaxLength);
    char* out = output.Reserve(TextReader::kLineRoom + width + 2);
    const size_t columns = input.Utf8() ? utf8::DisplayWidth(line) : line.size();
    output.CommitLine(out, PadOnLeft(line, columns, ' ', width, out));
  }
  return Finished(" Lines in " + NameInMessage(run.output_name) + " are now left padded w/ " +
                      std::string(NumberToText(args.number).View()) + " spaces.",
                  "");
}

}  // namespace zev
