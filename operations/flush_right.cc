#include "operations/flush_right.h"

#include <cstring>
#include <string>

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

Outcome FlushRightLines(Run& run, const OperationArgs& args) {
  const size_t width = static_cast<size_t>(args.number);
  TextReader& input = run.input;
  TextWriter& output = run.output;
  input.Rewind();
  while (!input.AtEnd()) {
    // Straight into the output buffer; a line of UTF-8 text is as long as
    // the columns it takes.
    const std::string_view line = input.ReadLine(ShortString::kMaxLength);
    char* out = output.Reserve(TextReader::kLineRoom + width + 2);
    const size_t columns = input.Utf8() ? utf8::DisplayWidth(line) : line.size();
    output.CommitLine(out, PadOnLeft(line, columns, ' ', width, out));
  }
  return Finished(" Lines in " + UpperAsciiName(run.output_name) + " are now left padded w/ " +
                      std::string(NumberToText(args.number).View()) + " spaces.",
                  "");
}

}  // namespace zev
