#include "filters/unicode_transforms.h"

#include <cstring>

#include "filters/soundex.h"
#include "toolkit/number_text.h"
#include "toolkit/utf8.h"
#include "toolkit/words.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zev {

namespace {

using utf8::Char;
using utf8::Decode;

// Sixteen ASCII bytes at `p` case-mapped to `out`: the letters from
// `first` to `first` + 25 move by `delta` (+32 or -32). Returns false,
// writing nothing, when one of the bytes is 128 or more.
inline bool MapAscii16(const char* p, char* out, char first, char delta) {
#if defined(__SSE2__)
  const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  if (_mm_movemask_epi8(block) != 0) return false;
  // All bytes are below 128, so the signed compares order them right.
  const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(static_cast<char>(first - 1))),
                                       _mm_cmplt_epi8(block, _mm_set1_epi8(static_cast<char>(first + 26))));
  const __m128i moved = _mm_add_epi8(block, _mm_and_si128(letter, _mm_set1_epi8(delta)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), moved);
  return true;
#else
  for (int i = 0; i < 16; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  }
  for (int i = 0; i < 16; ++i) {
    out[i] = p[i] >= first && p[i] < first + 26 ? static_cast<char>(p[i] + delta) : p[i];
  }
  return true;
#endif
}

// Writes character `c` (read from `from`) mapped by `map`; an ill-formed
// piece goes out as it came.
template <char32_t (*Map)(char32_t)>
inline char* PutMapped(const Char& c, const char* from, char* out) {
  if (!c.valid) {
    std::memcpy(out, from, c.length);
    return out + c.length;
  }
  return out + utf8::Encode(Map(c.code), out);
}

template <char32_t (*Map)(char32_t), char kFirst, char kDelta>
size_t MapCase(std::string_view text, char* out) {
  const char* p = text.data();
  const char* const e = p + text.size();
  char* o = out;
  while (p != e) {
    if (e - p >= 16 && MapAscii16(p, o, kFirst, kDelta)) {
      p += 16;
      o += 16;
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b < 0x80) {
      *o++ = b >= static_cast<unsigned char>(kFirst) && b < static_cast<unsigned char>(kFirst + 26)
                 ? static_cast<char>(b + kDelta)
                 : static_cast<char>(b);
      ++p;
      continue;
    }
    const Char c = Decode(p, e);
    o = PutMapped<Map>(c, p, o);
    p += c.length;
  }
  return static_cast<size_t>(o - out);
}

std::string_view CutLine(std::string_view line) {
  return line.substr(0, utf8::PrefixBytes(line, kMaxLineChars));
}

template <size_t (*Transform)(std::string_view, char*), size_t kGrowth>
std::string AsString(std::string_view text) {
  std::string out(text.size() * kGrowth + kUnicodeLineRoom, '\0');
  out.resize(Transform(text, out.data()));
  return out;
}

// The Soundex digit of a character after the first: ASCII letters by the
// table, other letters by their base letter, everything else none.
char SoundexDigit(const Char& c) {
  if (!c.valid) return 0;
  char32_t base = c.code < 0x80 ? c.code : utf8::BaseLetter(c.code);
  return base < 0x80 ? SoundexLetterTable()[base] : 0;
}

}  // namespace

size_t UpperText(std::string_view text, char* out) {
  return MapCase<utf8::SimpleUpper, 'a', -32>(text, out);
}

size_t LowerText(std::string_view text, char* out) {
  return MapCase<utf8::SimpleLower, 'A', 32>(text, out);
}

size_t CapitaliseText(std::string_view text, char* out) {
  const char* p = text.data();
  const char* const e = p + text.size();
  char* o = out;
  bool pending = true;
  while (p != e) {
    // Inside a word, sixteen plain bytes with no space or line feed are
    // just lowered.
    if (!pending && e - p >= 16) {
      const char* q = p;
      bool plain = true;
      for (int i = 0; i < 16; ++i) {
        const char b = q[i];
        if (b == ' ' || b == '\n' || static_cast<unsigned char>(b) >= 0x80) {
          plain = false;
          break;
        }
      }
      if (plain && MapAscii16(p, o, 'A', 32)) {
        p += 16;
        o += 16;
        continue;
      }
    }
    const Char c = Decode(p, e);
    if (c.code == ' ' || c.code == '\n') {
      pending = true;
      *o++ = static_cast<char>(c.code);
    } else if (c.valid && utf8::IsLetter(c.code)) {
      o += utf8::Encode(pending ? utf8::SimpleUpper(c.code) : utf8::SimpleLower(c.code), o);
      pending = false;
    } else {
      o = PutMapped<utf8::SimpleLower>(c, p, o);
    }
    p += c.length;
  }
  return static_cast<size_t>(o - out);
}

