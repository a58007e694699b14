#include "filters/soundex.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/text_file.h"
#include "platform/vector_level.h"
#include "platform/vector_ops.h"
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

// ---- The block form

// What the block form needs to know of a byte at once: its digit, or that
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
#include "filters/line_copy_plain.inc"
#include "filters/soundex_lines.inc"
}  // namespace plain

#if defined(__SSE2__)
namespace sse2 {
using V = Vec16;
inline void CodeFirstWord(const SoundexCoding& coding, const char* line, const char*, char* out) {
  zev::CodeFirstWord(coding, line, out);
}
#include "filters/line_copy.inc"
#include "filters/prefix_lines.inc"
// The fused form, after what it builds on.
#include "filters/soundex_fused.inc"
#include "filters/soundex_lines.inc"
}  // namespace sse2
#endif
#if defined(ZEV_HAVE_AVX2_BUILD)
ZEV_AVX2_BEGIN
namespace avx2 {
using V = Vec32;

// CodeFirstWord with byte shuffles, for a word with 16 bytes from its start
// before `e`, no branch depending on the letters: the word's end is its
// first end byte (or its 16th byte: only 15 characters are coded), the
// digits come from a lookup of the letters, and a digit is taken where it
// differs from the last digit before it (the first character itself before
// the first digit); the code is the first three taken.
inline void CodeFirstWord(const SoundexCoding& coding, const char* line, const char* e, char* out) {
  const unsigned char* word = reinterpret_cast<const unsigned char*>(line);
  while (coding.kind[*word] == SoundexCoding::kDelimiter) ++word;
  if (!coding.vector_ends || e - reinterpret_cast<const char*>(word) < 16) {
    zev::CodeFirstWord(coding, reinterpret_cast<const char*>(word), out);
    return;
  }
  if (coding.kind[*word] == SoundexCoding::kLineEnd) {
    std::memcpy(out, "0000", kSoundexCodeLength);
    return;
  }
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(word));
  const __m128i nibble = _mm_set1_epi8(15);
  const __m128i low = _mm_and_si128(bytes, nibble);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble);
  const __m128i ends = _mm_and_si128(
      _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(coding.ends_low)), low),
      _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(coding.ends_high)), high));
  const uint32_t end_bits =
      ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(ends, _mm_setzero_si128())));
  const uint32_t length = static_cast<uint32_t>(__builtin_ctz(end_bits | (1u << 15)));
  // Letters: (c | 32) - 'a' below 26, and of those the digit.
  const __m128i index = _mm_sub_epi8(_mm_or_si128(bytes, _mm_set1_epi8(32)), _mm_set1_epi8('a'));
  const __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(index, _mm_set1_epi8(25)), index);
  const __m128i upper_half = _mm_cmpgt_epi8(index, _mm_set1_epi8(15));
  const __m128i digit = _mm_and_si128(
      letter,
      Blend16(
          _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(coding.letter_digits)),
                           index),
          _mm_shuffle_epi8(
              _mm_load_si128(reinterpret_cast<const __m128i*>(coding.letter_digits + 16)), index),
          upper_half));
  // Places 1 to length - 1 hold the word's digits; place 0 the first
  // character, the reference before any digit.
  const __m128i places =
      _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(length)),
                     _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const __m128i first =
      _mm_setr_epi8(static_cast<char>(-1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m128i digits = _mm_andnot_si128(first, _mm_and_si128(places, digit));
  // Each place filled with the last digit at or before it (or the first
  // character), in four steps of doubling reach.
  __m128i last = _mm_or_si128(digits, _mm_and_si128(first, bytes));
  const __m128i zero = _mm_setzero_si128();
  last = Blend16(last, _mm_slli_si128(last, 1), _mm_cmpeq_epi8(last, zero));
  last = Blend16(last, _mm_slli_si128(last, 2), _mm_cmpeq_epi8(last, zero));
  last = Blend16(last, _mm_slli_si128(last, 4), _mm_cmpeq_epi8(last, zero));
  last = Blend16(last, _mm_slli_si128(last, 8), _mm_cmpeq_epi8(last, zero));
  const __m128i taken = _mm_andnot_si128(
      _mm_or_si128(_mm_cmpeq_epi8(digits, zero), _mm_cmpeq_epi8(digits, _mm_slli_si128(last, 1))),
      _mm_set1_epi8(static_cast<char>(-1)));
  uint32_t bits = static_cast<uint32_t>(_mm_movemask_epi8(taken)) | (1u << 16);
  alignas(16) char place[32];
  _mm_store_si128(reinterpret_cast<__m128i*>(place), digits);
  _mm_store_si128(reinterpret_cast<__m128i*>(place + 16), _mm_set1_epi8('0'));
  out[0] = static_cast<char>((*coding.upper)[*word]);
  out[1] = place[__builtin_ctz(bits)];
  bits &= bits - 1;
  out[2] = place[__builtin_ctz(bits | (1u << 16))];
  bits &= bits - 1;
  out[3] = place[__builtin_ctz(bits | (1u << 16))];
}

#include "filters/line_copy.inc"
#include "filters/prefix_lines.inc"
// The fused form, after what it builds on.
#include "filters/soundex_fused.inc"
#include "filters/soundex_lines.inc"
}  // namespace avx2
ZEV_AVX2_END
#endif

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

size_t PrefixSoundexInBlock(std::string_view lines, char* out) {
  const SoundexCoding coding = Coding();
  const char* p = lines.data();
  const char* e = p + lines.size();
  switch (VectorLevel()) {
#if defined(ZEV_HAVE_AVX2_BUILD)
    case Vectors::kAvx2:
      return avx2::SoundexLines(coding, p, e, out);
#endif
#if defined(__SSE2__)
    case Vectors::kSse2:
      return sse2::SoundexLines(coding, p, e, out);
#endif
    default:
      return plain::SoundexLines(coding, p, e, out);
  }
}

size_t PrefixSoundexRegular(std::string_view bytes, char* out, size_t& written) {
  const SoundexCoding coding = Coding();
  const char* p = bytes.data();
  const char* e = p + bytes.size();
  switch (VectorLevel()) {
#if defined(ZEV_HAVE_AVX2_BUILD)
    case Vectors::kAvx2:
      return avx2::SoundexFused(coding, p, e, out, written);
#endif
#if defined(__SSE2__)
    case Vectors::kSse2:
      return sse2::SoundexFused(coding, p, e, out, written);
#endif
    default:
      return plain::SoundexRegularLines(coding, p, e, out, written);
  }
}

}  // namespace zev
