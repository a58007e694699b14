// The whole numbers that a user types at a numeric prompt: an optional "+"
// or "-", then decimal digits or "$" and hexadecimal digits, with a value
// that fits in a signed 32-bit integer. Pure text in, value out, so that any
// reply can be checked without a keyboard.
#ifndef ZEV_TOOLKIT_WHOLE_NUMBER_H_
#define ZEV_TOOLKIT_WHOLE_NUMBER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zev {

// The longest reply that can be a number; a longer one is not.
inline constexpr size_t kMaxNumberReplyLength = 32;

// The value of `reply`, or nothing when it is not a whole number: empty, a
// lone sign or "$", any other character among the digits, a value outside
// the signed 32-bit range, or more than kMaxNumberReplyLength characters.
std::optional<int32_t> ParseWholeNumber(std::string_view reply);

}  // namespace zev

#endif  // ZEV_TOOLKIT_WHOLE_NUMBER_H_
