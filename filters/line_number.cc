#include "filters/line_number.h"

#include <cstring>

#include "toolkit/number_text.h"

namespace zev {

size_t PrefixLineNumber(std::string_view line, int64_t& line_counter, char* out) {
  if (line.empty()) return 0;
  ++line_counter;
  size_t n = FormatNumber(line_counter, out);  // at most 20 characters
  const size_t filler = line_counter < 10 ? 3 : line_counter < 100 ? 2 : 1;
  std::memset(out + n, ' ', filler);
  n += filler;
  const size_t room = ShortString::kMaxLength - n;
  const size_t kept = line.size() < room ? line.size() : room;
  CopyChars(out + n, line.data(), kept);
  return n + kept;
}

ShortString PrefixLineNumber(std::string_view line, int64_t& line_counter) {
  ShortString result;
  result.Resize(PrefixLineNumber(line, line_counter, result.data()));
  return result;
}

}  // namespace zev
