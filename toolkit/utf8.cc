#include "toolkit/utf8.h"

#include <utf8proc.h>

#include <array>
#include <cstdint>
#include <vector>

#include "simd/dispatch.h"

namespace zev::utf8 {

size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

namespace {

utf8proc_category_t Category(char32_t code) {
  return utf8proc_category(static_cast<utf8proc_int32_t>(code));
}

#define ZEV_KERNELS "toolkit/well_formed.inc"
#include "simd/per_level.inc"

namespace plain {
bool IsWellFormedFast(const char* p, size_t n) { return WellFormedLength(p, p + n) == n; }
}  // namespace plain

constexpr auto kIsWellFormed = ZEV_PER_LEVEL(plain::IsWellFormedFast, IsWellFormedFast);

}  // namespace

bool IsWellFormed(std::string_view text) { return kIsWellFormed(text.data(), text.size()); }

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

void SequenceCounter::Count(const Char& c) {
  if (!c.valid) {
    ++ill_formed_;
  } else if (c.length > 1) {
    ++well_formed_;
  }
}

void SequenceCounter::Feed(std::string_view piece) {
  const char* p = piece.data();
  const char* const e = p + piece.size();
  if (held_ != 0) {
    // The held bytes are the start of a well-formed sequence: decoded with
    // what follows, they give a character at least as long as themselves.
    char joined[2 * kMaxCharBytes];
    std::memcpy(joined, hold_, held_);
    const size_t more = static_cast<size_t>(e - p) < kMaxCharBytes - 1 ? static_cast<size_t>(e - p)
                                                                       : kMaxCharBytes - 1;
    std::memcpy(joined + held_, p, more);
    const char* const joined_end = joined + held_ + more;
    if (IsCutSequence(joined, joined_end)) {
      std::memcpy(hold_, joined, held_ + more);
      held_ += more;
      return;
    }
    const Char c = Decode(joined, joined_end);
    Count(c);
    p += c.length - held_;
    held_ = 0;
  }
  while (p != e) {
    p += FirstNonAscii(p, e);
    if (p == e) break;
    const Char c = Decode(p, e);
    if (!c.valid && p + c.length == e && IsCutSequence(p, e)) {
      held_ = c.length;
      std::memcpy(hold_, p, held_);
      return;
    }
    Count(c);
    p += c.length;
  }
}

void SequenceCounter::Finish(bool text_ends) {
  if (held_ != 0 && text_ends) ++ill_formed_;
  held_ = 0;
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

namespace {

// The offset of the first byte of the `n`th character of `text` (from 0),
// or text.size() when it has no more: its characters counted as the bytes
// that are not continuation bytes (80-BF), which is right for well-formed
// text alone. Eight bytes at a time.
size_t NthCharStartIfWellFormed(std::string_view text, size_t n) {
  const char* const begin = text.data();
  const size_t size = text.size();
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    const uint64_t word = LoadLittle64(begin + at);
    // The top bit of each byte that starts a character: not 10xxxxxx.
    const uint64_t starts = ~(word & ~(word << 1)) & 0x8080808080808080ull;
    const size_t count = TopBitsSet(starts);
    if (count > n) break;
    n -= count;
  }
  for (; at < size; ++at) {
    if ((static_cast<unsigned char>(begin[at]) & 0xC0) == 0x80) continue;
    if (n == 0) return at;
    --n;
  }
  return size;
}

}  // namespace

size_t PrefixBytes(std::string_view text, size_t max_chars) {
  // No more bytes than that is no more characters either.
  if (text.size() <= max_chars) return text.size();
  // Where the text is well-formed its characters are the bytes that start
  // one; the check of those bytes is quicker than decoding them.
  const size_t guess = NthCharStartIfWellFormed(text, max_chars);
  if (IsWellFormed(text.substr(0, guess))) return guess;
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

char32_t SimpleTitle(char32_t code) {
  if (code < 0x80) return code >= 'a' && code <= 'z' ? code - 32 : code;
  if (code == 0xDF) return code;
  return static_cast<char32_t>(utf8proc_totitle(static_cast<utf8proc_int32_t>(code)));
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

namespace {

// The canonical decomposition of `code` into `out` (room for `room`), or
// -1 when it does not fit.
utf8proc_ssize_t Decompose(char32_t code, utf8proc_int32_t* out, utf8proc_ssize_t room) {
  int boundclass = 0;
  return utf8proc_decompose_char(static_cast<utf8proc_int32_t>(code), out, room,
                                 static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STABLE),
                                 &boundclass);
}

// True when `code` leaves any text it is in composed as far as it goes: a
// starter (combining class 0), no second part of a composition, no
// conjoining vowel or trailing jamo, and its own composed form.
bool StaysComposedUncached(char32_t code) {
  if (code < 0x300) return true;  // below the first combining mark
  if ((code >= 0x1160 && code <= 0x11FF) || (code >= 0xD7B0 && code <= 0xD7FF)) return false;
  const utf8proc_property_t* property = utf8proc_get_property(static_cast<utf8proc_int32_t>(code));
  if (property->combining_class != 0) return false;
  if (property->comb_index != UINT16_MAX && (property->comb_index & 0x8000) != 0) return false;
  utf8proc_int32_t parts[8];
  utf8proc_ssize_t n = Decompose(code, parts, 8);
  if (n < 1 || n > 8) return false;
  n = utf8proc_normalize_utf32(parts, n,
                               static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STABLE));
  return n == 1 && static_cast<char32_t>(parts[0]) == code;
}

// StaysComposed of the characters met: those below U+0800 at once, the
// others by blocks of 64 code points where all of a block's characters are
// alike.
class ComposedCache {
 public:
  ComposedCache() {
    for (char32_t code = 0; code < 0x800; ++code) below_800_[code] = StaysComposedUncached(code);
  }
  bool Of(char32_t code) {
    if (code < 0x800) return below_800_[code] != 0;
    uint8_t& block = blocks_[code >> 6];
    if (block == kUnknown) {
      const char32_t first = code & ~char32_t{0x3F};
      const bool stays = StaysComposedUncached(first);
      block = stays ? kAllStay : kNoneStay;
      for (char32_t k = first + 1; k < first + 64; ++k) {
        if (StaysComposedUncached(k) != stays) block = kMixed;
      }
    }
    return block == kMixed ? StaysComposedUncached(code) : block == kAllStay;
  }
  static ComposedCache& Get() {
    static ComposedCache cache;
    return cache;
  }

 private:
  static constexpr uint8_t kUnknown = 0, kAllStay = 1, kNoneStay = 2, kMixed = 3;
  std::array<uint8_t, 0x800> below_800_{};
  std::array<uint8_t, (0x10FFFF >> 6) + 1> blocks_{};
};

}  // namespace

bool StaysComposedAbove300(char32_t code) { return ComposedCache::Get().Of(code); }

bool SurelyComposed(std::string_view text) {
  const char* p = text.data();
  const char* const e = p + text.size();
  while (p != e) {
    p += FirstNonAscii(p, e);
    if (p == e) break;
    const Char c = Decode(p, e);
    if (c.valid && !StaysComposed(c.code)) return false;
    p += c.length;
  }
  return true;
}

std::string Composed(std::string_view text) {
  constexpr auto kOptions = static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STABLE);
  std::string out;
  std::vector<utf8proc_int32_t> codes;
  // A well-formed stretch: decomposed and put in canonical order, then
  // composed.
  auto compose = [&](const char* from, const char* to) {
    if (from == to) return;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(from);
    const auto length = static_cast<utf8proc_ssize_t>(to - from);
    codes.resize(static_cast<size_t>(length) + 8);
    utf8proc_ssize_t n;
    for (;;) {
      n = utf8proc_decompose(bytes, length, codes.data(),
                             static_cast<utf8proc_ssize_t>(codes.size()), kOptions);
      if (n < 0) {
        out.append(from, to);  // cannot happen for well-formed text
        return;
      }
      if (static_cast<size_t>(n) <= codes.size()) break;
      codes.resize(static_cast<size_t>(n));
    }
    n = utf8proc_normalize_utf32(codes.data(), n, kOptions);
    char encoded[kMaxCharBytes];
    for (utf8proc_ssize_t i = 0; i < n; ++i) {
      out.append(encoded, Encode(static_cast<char32_t>(codes[static_cast<size_t>(i)]), encoded));
    }
  };
  const char* p = text.data();
  const char* const e = p + text.size();
  const char* stretch = p;
  while (p != e) {
    const Char c = Decode(p, e);
    if (!c.valid) {
      compose(stretch, p);
      out.append(p, c.length);
      stretch = p + c.length;
    }
    p += c.length;
  }
  compose(stretch, e);
  return out;
}

