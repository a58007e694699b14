#include "filters/line_number.h"

#include <cstring>

#include "filters/regular_lines.h"
#include "toolkit/number_text.h"

namespace zev {

namespace {

// Writes the numbered form of a non-empty `line` to `out`: the `width`
// characters of `digits` (the text of `number`), the filler, the line, all
// cut at 255. Returns the length written.
inline size_t WriteNumbered(const char* digits, size_t width, int64_t number, std::string_view line,
                            char* out) {
  std::memcpy(out, digits, width);
  const size_t filler = number < 10 ? 3 : number < 100 ? 2 : 1;
  std::memset(out + width, ' ', filler);
  const size_t prefix = width + filler;
  const size_t room = ShortString::kMaxLength - prefix;
  const size_t kept = line.size() < room ? line.size() : room;
  CopyChars(out + prefix, line.data(), kept);
  return prefix + kept;
}

}  // namespace

size_t PrefixLineNumber(std::string_view line, int64_t& line_counter, char* out) {
  if (line.empty()) return 0;
  ++line_counter;
  char digits[20];
  return WriteNumbered(digits, FormatNumber(line_counter, digits), line_counter, line, out);
}

ShortString PrefixLineNumber(std::string_view line, int64_t& line_counter) {
  ShortString result;
  result.Resize(PrefixLineNumber(line, line_counter, result.data()));
  return result;
}

size_t PrefixLineNumbersInBlock(std::string_view lines, int64_t& line_counter, char* out) {
  // The next number as text, right-aligned in `digits`, counted up in
  // place rather than formatted again for every line.
  char digits[24];
  size_t first = sizeof(digits) - FormatNumber(line_counter + 1, digits + 4);
  std::memmove(digits + first, digits + 4, sizeof(digits) - first);
  return ForEachRegularLine(lines, out, [&](std::string_view line, char* line_out) -> size_t {
    if (line.empty()) return 0;
    ++line_counter;
    const size_t n =
        WriteNumbered(digits + first, sizeof(digits) - first, line_counter, line, line_out);
    // One up: trailing 9s become 0s, then a digit goes up or a 1 comes
    // in front (`first` stays at 4 or more: a counter has 19 digits).
    size_t d = sizeof(digits) - 1;
    while (d >= first && digits[d] == '9') digits[d--] = '0';
    if (d < first) {
      first = d;
      digits[d] = '1';
    } else {
      ++digits[d];
    }
    return n;
  });
}

}  // namespace zev
