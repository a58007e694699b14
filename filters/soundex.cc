#include "filters/soundex.h"

#include <cstring>

#include "filters/regular_lines.h"
#include "toolkit/case_map.h"
#include "toolkit/words.h"

namespace zev {

namespace {

constexpr std::array<char, 256> MakeSoundexLetterTable() {
  std::array<char, 256> table{};
  constexpr std::string_view kGroups[] = {"BFPV", "CGJKQSXZ", "DT", "L", "MN", "R"};
  for (size_t g = 0; g < 6; ++g) {
    for (char letter : kGroups[g]) {
      table[static_cast<unsigned char>(letter)] = static_cast<char>('1' + g);
      table[static_cast<unsigned char>(letter + 32)] = static_cast<char>('1' + g);
    }
  }
  return table;
}

constexpr std::array<char, 256> kSoundexLetterTable = MakeSoundexLetterTable();

// Only this many characters of the first word are coded.
constexpr size_t kCodedWordLength = 15;

// The code of the word at the start of `text`: its first character
// through the national upper-case map, then the digits of the characters
// after it, up to the end of `text` or, for `kWordEndsAtDelimiter`, up to
// the first of S's delimiters. Writes exactly four characters to `out`.
template <bool kWordEndsAtDelimiter>
inline void CodeWord(std::string_view text, char* out) {
  std::memcpy(out, "0000", kSoundexCodeLength);
  if (text.empty()) return;
  out[0] = UpperNationalChar(text[0]);
  // The reference starts as the first character itself, not as its digit:
  // only a word that begins with a digit 1-6 suppresses a letter of it.
  char reference = text[0];
  size_t filled = 1;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (kWordEndsAtDelimiter && kSoundexDelimiters.Contains(c)) return;
    const char digit = kSoundexLetterTable[static_cast<unsigned char>(c)];
    // An uncoded character leaves the reference as it is, so equal digits on
    // both sides of a vowel count once.
    if (digit == 0 || digit == reference) continue;
    out[filled++] = digit;
    if (filled == kSoundexCodeLength) return;
    reference = digit;
  }
}

}  // namespace

const std::array<char, 256>& SoundexLetterTable() { return kSoundexLetterTable; }

void SoundexCode(std::string_view word, char* out) { CodeWord<false>(word, out); }

ShortString SoundexCode(std::string_view word) {
  ShortString code;
  SoundexCode(word, code.data());
  code.Resize(kSoundexCodeLength);
  return code;
}

size_t PrefixSoundex(std::string_view line, char* out) {
  line = line.substr(0, ShortString::kMaxLength);
  if (line.size() <= 1) {
    std::memcpy(out, "     ", 5);
    return 5;
  }
  // The first word, TakeWord(1, line, kSoundexDelimiters), cut to
  // kCodedWordLength: coded as it is found, its characters after the 15th
  // never looked at.
  size_t start = 0;
  while (start < line.size() && kSoundexDelimiters.Contains(line[start])) ++start;
  CodeWord<true>(line.substr(start, kCodedWordLength), out);
  out[kSoundexCodeLength] = ' ';
  constexpr size_t kPrefix = kSoundexCodeLength + 1;
  const size_t kept = line.size() < ShortString::kMaxLength - kPrefix
                          ? line.size()
                          : ShortString::kMaxLength - kPrefix;
  CopyChars(out + kPrefix, line.data(), kept);
  return kPrefix + kept;
}

ShortString PrefixSoundex(std::string_view line) {
  ShortString result;
  result.Resize(PrefixSoundex(line, result.data()));
  return result;
}

size_t PrefixSoundexInBlock(std::string_view lines, char* out) {
  return ForEachRegularLine(lines, out, [](std::string_view line, char* line_out) {
    return PrefixSoundex(line, line_out);
  });
}

}  // namespace zev
