/*
 * Checks the ASCII and national case mappings, first one character at a time over all 256 codes,
 * then on whole strings. Both tests call InitNationalCase before using a mapping. Codes missing
 * from the table are expected to follow the ASCII rule, so 166 to 255 must come back unchanged.
 */
#include "toolkit/case_map.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/test_util.h"

namespace zev {
namespace {

// The expected national mappings for codes 128-165, written out as the
// table of the code page: code, upper, lower.
const std::map<int, std::pair<int, int>> kNational = {
    {128, {128, 135}}, {129, {154, 129}}, {130, {69, 130}},  {131, {65, 131}},  {132, {142, 132}},
    {133, {65, 133}},  {134, {143, 134}}, {135, {128, 135}}, {136, {69, 136}},  {137, {69, 137}},
    {138, {69, 138}},  {139, {73, 139}},  {140, {73, 140}},  {141, {73, 141}},  {142, {142, 132}},
    {143, {143, 134}}, {144, {144, 130}}, {145, {146, 145}}, {146, {146, 145}}, {147, {79, 147}},
    {148, {153, 148}}, {149, {79, 149}},  {150, {85, 150}},  {151, {85, 151}},  {152, {89, 152}},
    {153, {153, 148}}, {154, {154, 129}}, {155, {155, 155}}, {156, {156, 156}}, {157, {157, 157}},
    {158, {158, 158}}, {159, {159, 159}}, {160, {65, 160}},  {161, {73, 161}},  {162, {79, 162}},
    {163, {85, 163}},  {164, {165, 164}}, {165, {165, 164}},
};

TEST(CaseMap, EveryCodeThroughEveryOperation) {
  InitNationalCase();
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    // Where char is signed, code 130 is held as -126, so the results are cast to unsigned char
    // below to compare with values from 0 to 255.
    char c = static_cast<char>(code);
    int upper_ascii = code >= 'a' && code <= 'z' ? code - 32 : code;
    int lower_ascii = code >= 'A' && code <= 'Z' ? code + 32 : code;
    // The ASCII result stands unless the table lists the code: 97 gives 65 both ways, while 130
    // stays 130 in ASCII but becomes 69 nationally.
    int upper_national = upper_ascii;
    int lower_national = lower_ascii;
    if (auto it = kNational.find(code); it != kNational.end()) {
      upper_national = it->second.first;
      lower_national = it->second.second;
    }
    EXPECT_EQ(static_cast<unsigned char>(UpperAsciiChar(c)), upper_ascii);
    EXPECT_EQ(static_cast<unsigned char>(LowerAsciiChar(c)), lower_ascii);
    EXPECT_EQ(static_cast<unsigned char>(UpperNationalChar(c)), upper_national);
    EXPECT_EQ(static_cast<unsigned char>(LowerNationalChar(c)), lower_national);
    EXPECT_EQ(IsAsciiUpper(static_cast<unsigned char>(c)), code >= 'A' && code <= 'Z');
    EXPECT_EQ(IsAsciiLower(static_cast<unsigned char>(c)), code >= 'a' && code <= 'z');
  }
}

TEST(CaseMap, StringOperations) {
  InitNationalCase();
  EXPECT_EQ(UpperNational("caf\x82"), "CAFE");
  EXPECT_EQ(LowerNational("\x8E\x90\xA5"), "\x84\x82\xA4");
  // The tables are not inverses: e-acute comes back as a plain e.
  EXPECT_EQ(LowerNational(UpperNational("\x81\x82")),
            "\x81"
            "e");
  EXPECT_EQ(UpperAscii("caf\x82"), "CAF\x82");
  // 0x90 is 144, which the national table lowers to 130; the ASCII version must leave it alone.
  EXPECT_EQ(LowerAscii("\x90X"), "\x90x");
  EXPECT_EQ(UpperAscii(""), "");
  // The national version cuts its result at 255 characters, while UpperAsciiName keeps all 300.
  EXPECT_EQ(UpperNational(std::string(300, 'a')).size(), 255u);
  EXPECT_EQ(UpperAsciiName(std::string(300, 'a')), std::string(300, 'A'));
}

}  // namespace
}  // namespace zev