char32_t BaseLetter(char32_t code) {
  if (code < 0x80) return code;
  utf8proc_int32_t parts[8];
  int boundclass = 0;
  utf8proc_ssize_t n = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(code), parts, 8,
                                               UTF8PROC_DECOMPOSE, &boundclass);
  return n > 0 ? static_cast<char32_t>(parts[0]) : code;
}

namespace {

// The grapheme-break class of a character; ASCII from its own rule.
int BreakClass(const Char& c) {
  if (c.code < 0x80) {
    if (c.code == '\r') return UTF8PROC_BOUNDCLASS_CR;
    if (c.code == '\n') return UTF8PROC_BOUNDCLASS_LF;
    return c.code < 0x20 || c.code == 0x7F ? UTF8PROC_BOUNDCLASS_CONTROL
                                           : UTF8PROC_BOUNDCLASS_OTHER;
  }
  if (c.code < 0x800) {
    // The two-byte characters' classes, looked up once.
    static const std::array<uint8_t, 0x800> classes = [] {
      std::array<uint8_t, 0x800> t{};
      for (char32_t code = 0x80; code < 0x800; ++code) {
        t[code] = static_cast<uint8_t>(
            utf8proc_get_property(static_cast<utf8proc_int32_t>(code))->boundclass);
      }
      return t;
    }();
    return classes[c.code];
  }
  return utf8proc_get_property(static_cast<utf8proc_int32_t>(c.code))->boundclass;
}

}  // namespace

