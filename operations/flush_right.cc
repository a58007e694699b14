#include "operations/flush_right.h"

#include <cstring>
#include <string>

#include "platform/console.h"
#include "session/number_prompt.h"
#include "session/screen.h"
#include "toolkit/case_map.h"
#include "toolkit/number_text.h"
#include "toolkit/utf8.h"

namespace zev {

ShortString PadOnLeft(std::string_view text, char pad, size_t width) {
  if (text.size() >= width) return ShortString(text);
  ShortString padded;
  size_t fill = width - text.size();
  std::memset(padded.data(), pad, fill);
  if (!text.empty()) std::memcpy(padded.data() + fill, text.data(), text.size());
  padded.Resize(width);
  return padded;
}

int FlushRightLines(Run& run) {
  std::optional<int32_t> margin = AskNumberInRange(
      run, "Char position for right margin (all lines will be flush right): ", 1, 99);
  if (!margin) {
    run.input.Close();
    run.output.Close();
    return ReportKeyboardInputEnded(run);
  }
  const size_t width = static_cast<size_t>(*margin);
  TextReader& input = run.input;
  TextWriter& output = run.output;
  input.Rewind();
  while (!input.AtEnd()) {
    // PadOnLeft(line, ' ', width), written straight into the output buffer;
    // a line of UTF-8 text is as long as the columns it takes.
    const std::string_view line = input.ReadLine(ShortString::kMaxLength);
    char* out = output.Reserve(TextReader::kLineRoom + 2);
    const size_t length = input.Utf8() ? utf8::DisplayWidth(line) : line.size();
    const size_t fill = length < width ? width - length : 0;
    std::memset(out, ' ', fill);
    if (!line.empty()) std::memcpy(out + fill, line.data(), line.size());
    output.CommitLine(out, fill + line.size());
  }
  input.Close();
  output.Close();
  if (run.Interactive()) {
    ShowStatus(" Lines in " + UpperAsciiName(run.output_name) + " are now left padded w/ " +
               std::string(NumberToText(*margin).View()) + " spaces.");
  }
  return kExitSuccess;
}

}  // namespace zev
