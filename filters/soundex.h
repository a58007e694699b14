// Option S: the four-character Soundex code of a line's first word in front
// of the line.
//
// This Soundex differs from the common variants in three ways that its
// users' existing codes depend on: letters without a code (vowels, H, W, Y)
// do not separate equal digits (Dokuk is D200); the first letter's own digit
// does not suppress the next digit, because comparison starts from the first
// character itself (Bfid is B130, LLOYD is L430); and only the first 15
// characters of the word are coded.
#ifndef ZEV_FILTERS_SOUNDEX_H_
#define ZEV_FILTERS_SOUNDEX_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "filters/line_rule.h"
#include "toolkit/short_string.h"

namespace zev {

// For each character code the digit character '1'-'6' of its letter, or 0
// for no code: only the ASCII consonants other than H, W and Y have one, in
// both cases.
const std::array<char, 256>& SoundexLetterTable();

// Room for a Soundex code in a buffer.
inline constexpr size_t kSoundexCodeLength = 4;

// The code of `word`: its first character through the national upper-case
// map, then three digits, 0 where no digit was found. An empty word gives
// 0000. Writes exactly four characters to `out`.
void SoundexCode(std::string_view word, char* out);
ShortString SoundexCode(std::string_view word);

// The line as option S writes it: for a line of 0 or 1 characters five
// spaces; otherwise the code of the first word (cut to 15 characters), a
// space and the whole line, cut at 255. `out` has room for 255 characters;
// returns the length written.
size_t PrefixSoundex(std::string_view line, char* out);
ShortString PrefixSoundex(std::string_view line);

// The most that the prefix makes of its input: an empty line and its CR
// LF become five blanks and CR LF.
inline constexpr size_t kSoundexGrowth = 4;

// The same for the whole lines at the start of `bytes`, which may hold
// anything, that end in CR LF and hold no LF and no 26, up to the first
// line that is not one; a longer line than 255 characters is written as
// the reader's cut of it to 255 would be. Says how many input bytes it
// took, how many it wrote (at most kSoundexGrowth times `bytes.size()`)
// and how many of the lines were longer than 255.
RunResult PrefixSoundexRun(std::string_view bytes, char* out);

// S's rule for the line loop (UTF-8 text: Unicode letters, a letter with
// diacritics coded as its base letter).
extern const LineRule kSoundexRule;

}  // namespace zev

#endif  // ZEV_FILTERS_SOUNDEX_H_