namespace {

bool IsPictographClass(int cls) {
  return cls == UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC || cls == UTF8PROC_BOUNDCLASS_E_BASE ||
         cls == UTF8PROC_BOUNDCLASS_E_BASE_GAZ || cls == UTF8PROC_BOUNDCLASS_GLUE_AFTER_ZWJ;
}

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kEmojiSelector = 0xFE0F;

// The five skin-tone modifiers (Emoji_Modifier) follow each other.
bool IsEmojiModifier(char32_t code) { return code >= 0x1F3FB && code <= 0x1F3FF; }

// What DisplayWidth needs to know of a character, looked up from the
// Unicode data as characters come and then kept: those below U+0800 at
// once, the others by blocks of 64 code points where all of a block's
// characters are alike (ideographs, most symbols). The low two bits are
// the character's width; kAlone says that it never makes a cluster wider
// or narrower than its characters' widths added up: it is of no special
// grapheme-break class (or a control), or a zero-width extender other
// than the emoji variation selector. kAloneBeforeAscii says the same of a
// character that ASCII follows, when the one before it stands alone: it
// can join neither (a pictograph, a Hangul jamo or syllable, a regional
// indicator), so it is a cluster of its own.
// kExtender marks the zero-width characters that join the cluster before
// them.
constexpr uint8_t kAlone = ClusterStepper::kAloneInfo;
constexpr uint8_t kAloneBeforeAscii = ClusterStepper::kAloneBeforeAsciiInfo;
constexpr uint8_t kExtender = ClusterStepper::kExtenderInfo;
// And what a cluster's width needs: its first character is a pictograph,
// or a regional indicator.
constexpr uint8_t kPictographInfo = ClusterWidthMeter::kPictographInfo;
constexpr uint8_t kRegionalInfo = ClusterWidthMeter::kRegionalInfo;

uint8_t WidthInfo(char32_t code) {
  const unsigned width = DisplayWidth(code);
  const int cls = BreakClass(Char{code, 1, true});
  bool alone = cls == UTF8PROC_BOUNDCLASS_OTHER || cls == UTF8PROC_BOUNDCLASS_CONTROL;
  const bool extender = width == 0 && code != kEmojiSelector &&
                        (cls == UTF8PROC_BOUNDCLASS_EXTEND ||
                         cls == UTF8PROC_BOUNDCLASS_SPACINGMARK || cls == UTF8PROC_BOUNDCLASS_ZWJ);
  if (extender) alone = true;
  const bool before_ascii = IsPictographClass(cls) || cls == UTF8PROC_BOUNDCLASS_L ||
                            cls == UTF8PROC_BOUNDCLASS_V || cls == UTF8PROC_BOUNDCLASS_T ||
                            cls == UTF8PROC_BOUNDCLASS_LV || cls == UTF8PROC_BOUNDCLASS_LVT ||
                            cls == UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR;
  return static_cast<uint8_t>(width | (alone ? kAlone : 0) |
                              (before_ascii ? kAloneBeforeAscii : 0) | (extender ? kExtender : 0) |
                              (IsPictographClass(cls) ? kPictographInfo : 0) |
                              (cls == UTF8PROC_BOUNDCLASS_REGIONAL_INDICATOR ? kRegionalInfo : 0));
}

class WidthCache {
 public:
  WidthCache() {
    for (char32_t code = 0; code < 0x800; ++code) below_800_[code] = WidthInfo(code);
    // The lead bytes C2-DF whose 64 characters are all of no special class
    // (or controls) and one column wide: bit 0 for Cx and bit 1 for Dx in
    // the table by low nibble, which the table by high nibble selects.
    for (unsigned lead = 0xC2; lead <= 0xDF; ++lead) {
      bool all = true;
      for (unsigned k = 0; k < 64; ++k) {
        const uint8_t info = below_800_[((lead & 0x1Fu) << 6) | k];
        if ((info & (3u | kAlone | kExtender)) != (1u | kAlone)) all = false;
      }
      if (all) one_column_leads_[lead & 15] |= static_cast<uint8_t>(lead < 0xD0 ? 1 : 2);
    }
    one_column_leads_[16 + 0xC] = 1;
    one_column_leads_[16 + 0xD] = 2;
  }
  // The two tables of those lead bytes, 16 bytes each: by low nibble, then
  // by high nibble.
  const uint8_t* OneColumnLeads() const { return one_column_leads_.data(); }
  [[gnu::always_inline]] uint8_t Info(char32_t code) {
    if (code < 0x800) return below_800_[code];
    const uint8_t block = blocks_[code >> 6];
    if (block >= kFirstDetail && block != kMixed) return details_[block - kFirstDetail][code & 63];
    if (block != kUnknown && block != kMixed) return static_cast<uint8_t>(block - 1u);
    return block == kMixed ? WidthInfo(code) : Learn(code);
  }
  uint8_t InfoBelow800(char32_t code) const { return below_800_[code]; }
  const uint8_t* Below800() const { return below_800_.data(); }
  unsigned Of(char32_t code) { return Info(code) & 3u; }
  static WidthCache& Get() {
    static WidthCache cache;
    return cache;
  }

