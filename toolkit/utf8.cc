#include "toolkit/utf8.h"

#include <utf8proc.h>

namespace zev::utf8 {

namespace {

// The length of the sequence that a lead byte starts; 0 for a byte that
// cannot start one.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

utf8proc_category_t Category(char32_t code) {
  return utf8proc_category(static_cast<utf8proc_int32_t>(code));
}

}  // namespace

size_t WellFormedLength(const char* p, const char* e) {
  const char* const start = p;
  while (p != e) {
    while (e - p >= 16 && AsciiWord(p) && AsciiWord(p + 8)) p += 16;
    if (p == e) break;
    if (static_cast<unsigned char>(*p) < 0x80) {
      ++p;
      continue;
    }
    Char c = Decode(p, e);
    if (!c.valid) break;
    p += c.length;
  }
  return static_cast<size_t>(p - start);
}

bool IsCutSequence(const char* p, const char* e) {
  const size_t n = static_cast<size_t>(e - p);
  if (n == 0 || n >= kMaxCharBytes) return false;
  const size_t need = SequenceLength(static_cast<unsigned char>(p[0]));
  if (need <= n) return false;
  // Decoding the piece alone stops at its end: the piece is a cut sequence
  // when that is the only fault, i.e. the ill-formed part reaches the end.
  return Decode(p, e).length == n;
}

bool Validator::Feed(std::string_view piece) {
  if (!ok_) return false;
  if (held_ != 0) {
    const size_t need = SequenceLength(static_cast<unsigned char>(hold_[0]));
    while (held_ < need && !piece.empty()) {
      hold_[held_++] = piece.front();
      piece.remove_prefix(1);
    }
    if (held_ < need) return ok_ = IsCutSequence(hold_, hold_ + held_);
    ok_ = Decode(hold_, hold_ + held_).valid;
    held_ = 0;
    if (!ok_) return false;
  }
  const size_t good = WellFormedLength(piece);
  if (good == piece.size()) return true;
  const char* rest = piece.data() + good;
  const char* end = piece.data() + piece.size();
  if (!IsCutSequence(rest, end)) return ok_ = false;
  held_ = static_cast<size_t>(end - rest);
  std::memcpy(hold_, rest, held_);
  return true;
}

size_t Encode(char32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

size_t CountChars(std::string_view text) {
  const char* p = text.data();
  const char* e = p + text.size();
  size_t count = 0;
  while (p != e) {
    if (e - p >= 8 && AsciiWord(p)) {
      p += 8;
      count += 8;
      continue;
    }
    p += Decode(p, e).length;
    ++count;
  }
  return count;
}

size_t PrefixBytes(std::string_view text, size_t max_chars) {
  const char* p = text.data();
  const char* e = p + text.size();
  while (p != e && max_chars != 0) {
    if (max_chars >= 8 && e - p >= 8 && AsciiWord(p)) {
      p += 8;
      max_chars -= 8;
      continue;
    }
    p += Decode(p, e).length;
    --max_chars;
  }
  return static_cast<size_t>(p - text.data());
}

char32_t SimpleUpper(char32_t code) {
  if (code < 0x80) return code >= 'a' && code <= 'z' ? code - 32 : code;
  // The Unicode data gives ß no simple capital (its upper case is "SS");
  // utf8proc maps it to the rare capital sharp s, which German text does
  // not use in upper-case words.
  if (code == 0xDF) return code;
  return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(code)));
}

char32_t SimpleLower(char32_t code) {
  if (code < 0x80) return code >= 'A' && code <= 'Z' ? code + 32 : code;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(code)));
}

bool IsLetter(char32_t code) {
  if (code < 0x80) return (code | 0x20) >= 'a' && (code | 0x20) <= 'z';
  switch (Category(code)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

bool IsMark(char32_t code) {
  if (code < 0x80) return false;
  utf8proc_category_t c = Category(code);
  return c == UTF8PROC_CATEGORY_MN || c == UTF8PROC_CATEGORY_MC || c == UTF8PROC_CATEGORY_ME;
}

bool IsFormat(char32_t code) { return code >= 0x80 && Category(code) == UTF8PROC_CATEGORY_CF; }

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

bool IsPrintable(char32_t code) { return !IsControl(code) && !IsFormat(code); }

unsigned DisplayWidth(char32_t code) {
  if (code < 0x80) return 1;
  if (IsMark(code) || IsFormat(code)) return 0;
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(code)) == 2 ? 2 : 1;
}

size_t DisplayWidth(std::string_view text) {
  const char* p = text.data();
  const char* e = p + text.size();
  size_t width = 0;
  while (p != e) {
    if (e - p >= 8 && AsciiWord(p)) {
      p += 8;
      width += 8;
      continue;
    }
    Char c = Decode(p, e);
    width += c.valid ? DisplayWidth(c.code) : 1;
    p += c.length;
  }
  return width;
}

char32_t BaseLetter(char32_t code) {
  if (code < 0x80) return code;
  utf8proc_int32_t parts[8];
  int boundclass = 0;
  utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(code), parts, 8,
                                               UTF8PROC_DECOMPOSE, &boundclass);
  return n > 0 ? static_cast<char32_t>(parts[0]) : code;
}

bool GraphemeBreaker::Starts(const Char& c) {
  bool starts;
  if (first_ || !c.valid || !last_valid_) {
    // An ill-formed piece is a cluster of its own.
    starts = true;
    state_ = 0;
  } else {
    starts = utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(last_),
                                              static_cast<utf8proc_int32_t>(c.code), &state_);
  }
  first_ = false;
  last_valid_ = c.valid;
  last_ = c.code;
  return starts;
}

size_t ClusterBytes(std::string_view text) {
  const char* p = text.data();
  const char* e = p + text.size();
  GraphemeBreaker breaker;
  while (p != e) {
    Char c = Decode(p, e);
    if (breaker.Starts(c) && p != text.data()) break;
    p += c.length;
  }
  return static_cast<size_t>(p - text.data());
}

}  // namespace zev::utf8
