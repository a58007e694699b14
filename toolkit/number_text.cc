#include "toolkit/number_text.h"

namespace zev {

size_t FormatNumber(int64_t value, char* out) {
  char digits[20];
  size_t n = 0;
  // Work on the magnitude as unsigned so that the smallest value has one too.
  uint64_t magnitude =
      value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (n != 0) out[length++] = digits[--n];
  return length;
}

ShortString NumberToText(int64_t value) {
  char text[20];
  size_t n = FormatNumber(value, text);
  return ShortString(std::string_view(text, n));
}

}  // namespace zev