 private:
  // A block's entry: unknown; its characters' info + 1 when they are all
  // alike; kFirstDetail + k when they are not and details_[k] holds each
  // one's; kMixed when they are not and the details ran out of room.
  static constexpr uint8_t kUnknown = 0;
  static constexpr uint8_t kFirstDetail = 0x81;  // above every info + 1
  static constexpr uint8_t kMixed = 0xFF;

  // Looks up the block of `code` and keeps what it found.
  [[gnu::noinline]] uint8_t Learn(char32_t code) {
    const char32_t first = code & ~char32_t{0x3F};
    std::array<uint8_t, 64> infos;
    bool alike = true;
    for (char32_t k = 0; k < 64; ++k) {
      infos[k] = WidthInfo(first + k);
      if (infos[k] != infos[0]) alike = false;
    }
    uint8_t& block = blocks_[code >> 6];
    if (alike) {
      block = static_cast<uint8_t>(infos[0] + 1u);
    } else if (details_.size() < kMixed - kFirstDetail) {
      block = static_cast<uint8_t>(kFirstDetail + details_.size());
      details_.push_back(infos);
    } else {
      block = kMixed;
    }
    return infos[code & 63];
  }

  std::array<uint8_t, 0x800> below_800_{};
  std::array<uint8_t, 32> one_column_leads_{};
  std::array<uint8_t, (0x10FFFF >> 6) + 1> blocks_{};
  std::vector<std::array<uint8_t, 64>> details_;
};

}  // namespace

ClusterWidthMeter::ClusterWidthMeter() : below_800_(WidthCache::Get().Below800()) {}

ClusterStepper::ClusterStepper() : below_800_(WidthCache::Get().Below800()) {}

void ClusterWidthMeter::StartOther(const Char& c) {
  if (!c.valid) {
    first_width_ = 1;
    flags_ = 0;
    return;
  }
  StartWith(WidthCache::Get().Info(c.code));
}

