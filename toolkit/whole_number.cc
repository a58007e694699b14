#include "toolkit/whole_number.h"

namespace zev {

namespace {

// The value of a hexadecimal digit, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<int32_t> ParseWholeNumber(std::string_view reply) {
  if (reply.empty() || reply.size() > kMaxNumberReplyLength) return std::nullopt;
  size_t i = 0;
  bool negative = false;
  if (reply[i] == '+' || reply[i] == '-') {
    negative = reply[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < reply.size() && reply[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == reply.size()) return std::nullopt;
  // The magnitude is gathered in 64 bits and checked after every digit, so
  // it can never wrap, however many leading zeros come first.
  const int64_t limit = negative ? INT64_C(2147483648) : INT64_C(2147483647);
  int64_t magnitude = 0;
  for (; i < reply.size(); ++i) {
    int digit = HexDigit(reply[i]);
    if (digit < 0 || digit >= base) return std::nullopt;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace zev