size_t ReverseClusters(std::string_view line, char* out) {
  line = CutLine(line);
  // Where each cluster starts; at most one per character.
  uint16_t starts[kMaxLineChars + 1];
  size_t count = 0;
  utf8::GraphemeBreaker breaker;
  const char* p = line.data();
  const char* const e = p + line.size();
  while (p != e) {
    const Char c = Decode(p, e);
    if (breaker.Starts(c)) starts[count++] = static_cast<uint16_t>(p - line.data());
    p += c.length;
  }
  starts[count] = static_cast<uint16_t>(line.size());
  char* o = out;
  for (size_t k = count; k-- > 0;) {
    const size_t n = starts[k + 1] - starts[k];
    std::memcpy(o, line.data() + starts[k], n);
    o += n;
  }
  return static_cast<size_t>(o - out);
}

size_t PrefixSoundexText(std::string_view line, char* out) {
  line = CutLine(line);
  const char* p = line.data();
  const char* const e = p + line.size();
  if (p == e || p + Decode(p, e).length == e) {
    std::memcpy(out, "     ", 5);
    return 5;
  }
  constexpr size_t kCodedWordChars = 15;
  while (p != e && kSoundexDelimiters.Contains(*p)) ++p;
  char* o = out;
  size_t filled = 0;
  if (p != e) {
    const Char first = Decode(p, e);
    o = PutMapped<utf8::SimpleUpper>(first, p, o);
    filled = 1;
    // The reference starts as the first character itself, so only a word
    // that begins with a digit 1-6 suppresses a letter of that digit.
    char32_t reference = first.valid ? first.code : 0xFFFFFFFF;
    p += first.length;
    for (size_t taken = 1; p != e && taken < kCodedWordChars && filled < kSoundexCodeLength; ++taken) {
      if (kSoundexDelimiters.Contains(*p)) break;
      const Char c = Decode(p, e);
      p += c.length;
      const char digit = SoundexDigit(c);
      if (digit == 0 || static_cast<char32_t>(digit) == reference) continue;
      *o++ = digit;
      ++filled;
      reference = static_cast<char32_t>(digit);
    }
  }
  for (; filled < kSoundexCodeLength; ++filled) *o++ = '0';
  *o++ = ' ';
  // The code and its space take five of the 255 characters.
  const std::string_view kept = line.substr(0, utf8::PrefixBytes(line, kMaxLineChars - 5));
  std::memcpy(o, kept.data(), kept.size());
  o += kept.size();
  return static_cast<size_t>(o - out);
}

size_t PrefixLineNumberText(std::string_view line, int64_t& line_counter, char* out) {
  if (line.empty()) return 0;
  ++line_counter;
  size_t n = FormatNumber(line_counter, out);
  const size_t filler = line_counter < 10 ? 3 : line_counter < 100 ? 2 : 1;
  std::memset(out + n, ' ', filler);
  n += filler;
  const std::string_view kept = line.substr(0, utf8::PrefixBytes(line, kMaxLineChars - n));
  std::memcpy(out + n, kept.data(), kept.size());
  return n + kept.size();
}

std::string UpperText(std::string_view text) { return AsString<UpperText, kCaseMapGrowth>(text); }
std::string LowerText(std::string_view text) { return AsString<LowerText, kCaseMapGrowth>(text); }
std::string CapitaliseText(std::string_view text) {
  return AsString<CapitaliseText, kCaseMapGrowth>(text);
}
std::string ReverseClusters(std::string_view line) { return AsString<ReverseClusters, 1>(line); }
std::string PrefixSoundexText(std::string_view line) {
  return AsString<PrefixSoundexText, 1>(line);
}

}  // namespace zev