void ClusterWidthMeter::Add(const Char& c) {
  if (!c.valid) return;  // never inside a cluster: an ill-formed piece stands alone
  const uint8_t info = c.code < 0x80 ? 1 : WidthCache::Get().Info(c.code);
  if (c.code == kEmojiSelector) {
    flags_ |= kSelector | kPresentation;
  } else if (c.code == kZeroWidthJoiner || IsEmojiModifier(c.code) ||
             ((flags_ & kRegional) != 0 && (info & kRegionalInfo) != 0)) {
    flags_ |= kPresentation;
  }
  if ((flags_ & kZero) != 0 && (info & 3u) != 0) {
    flags_ &= static_cast<uint8_t>(~kZero);
    first_width_ = 1;
  }
}

unsigned ClusterWidthMeter::FlaggedWidth() const {
  if ((flags_ & kZero) != 0) return 0;
  if (first_width_ == 2) return 2;
  if ((flags_ & (kPictograph | kRegional)) != 0 && (flags_ & kPresentation) != 0) return 2;
  if ((flags_ & kKeycap) != 0 && (flags_ & kSelector) != 0) return 2;
  return 1;
}

unsigned ClusterWidth(std::string_view cluster) {
  const char* p = cluster.data();
  const char* e = p + cluster.size();
  if (p == e) return 0;
  ClusterWidthMeter meter;
  Char c = Decode(p, e);
  meter.Start(c);
  for (p += c.length; p != e; p += c.length) {
    c = Decode(p, e);
    meter.Add(c);
  }
  return meter.width();
}

bool IsPlainForClusters(char32_t code) {
  return BreakClass(Char{code, 1, true}) == UTF8PROC_BOUNDCLASS_OTHER;
}

PlainForClusters::PlainForClusters() {
  static const std::array<uint8_t, 0x800> plain = [] {
    std::array<uint8_t, 0x800> t{};
    for (char32_t code = 0; code < 0x800; ++code) t[code] = IsPlainForClusters(code);
    return t;
  }();
  below_800_ = plain.data();
}

bool GraphemeBreaker::Starts(const Char& c) {
  bool starts;
  const int cls = c.valid ? BreakClass(c) : UTF8PROC_BOUNDCLASS_CONTROL;
  if (first_ || !c.valid || !last_valid_) {
    // An ill-formed piece is a cluster of its own.
    starts = true;
    state_ = 0;
  } else if (cls == UTF8PROC_BOUNDCLASS_OTHER && last_class_ == UTF8PROC_BOUNDCLASS_OTHER) {
    // Two characters of no special class always have a boundary between
    // them (the common case, looked up without the rules).
    starts = true;
    state_ = 0;
  } else {
    starts = utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(last_),
                                              static_cast<utf8proc_int32_t>(c.code), &state_);
  }
  first_ = false;
  last_valid_ = c.valid;
  last_ = c.code;
  last_class_ = cls;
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

namespace {

// True when the character at `p` (p < e, not ASCII) starts a cluster after
// any character that is not a prepended mark: one of no special class, a
// control or an ill-formed piece; or, with `after_plain` (the one before
// is of no special class), also a pictograph, a Hangul jamo or syllable or
// a regional indicator.
bool StartsAfter(const char* p, const char* e, bool after_plain) {
  const unsigned char b0 = static_cast<unsigned char>(p[0]);
  uint8_t info;
  if (b0 >= 0xC2 && b0 <= 0xDF && e - p >= 2 && (static_cast<unsigned char>(p[1]) & 0xC0) == 0x80) {
    info = WidthCache::Get().InfoBelow800(((b0 & 0x1Fu) << 6) | (p[1] & 0x3Fu));
  } else {
    const Char c = Decode(p, e);
    if (!c.valid) return true;
    info = WidthCache::Get().Info(c.code);
  }
  return (info & (kAlone | kExtender)) == kAlone ||
         (after_plain && (info & kAloneBeforeAscii) != 0);
}

}  // namespace

