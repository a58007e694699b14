// The line filters whose result depends on what a character is, for UTF-8
// text: lower and upper case (L, U), capitalised words (F), reversed lines
// (R) and the Soundex prefix (S). A character is a code point; an
// ill-formed piece of the text is one character that is not a letter and is
// copied unchanged.
//
// Each writes to `out` and returns the number of bytes written. A line has
// at most 255 characters (longer input is cut there first), so `out` needs
// room for kUnicodeLineRoom bytes. The case mappings change no line end, so
// L, U and F also take a block of whole lines with their line ends.
#ifndef ZEV_FILTERS_UNICODE_TRANSFORMS_H_
#define ZEV_FILTERS_UNICODE_TRANSFORMS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "filters/regular_lines.h"

namespace zev {

inline constexpr size_t kMaxLineChars = 255;
// The bytes of 255 characters of four bytes each.
inline constexpr size_t kUnicodeLineRoom = 4 * kMaxLineChars;
// A case mapping writes at most this many times the bytes it reads (a
// two-byte letter whose other case takes three).
inline constexpr size_t kCaseMapGrowth = 2;

// Every character through the Unicode simple case mapping (one code point to
// one code point; ß stays ß). Any length of text; `out` has room for
// kCaseMapGrowth times its bytes.
size_t UpperText(std::string_view text, char* out);
size_t LowerText(std::string_view text, char* out);

// U and L fused (see filters/regular_lines.h): the whole lines at the start
// of `bytes` that end in CR LF (`lf_ends`: in a lone LF) and hold no 26 and
// no other CR or LF, mapped as UpperText and LowerText map them, a line of
// more than 255 characters cut to 255 as the line way cuts it; `out` has
// room for kCaseMapGrowth times the bytes. Without vectors they take only
// lines of at most 255 bytes that end in CR LF.
RunResult UpperTextRun(std::string_view bytes, char* out, bool lf_ends);
RunResult LowerTextRun(std::string_view bytes, char* out, bool lf_ends);

// F: every character lowered, and the first letter after the start, a space
// or a line feed upper-cased. Anything that is not a letter leaves a
// pending word start pending. Any length of text, room as for UpperText.
size_t CapitaliseText(std::string_view text, char* out);
// F as a run kernel (see text/line_engine.h): the whole lines at the start of
// `bytes` that end in CR LF (`lf_ends`: in a lone LF) and hold no 26 and no
// other CR or LF, each capitalised as CapitaliseText capitalises it, a line
// of more than 255 characters cut to 255 as the line way cuts it; `out` has
// room for kCaseMapGrowth times the bytes.
RunResult CapitaliseTextRun(std::string_view bytes, char* out, bool lf_ends);

// R: the line's extended grapheme clusters in reverse order, so that a
// letter keeps its combining marks and an emoji sequence stays whole.
size_t ReverseClusters(std::string_view line, char* out);
// R fused (see FusedForm in filters/line_rule.h): whole lines from the
// start of `bytes` that end in CR LF (`lone_lf`: in a lone LF) and hold no
// 26 and no other CR or LF, whatever their length, each reversed as
// ReverseClusters reverses it, its line end after it; `bytes.size()` bytes
// of room at `out` are enough. Returns the bytes taken and written. It may
// leave such lines to the next call: those that end in the last 64 bytes
// it looks at, and with 32-byte vectors all after the first 64 KiB.
RunResult ReverseClustersRun(std::string_view bytes, char* out, bool lone_lf);

// S: for a line of 0 or 1 characters five spaces; otherwise the Soundex code
// of the first word (delimited by space ! , . ; ?, cut to 15 characters), a
// space and the line, cut at 255 characters. The code's first character is
// the word's first character upper-cased; a letter with diacritics is coded
// as its base letter.
size_t PrefixSoundexText(std::string_view line, char* out);
// S as a run kernel (see text/line_engine.h): the whole lines of at most 255
// bytes at the start of `bytes` that end in CR LF (`lf_ends`: in a lone LF)
// and hold no 26 and no other CR or LF, each as PrefixSoundexText writes
// it, its line end after it; `out` has room for kSoundexTextGrowth times
// the bytes (an empty line and its LF).
inline constexpr size_t kSoundexTextGrowth = 6;
RunResult PrefixSoundexTextRun(std::string_view bytes, char* out, bool lf_ends);

// N: as PrefixLineNumber, with the line cut at 255 characters.
size_t PrefixLineNumberText(std::string_view line, int64_t& line_counter, char* out);
// N as a run kernel (see text/line_engine.h): the whole lines of at most 255
// bytes at the start of `bytes` that end in CR LF (`lf_ends`: in a lone LF)
// and hold no 26 and no other CR or LF, each numbered as
// PrefixLineNumberText numbers it, its line end after it; `out` has room
// for kNumberedGrowth (8) times the bytes. Stops at the line that would be
// numbered 10^12.
RunResult PrefixLineNumbersTextRun(std::string_view bytes, int64_t& line_counter, char* out,
                                   bool lf_ends);

// The same, as strings (tests and tools).
std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);
std::string CapitaliseText(std::string_view text);
std::string ReverseClusters(std::string_view line);
std::string PrefixSoundexText(std::string_view line);

}  // namespace zev

#endif  // ZEV_FILTERS_UNICODE_TRANSFORMS_H_
