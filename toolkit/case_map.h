// The two case mappings of the program. The ASCII mapping changes only the
// letters a-z/A-Z and serves bookkeeping and display (option letters, file
// names, the words of W, the counts of D, option F). The national mapping also
// maps codes 128-165 of code page 437 through two 38-entry tables and serves
// the text conversions L and U and the first character of a Soundex code.
//
// Every character operation is one look-up in a 256-entry table, so the line
// loops of L and U are a tight pass over the bytes.
#ifndef ZEV_TOOLKIT_CASE_MAP_H_
#define ZEV_TOOLKIT_CASE_MAP_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/short_string.h"

namespace zev {

using ByteMap = std::array<uint8_t, 256>;

// Entry k is the upper-case form of code 128 + k (k = 0..37).
extern const std::array<uint8_t, 38> kDefaultUpperTable;
// Entry k is the lower-case form of code 128 + k.
extern const std::array<uint8_t, 38> kNationalLowerTable;

// Fills the national upper-case table. This platform has no country case-map
// service, so the built-in default stays in force. Safe to call more than once.
void InitNationalCase();

inline bool IsAsciiUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsAsciiLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
inline char UpperAsciiChar(char c) {
  return IsAsciiLower(static_cast<unsigned char>(c)) ? static_cast<char>(c - 32) : c;
}
inline char LowerAsciiChar(char c) {
  return IsAsciiUpper(static_cast<unsigned char>(c)) ? static_cast<char>(c + 32) : c;
}

// The 256-entry forms of the national mappings, for byte loops.
const ByteMap& UpperNationalMap();
const ByteMap& LowerNationalMap();

inline char UpperNationalChar(char c) {
  return static_cast<char>(UpperNationalMap()[static_cast<unsigned char>(c)]);
}
inline char LowerNationalChar(char c) {
  return static_cast<char>(LowerNationalMap()[static_cast<unsigned char>(c)]);
}

// Maps `n` bytes from `in` to `out` through `map`; `in` and `out` may be the same.
inline void MapBytes(const ByteMap& map, const char* in, size_t n, char* out) {
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(map[static_cast<unsigned char>(in[i])]);
}

ShortString UpperAscii(std::string_view text);
ShortString LowerAscii(std::string_view text);
ShortString UpperNational(std::string_view text);
ShortString LowerNational(std::string_view text);

// `UpperAscii` for names of any length (command-line names are never cut).
std::string UpperAsciiName(std::string_view name);

}  // namespace zev

#endif  // ZEV_TOOLKIT_CASE_MAP_H_
