#include "filters/center_line.h"

namespace zev {

ShortString CenterText(std::string_view text, size_t width, char pad) {
  ShortString result;
  result.Resize(CenterText(text, width, pad, result.data()));
  return result;
}

}  // namespace zev
