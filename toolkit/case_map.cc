/*
 * Changes the case of bytes through four 256-entry maps, which BuildMap fills while static objects
 * are set up. The string functions hand their map to MapString, which cuts the text to what a
 * ShortString holds; UpperAsciiName works character by character on a std::string instead. Only
 * the national upper-case map can change later, when InitNationalCase rebuilds it.
 */
#include "toolkit/case_map.h"

namespace zev {

// Several codes share a plain letter, so the way back loses the accent: 130 gives 69 (E), which
// the lower-case map turns into 101 (e), not 130.
const std::array<uint8_t, 38> kDefaultUpperTable = {
    128, 154, 69, 65, 142, 65, 143, 128, 69,  69,  69,  73,  73,  73, 142, 143, 144, 146, 146,
    79,  153, 79, 85, 85,  89, 153, 154, 155, 156, 157, 158, 159, 65, 73,  79,  85,  165, 165};

const std::array<uint8_t, 38> kNationalLowerTable = {
    135, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 132, 134, 130, 145, 145,
    147, 148, 149, 150, 151, 152, 148, 129, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 164};

namespace {

// National upper-case table in force: codes 128-165 only may ever differ
// from the default.
std::array<uint8_t, 38> national_upper_table = kDefaultUpperTable;

// Starts from the identity, so bytes that neither later loop touches map to themselves. With
// `ascii_from` 'a' and `delta` -32, 97 becomes 65.
ByteMap BuildMap(const std::array<uint8_t, 38>& high, int ascii_from, int delta) {
  ByteMap map{};
  for (size_t c = 0; c < 256; ++c) map[c] = static_cast<uint8_t>(c);
  for (int c = ascii_from; c < ascii_from + 26; ++c)
    map[static_cast<size_t>(c)] = static_cast<uint8_t>(c + delta);
  for (size_t k = 0; k < 38; ++k) map[128 + k] = high[k];
  return map;
}

ByteMap upper_national_map = BuildMap(kDefaultUpperTable, 'a', -32);
const ByteMap lower_national_map = BuildMap(kNationalLowerTable, 'A', 32);
// The table here maps 128-165 to themselves, which leaves a-z as the only codes that change.
const ByteMap upper_ascii_map = BuildMap(
    {128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146,
     147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165},
    'a', -32);
const ByteMap lower_ascii_map = BuildMap(
    {128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146,
     147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165},
    'A', 32);

ShortString MapString(const ByteMap& map, std::string_view text) {
  ShortString result;
  size_t n = text.size() < ShortString::kMaxLength ? text.size() : ShortString::kMaxLength;
  MapBytes(map, text.data(), n, result.data());
  result.Resize(n);
  return result;
}

}  // namespace

void InitNationalCase() {
  national_upper_table = kDefaultUpperTable;
  // No country case-map routine exists here; the default table stays.
  upper_national_map = BuildMap(national_upper_table, 'a', -32);
}

const ByteMap& UpperNationalMap() { return upper_national_map; }
const ByteMap& LowerNationalMap() { return lower_national_map; }

ShortString UpperAscii(std::string_view text) { return MapString(upper_ascii_map, text); }
ShortString LowerAscii(std::string_view text) { return MapString(lower_ascii_map, text); }
ShortString UpperNational(std::string_view text) { return MapString(upper_national_map, text); }
ShortString LowerNational(std::string_view text) { return MapString(lower_national_map, text); }

std::string UpperAsciiName(std::string_view name) {
  std::string result(name);
  for (char& c : result) c = UpperAsciiChar(c);
  return result;
}

}  // namespace zev
