// The numeric prompt's parser against a plain one: sign, "$" for
// hexadecimal, digits, a value within the signed 32-bit range, at most 32
// characters.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "toolkit/whole_number.h"

namespace {

int DigitValue(char c, int base) {
  int v = c >= '0' && c <= '9'   ? c - '0'
          : c >= 'a' && c <= 'f' ? c - 'a' + 10
          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                 : 99;
  return v < base ? v : -1;
}

std::optional<int32_t> Reference(std::string_view s) {
  if (s.empty() || s.size() > 32) return std::nullopt;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  for (char c : s) {
    if (DigitValue(c, base) < 0) return std::nullopt;
  }
  while (s.size() > 1 && s[0] == '0') s.remove_prefix(1);
  // Past 11 significant digits no value fits; below that 64 bits hold it.
  if (s.size() > 11) return std::nullopt;
  int64_t value = 0;
  for (char c : s) value = value * base + DigitValue(c, base);
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view reply(reinterpret_cast<const char*>(data), size);
  if (zev::ParseWholeNumber(reply) != Reference(reply)) std::abort();
  return 0;
}
