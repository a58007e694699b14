#include "filters/soundex.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "filters/unicode_transforms.h"
#include "simd/dispatch.h"
#include "text/text_format.h"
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

// ---- The run transform

// What the run transform needs to know of a byte at once: its digit, or that
// it ends the word (a delimiter, or the CR of the line end), or neither.
struct SoundexCoding {
  enum : unsigned char { kNoCode = 0, kDelimiter = 1, kLineEnd = 2 };
  unsigned char kind[256];
  const ByteMap* upper;  // the national upper-case map of the first character
  // For the vector coder: the digit of each letter a-z (0 for none), and
  // the word ends (delimiters and CR) as a nibble lookup: code c ends a
  // word when ends_low[c & 15] & ends_high[c >> 4] is not 0 (exact while
  // every word end is below 128, `vector_ends`).
  alignas(16) unsigned char letter_digits[32];
  alignas(16) unsigned char ends_low[16];
  alignas(16) unsigned char ends_high[16];
  bool vector_ends;
};

SoundexCoding MakeSoundexCoding() {
  SoundexCoding coding{};
  for (int c = 0; c < 256; ++c) {
    const unsigned char b = static_cast<unsigned char>(c);
    coding.kind[b] = kSoundexDelimiters.Contains(b)
                         ? static_cast<unsigned char>(SoundexCoding::kDelimiter)
                     : b == '\r' ? static_cast<unsigned char>(SoundexCoding::kLineEnd)
                                 : static_cast<unsigned char>(kSoundexLetterTable[b]);
  }
  for (size_t i = 0; i < 26; ++i)
    coding.letter_digits[i] = static_cast<unsigned char>(kSoundexLetterTable['a' + i]);
  coding.vector_ends = true;
  for (int c = 0; c < 256; ++c) {
    if (coding.kind[c] != SoundexCoding::kDelimiter && coding.kind[c] != SoundexCoding::kLineEnd)
      continue;
    if (c >= 128) coding.vector_ends = false;
    coding.ends_low[c & 15] |= static_cast<unsigned char>(1u << ((c >> 4) & 7));
  }
  for (int h = 0; h < 8; ++h) coding.ends_high[h] = static_cast<unsigned char>(1u << h);
  // Only letters have digits.
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && coding.kind[c] > SoundexCoding::kLineEnd) coding.vector_ends = false;
  }
  return coding;
}

// CodeWord<true> of the first word of a regular line at `line`, found by
// skipping the delimiters in front of it; the line's CR ends the word where
// the line does. Writes exactly four characters to `out`.
//
// Branch-free but for the word's end, the digits gathered in a register: a
// digit is taken when it differs from the reference and fewer than three
// are taken, and the reference becomes every digit seen (setting it to a
// digit equal to it changes nothing).
inline void CodeFirstWord(const SoundexCoding& coding, const char* line, char* out) {
  const unsigned char* word = reinterpret_cast<const unsigned char*>(line);
  while (coding.kind[*word] == SoundexCoding::kDelimiter) ++word;
  if (coding.kind[*word] == SoundexCoding::kLineEnd) {
    std::memcpy(out, "0000", kSoundexCodeLength);
    return;
  }
  // Every digit seen is stored in the next free place, which only a digit
  // taken keeps; the places past the last one taken are '0' in the code.
  char places[kCodedWordLength];
  uint32_t reference = *word;
  size_t taken = 0;
  for (size_t i = 1; i < kCodedWordLength; ++i) {
    const uint32_t digit = coding.kind[word[i]];
    if (digit == SoundexCoding::kDelimiter || digit == SoundexCoding::kLineEnd) break;
    // As masks, all ones or zero, so that no branch depends on the letters.
    const uint32_t coded = 0u - static_cast<uint32_t>(digit > SoundexCoding::kLineEnd);
    const uint32_t take = coded & (0u - static_cast<uint32_t>(digit != reference));
    places[taken] = static_cast<char>(digit);
    taken += take & 1u;
    reference ^= (reference ^ digit) & coded;
    if (taken == kSoundexCodeLength - 1) break;
  }
  out[0] = static_cast<char>((*coding.upper)[*word]);
  out[1] = taken > 0 ? places[0] : '0';
  out[2] = taken > 1 ? places[1] : '0';
  out[3] = taken > 2 ? places[2] : '0';
}

// The code and its space, and the most of a line that fits after them.
constexpr size_t kPrefix = kSoundexCodeLength + 1;
constexpr size_t kKeptOfLine = ShortString::kMaxLength - kPrefix;

namespace plain {
inline void CodeFirstWord(const SoundexCoding& coding, const char* line, const char*, char* out) {
  zev::CodeFirstWord(coding, line, out);
}
#include "filters/soundex_lines.inc"
}  // namespace plain

#define ZEV_KERNELS "text/line_blocks.inc"
#define ZEV_KERNELS_2 "filters/soundex_code.inc"
#define ZEV_KERNELS_3 "filters/line_copy.inc"
#define ZEV_KERNELS_4 "filters/prefix_lines.inc"
// The run kernel, after what it builds on.
#define ZEV_KERNELS_5 "filters/soundex_fused.inc"
#define ZEV_KERNELS_6 "filters/soundex_lines.inc"
#include "simd/per_level.inc"

constexpr auto kSoundexRun = ZEV_PER_LEVEL(plain::SoundexLineByLine, SoundexRun);

// The coding with the national map in force.
SoundexCoding Coding() {
  static const SoundexCoding kCoding = MakeSoundexCoding();
  SoundexCoding coding = kCoding;
  coding.upper = &UpperNationalMap();
  return coding;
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

RunResult PrefixSoundexRun(std::string_view bytes, char* out) {
  const SoundexCoding coding = Coding();
  const char* p = bytes.data();
  const char* e = p + bytes.size();
  RunResult done;
  done.taken = kSoundexRun(coding, p, e, out, done.written, done.lines_cut);
  return done;
}

const LineRule kSoundexRule = {
    {.line = LineFormOf<PrefixSoundex>,
     .crlf = CrLfKernelOf<PrefixSoundexRun>,
     .growth = kSoundexGrowth},
    {.line = LineFormOf<PrefixSoundexText>,
     .crlf = KernelOf<PrefixSoundexTextRun, false>,
     .lf = KernelOf<PrefixSoundexTextRun, true>,
     .growth = kSoundexTextGrowth},
};

}  // namespace zev
