#include "filters/center_line.h"

#include <cstring>

namespace zev {

size_t CenterText(std::string_view text, size_t width, char pad, char* out) {
  if (width > ShortString::kMaxLength) width = ShortString::kMaxLength;
  text = text.substr(0, width);
  const size_t left = (width - text.size()) / 2;
  const size_t right = width - text.size() - left;
  std::memset(out, pad, left);
  if (!text.empty()) std::memcpy(out + left, text.data(), text.size());
  std::memset(out + left + text.size(), pad, right);
  return width;
}

ShortString CenterText(std::string_view text, size_t width, char pad) {
  ShortString result;
  result.Resize(CenterText(text, width, pad, result.data()));
  return result;
}

}  // namespace zev