ClusterSpan NextCluster(const char* p, const char* e) {
  const unsigned char b0 = static_cast<unsigned char>(p[0]);
  const char* next = p + 1;
  unsigned width = 1;
  bool plain = true;  // of no special class
  if (b0 >= 0x80) {
    Char c;
    uint8_t info;
    if (b0 >= 0xC2 && b0 <= 0xDF && e - p >= 2 &&
        (static_cast<unsigned char>(p[1]) & 0xC0) == 0x80) {
      c = {static_cast<char32_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F)), 2, true};
      info = WidthCache::Get().InfoBelow800(c.code);
    } else {
      c = Decode(p, e);
      // An ill-formed piece is a cluster of its own, one column wide.
      if (!c.valid) return {p + c.length, 1};
      info = WidthCache::Get().Info(c.code);
    }
    next = p + c.length;
    width = info & 3u;
    plain = (info & (kAlone | kExtender)) == kAlone && c.code >= 0xA0;
    if ((info & (kAlone | kAloneBeforeAscii)) == 0) next = nullptr;
  } else {
    plain = b0 >= 0x20 && b0 != 0x7F;
  }
  if (next != nullptr) {
    // A character that joins nothing after it, then ASCII or a character
    // that starts a cluster.
    if (next == e || static_cast<unsigned char>(*next) < 0x80 || StartsAfter(next, e, plain)) {
      return {next, width};
    }
  }
  // The rules, from this cluster's first character on.
  GraphemeBreaker breaker;
  ClusterWidthMeter meter;
  Char c = Decode(p, e);
  breaker.Starts(c);
  meter.Start(c);
  for (p += c.length; p != e; p += c.length) {
    c = Decode(p, e);
    if (breaker.Starts(c)) break;
    meter.Add(c);
  }
  return {p, meter.width()};
}

namespace {

namespace plain {

// The display columns of [p, e) a character at a time: where every
// character stands alone (letters, ideographs, combining marks, ill-formed
// pieces, an emoji before a space) a cluster is as wide as its characters
// added up. A character that does not is measured with its cluster, which
// starts at the last character that began one.
size_t DisplayWidthOf(const char* p, const char* const e, size_t) {
  size_t width = 0;
  const char* start = p;  // where the cluster of the last character began
  size_t before = 0;      // the width before it
  // Plain ASCII (the program's own texts) never builds the tables.
  const size_t leading = FirstNonAscii(p, e);
  if (leading == static_cast<size_t>(e - p)) return leading;
  WidthCache& cache = WidthCache::Get();
  for (;;) {
    const size_t ascii = FirstNonAscii(p, e);
    if (ascii != 0) {
      p += ascii;
      width += ascii;
      start = p - 1;
      before = width - 1;
    }
    if (p == e) break;
    Char c;
    uint8_t info;
    const unsigned char b0 = static_cast<unsigned char>(p[0]);
    if (b0 >= 0xC2 && b0 <= 0xDF && e - p >= 2 &&
        (static_cast<unsigned char>(p[1]) & 0xC0) == 0x80) {
      // Two bytes, the most common kind: straight from the table.
      c = {static_cast<char32_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F)), 2, true};
      info = cache.InfoBelow800(c.code);
    } else {
      c = Decode(p, e);
      info = c.valid ? cache.Info(c.code) : 1 | kAlone;  // ill-formed: a cluster of one column
    }
    const bool alone = (info & kAlone) != 0 ||
                       ((info & kAloneBeforeAscii) != 0 &&
                        (e - p == c.length || static_cast<unsigned char>(p[c.length]) < 0x80));
    if (alone) {
      if ((info & kExtender) == 0) {
        start = p;
        before = width;
      }
      width += info & 3u;
      p += c.length;
      continue;
    }
    // The clusters from the last start on, up to the one that holds this
    // character; the next character starts a cluster again.
    const char* q = start;
    width = before;
    while (q <= p) {
      const size_t n = ClusterBytes(std::string_view(q, static_cast<size_t>(e - q)));
      width += ClusterWidth(std::string_view(q, n));
      q += n;
    }
    p = start = q;
    before = width;
  }
  return width;
}

}  // namespace plain

#define ZEV_KERNELS "toolkit/display_width.inc"
#include "simd/per_level.inc"

constexpr auto kDisplayWidth = ZEV_PER_LEVEL(plain::DisplayWidthOf, DisplayWidthOf);

}  // namespace

size_t DisplayWidth(std::string_view text, size_t limit) {
  return kDisplayWidth(text.data(), text.data() + text.size(), limit);
}

size_t DisplayWidth(std::string_view text) { return DisplayWidth(text, SIZE_MAX); }

}  // namespace zev::utf8
