// UTF-8 text: the well-formedness rules, decoding and encoding, and the
// Unicode properties the options need (simple case mapping, general
// category, grapheme cluster breaks, display width, base letters). The
// Unicode data comes from utf8proc; nothing here is a hand-written table.
//
// Well-formed means: no overlong form, no surrogate (U+D800-U+DFFF),
// nothing above U+10FFFF and no sequence cut short. Text that is not
// well-formed is never refused here: every ill-formed piece decodes as one
// character of its own (its maximal ill-formed subpart, one to three bytes)
// that is copied unchanged and is not a letter.
#ifndef ZEV_TOOLKIT_UTF8_H_
#define ZEV_TOOLKIT_UTF8_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "simd/dispatch.h"
#include "toolkit/byte_order.h"

namespace zev::utf8 {

inline constexpr char32_t kByteOrderMark = 0xFEFF;
inline constexpr std::string_view kByteOrderMarkBytes = "\xEF\xBB\xBF";
// The most bytes one character takes.
inline constexpr size_t kMaxCharBytes = 4;

// True when the eight bytes at `p` are all below 128.
inline bool AsciiWord(const char* p) { return (LoadLittle64(p) & 0x8080808080808080ull) == 0; }

// The offset of the first byte of 128 or more in [p, e), or e - p, by words
// of eight bytes.
inline size_t FirstNonAsciiPlain(const char* p, const char* e) {
  const char* const start = p;
  while (e - p >= 8 && AsciiWord(p)) p += 8;
  while (p != e && static_cast<unsigned char>(*p) < 0x80) ++p;
  return static_cast<size_t>(p - start);
}

// The same by vectors, where the run has them: 64 bytes at a time while all
// are ASCII, then 16.
inline size_t FirstNonAscii(const char* p, const char* e) {
  return Vectors16Or(
      [&](auto v) {
        using W = decltype(v);
        const char* q = p;
        while (e - q >= 64) {
          const auto a = W::Or(W::Load(q), W::Load(q + 16));
          if (W::AnyTop(W::Or(a, W::Or(W::Load(q + 32), W::Load(q + 48))))) break;
          q += 64;
        }
        for (; e - q >= 16; q += 16) {
          const uint32_t high = W::TopBits(W::Load(q));
          if (high != 0)
            return static_cast<size_t>(q - p) + static_cast<size_t>(__builtin_ctz(high));
        }
        return static_cast<size_t>(q - p) + FirstNonAsciiPlain(q, e);
      },
      [&] { return FirstNonAsciiPlain(p, e); });
}

// The number of bytes from `p` that are well-formed UTF-8: the offset of the
// first byte that starts an ill-formed sequence, or of a sequence cut short
// by `e`, or e - p when all of it is well-formed. Plain ASCII goes eight
// bytes at a time.
size_t WellFormedLength(const char* p, const char* e);
inline size_t WellFormedLength(std::string_view text) {
  return WellFormedLength(text.data(), text.data() + text.size());
}
// True when all of `text` is well-formed: 32 bytes at a time where the
// processor has 32-byte vectors.
bool IsWellFormed(std::string_view text);

// The length of the sequence that a lead byte starts; 0 for a byte that
// cannot start one.
size_t SequenceLength(unsigned char lead);

// True when the bytes from `p` to `e` (fewer than four) are the first bytes
// of a well-formed sequence that more bytes could complete.
bool IsCutSequence(const char* p, const char* e);

// One character read from text.
struct Char {
  char32_t code = 0;   // the code point; for an ill-formed piece its first byte
  uint8_t length = 0;  // bytes taken, 1 to 4
  bool valid = false;  // false for an ill-formed piece
};

// The character at `p` (p < e).
inline Char Decode(const char* p, const char* e);

// Counts, in text that arrives in pieces (a sequence may be split between
// two), the well-formed characters of two to four bytes and the ill-formed
// sequences, each maximal ill-formed subpart one (as Decode reads them):
// what decides whether a text is UTF-8. Feed every piece in order, then
// Finish.
class SequenceCounter {
 public:
  void Feed(std::string_view piece);
  // A sequence cut by the last piece counts as ill-formed when the text
  // ends there (`text_ends`); otherwise it is not counted, as the bytes
  // that would complete it were not looked at.
  void Finish(bool text_ends);
  uint64_t well_formed() const { return well_formed_; }
  uint64_t ill_formed() const { return ill_formed_; }

 private:
  void Count(const Char& c);

  uint64_t well_formed_ = 0;
  uint64_t ill_formed_ = 0;
  size_t held_ = 0;  // the start of a sequence that the next piece may complete
  char hold_[kMaxCharBytes] = {};
};

// Writes the UTF-8 form of `code` (a scalar value) to `out`, room for four
// bytes; returns the number of bytes written.
size_t Encode(char32_t code, char* out);

// The number of characters in `text`.
size_t CountChars(std::string_view text);
// The number of bytes of the first `max_chars` characters of `text`.
size_t PrefixBytes(std::string_view text, size_t max_chars);

// Unicode simple case mapping: one code point to one code point (ß stays ß).
char32_t SimpleUpper(char32_t code);
char32_t SimpleLower(char32_t code);
// The simple title-case mapping, for the letter that starts a word: ǆ
// gives ǅ, a Georgian letter stays as it is (ß stays ß, as in upper case).
char32_t SimpleTitle(char32_t code);

// General category tests.
bool IsLetter(char32_t code);   // L: Lu Ll Lt Lm Lo
bool IsMark(char32_t code);     // M: Mn Mc Me
bool IsFormat(char32_t code);   // Cf
bool IsControl(char32_t code);  // Cc
// Neither a control nor a format character nor unassigned, surrogate or
// private use: a character that stands for something on the page.
bool IsPrintable(char32_t code);

// Display columns of one character: 2 for the East Asian wide and fullwidth
// characters, 0 for combining marks and format characters, 1 for every
// other character.
unsigned DisplayWidth(char32_t code);

// Display columns of a grapheme cluster, which a terminal shows as one
// thing: 2 when its first character is wide or when it is an emoji
// presentation sequence (a pictograph joined to more by a zero width
// joiner, or followed by a skin-tone modifier or by the emoji variation
// selector U+FE0F; a keycap with U+FE0F; a pair of regional indicators),
// 0 when it holds only marks and format characters, 1 otherwise. An
// ill-formed piece is a cluster of 1. Feed the cluster's characters in
// order: Start with the first, Add the others.
class ClusterWidthMeter {
 public:
  ClusterWidthMeter();
  void Start(const Char& c) {
    if (c.code < 0x80 && c.valid) {
      first_width_ = 1;
      const bool keycap = (c.code >= '0' && c.code <= '9') || c.code == '#' || c.code == '*';
      flags_ = keycap ? kKeycap : 0;
    } else if (c.code < 0x800 && c.valid) {
      StartWith(below_800_[c.code]);
    } else {
      StartOther(c);
    }
  }
  void Add(const Char& c);
  unsigned width() const { return flags_ == 0 ? first_width_ : FlaggedWidth(); }

  // What the width tables know of a character: its width in the low two
  // bits, and among others these.
  static constexpr uint8_t kPictographInfo = 32;
  static constexpr uint8_t kRegionalInfo = 64;

 private:
  enum : uint8_t {
    kZero = 1,           // marks and format characters only so far
    kPictograph = 2,     // the first character is a pictograph
    kKeycap = 4,         // the first character is a keycap base: 0-9 # *
    kRegional = 8,       // the first character is a regional indicator
    kPresentation = 16,  // a joiner, modifier, variation selector or second indicator came
    kSelector = 32,      // U+FE0F came
  };
  void StartWith(uint8_t info) {
    first_width_ = info & 3u;
    flags_ = static_cast<uint8_t>((first_width_ == 0 ? kZero : 0) |
                                  ((info & kPictographInfo) != 0 ? kPictograph : 0) |
                                  ((info & kRegionalInfo) != 0 ? kRegional : 0));
  }
  void StartOther(const Char& c);
  unsigned FlaggedWidth() const;

  const uint8_t* below_800_;  // the tables' knowledge of U+0000 to U+07FF
  uint8_t first_width_ = 0;   // 1 or 2, or 0 while kZero holds
  uint8_t flags_ = 0;
};

// The display columns of the grapheme cluster `cluster` (its bytes, as
// ClusterBytes finds them).
unsigned ClusterWidth(std::string_view cluster);
// The display columns of `text`: the sum of its clusters' widths.
size_t DisplayWidth(std::string_view text);
// The same when it is at most `limit`; otherwise some number above `limit`
// (the count may stop early).
size_t DisplayWidth(std::string_view text, size_t limit);

// True when `text` is surely in its composed form (NFC): every character a
// starter that stays as it is and that none before it combines with. False
// when it may not be (it holds a combining mark, a jamo that follows
// another, a character that NFC replaces).
bool SurelyComposed(std::string_view text);
// True when the character `code` is such a starter.
bool StaysComposedAbove300(char32_t code);
inline bool StaysComposed(char32_t code) {
  return code < 0x300 || StaysComposedAbove300(code);  // below the first combining mark
}
// `text` in its canonical composed form (NFC), so that canonical twins (é
// and e with U+0301) become the same bytes; an ill-formed piece is copied
// as it is and ends the stretch composed before it.
std::string Composed(std::string_view text);

// The first code point of the canonical decomposition of `code` (é gives e,
// Ç gives C); `code` itself when it has none.
char32_t BaseLetter(char32_t code);

// Finds the boundaries of extended grapheme clusters: feed the characters of
// a text in order; Starts says whether the character begins a new cluster.
class GraphemeBreaker {
 public:
  bool Starts(const Char& c);

 private:
  bool first_ = true;
  bool last_valid_ = false;
  char32_t last_ = 0;
  int last_class_ = 0;
  int32_t state_ = 0;
};

// True when `code` is of no special grapheme-break class: between it and
// an ASCII character that is not a control there is always a boundary.
bool IsPlainForClusters(char32_t code);

// IsPlainForClusters for the characters of a text, by a table for those
// below U+0800.
class PlainForClusters {
 public:
  PlainForClusters();
  bool operator()(char32_t code) const {
    return code < 0x800 ? below_800_[code] != 0 : IsPlainForClusters(code);
  }

 private:
  const uint8_t* below_800_;
};

// The byte length of the cluster at the start of `text` (0 for empty text).
size_t ClusterBytes(std::string_view text);

// The grapheme cluster that starts at `p` (p < e): the byte after it and
// its display columns, as ClusterBytes and ClusterWidth give them. A
// character that can join nothing before the ASCII after it comes straight
// from the width tables.
struct ClusterSpan {
  const char* end;
  unsigned width;
};
ClusterSpan NextCluster(const char* p, const char* e);

// How many bytes of `bits` have their top bit set (no other bit may be):
// the bits brought down and added up in the top byte.
inline size_t TopBitsSet(uint64_t bits) {
  return static_cast<size_t>(((bits >> 7) * 0x0101010101010101ull) >> 56);
}

// NextCluster, with the common kinds of cluster worked out inline: an
// ASCII character or a character below U+0800 that joins nothing after it,
// then ASCII or a two-byte character of no special class.
class ClusterStepper {
 public:
  ClusterStepper();
  ClusterSpan Next(const char* p, const char* e) const {
    const unsigned char b0 = static_cast<unsigned char>(p[0]);
    if (b0 < 0x80) {
      if (p + 1 == e || static_cast<unsigned char>(p[1]) < 0x80 || StartsBelow800(p + 1, e)) {
        return {p + 1, 1};
      }
    } else if (b0 >= 0xC2 && b0 <= 0xDF && e - p >= 2 &&
               (static_cast<unsigned char>(p[1]) & 0xC0) == 0x80) {
      const uint8_t info = below_800_[((b0 & 0x1Fu) << 6) | (p[1] & 0x3Fu)];
      if ((info & (kAloneInfo | kAloneBeforeAsciiInfo)) != 0 &&
          (p + 2 == e || static_cast<unsigned char>(p[2]) < 0x80 || StartsBelow800(p + 2, e))) {
        return {p + 2, info & 3u};
      }
    }
    return NextCluster(p, e);
  }

  // The longest start of the eight bytes at `p` (e - p > 8) that is
  // clusters of one character and one column each, ASCII or characters
  // below U+0800 of no special class, the last followed by a character
  // that starts a cluster: its bytes, and the bytes that are not
  // continuation bytes (its columns) as bits 7, 15, ... 63 of `starts`.
  struct OneColumnRun {
    size_t bytes;
    uint64_t starts;
  };
  OneColumnRun OneColumnClusters(const char* p, const char* e) const {
    const uint64_t bytes = LoadLittle64(p);
    uint64_t high = bytes & 0x8080808080808080ull;
    size_t taken = 8;
    while (high != 0) {
      const unsigned at = static_cast<unsigned>(__builtin_ctzll(high)) / 8;
      if (at == 7 || !OneColumnBelow800(p + at)) {
        taken = at;
        break;
      }
      high &= ~(uint64_t{0x8080} << (8 * at));
    }
    // The character after the run must start a cluster: else the run
    // gives up its last character.
    const unsigned char after = static_cast<unsigned char>(p[taken]);
    if (taken != 0 && after >= 0x80 && !(taken == 8 && e - p > 9 && OneColumnBelow800(p + 8))) {
      taken -= (static_cast<unsigned char>(p[taken - 1]) & 0xC0) == 0x80 ? 2 : 1;
    }
    const uint64_t kept = taken == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * taken)) - 1;
    // A continuation byte is 10xxxxxx: its top bit set, the next clear.
    const uint64_t continuation = bytes & ~(bytes << 1) & 0x8080808080808080ull;
    return {taken, ~continuation & 0x8080808080808080ull & kept};
  }

  // What MeasureOneColumn finds of a text.
  struct OneColumnText {
    bool one_column;  // every character is a cluster of its own, one column wide
    size_t columns;   // then: the characters
    size_t offset;    // and the byte offset of the character numbered `at`
                      // (from 0), or the size when there are no more; else
                      // the bytes before the eight where a character is not,
                      // and `columns` their characters
  };
  // Whether every character of `text` is ASCII or below U+0800, of no
  // special class and one column wide, so that its clusters are its
  // characters and its columns their number. Eight bytes at a time; stops
  // at the first character that is not.
  // With `enough_past`, it may stop once it has read a character past the
  // one numbered `at` that is not a space: `columns` is then only known to
  // be more than `at`.
  OneColumnText MeasureOneColumn(std::string_view text, size_t at, bool enough_past = false) const {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    size_t count = 0;
    // Up to the character asked for, eight bytes at a time, counted.
    while (at < text.size() && end - p >= 8) {
      uint64_t starts;
      size_t taken = OneColumnStep(p, starts);
      if (taken == 0) return {false, count, static_cast<size_t>(p - begin)};
      const size_t n = TopBitsSet(starts);
      if (count + n > at) {
        uint64_t past = starts;
        for (size_t k = count; k < at; ++k) past &= past - 1;
        const size_t offset =
            static_cast<size_t>(p - begin) + static_cast<size_t>(__builtin_ctzll(past)) / 8;
        if (enough_past) {
          // Eight bytes at a time up to one past `at` that is not a space.
          const char* from = begin + offset;
          for (;;) {
            const uint64_t x = LoadLittle64(p) ^ 0x2020202020202020ull;
            const uint64_t others =
                (((x & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | x) & 0x8080808080808080ull;
            const uint64_t kept = taken == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * taken)) - 1;
            const uint64_t past_from = ~uint64_t{0} << (8 * static_cast<size_t>(from - p));
            count += TopBitsSet(starts);
            if ((others & kept & past_from) != 0) return {true, count, offset};
            p += taken;
            from = p;
            if (end - p < 8) break;
            taken = OneColumnStep(p, starts);
            if (taken == 0) return {false, count, static_cast<size_t>(p - begin)};
          }
        }
        const OneColumnText rest =
            MeasureOneColumn(text.substr(static_cast<size_t>(p - begin)), text.size());
        return {rest.one_column, count + rest.columns,
                rest.one_column ? offset : static_cast<size_t>(p - begin) + rest.offset};
      }
      count += n;
      p += taken;
    }
    // Then eight bytes at a time, the characters counted as the bytes that
    // do not continue one: each other than ASCII takes two.
    const char* const counted = p;
    size_t seconds = 0;  // the continuation bytes since `counted`
    while (end - p >= 8) {
      const uint64_t bytes = LoadLittle64(p);
      if ((bytes & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
      uint64_t starts;
      const size_t taken = OneColumnStep(p, starts);
      if (taken == 0) {
        return {false, count + static_cast<size_t>(p - counted) - seconds,
                static_cast<size_t>(p - begin)};
      }
      seconds += taken - TopBitsSet(starts);
      p += taken;
    }
    count += static_cast<size_t>(p - counted) - seconds;
    size_t offset = text.size();
    for (; p != end; ++count) {
      if (count == at) offset = static_cast<size_t>(p - begin);
      const unsigned char b0 = static_cast<unsigned char>(*p);
      if (b0 < 0x80) {
        ++p;
      } else {
        if (end - p < 2 || !OneColumnBelow800(p)) {
          return {false, count, static_cast<size_t>(p - begin)};
        }
        p += 2;
      }
    }
    return {true, count, offset};
  }

  // What the width tables know of a character besides its width (the low
  // two bits): it never makes a cluster wider or narrower than its
  // characters' widths added up, being of no special grapheme-break class,
  // a control, or a zero-width extender other than U+FE0F (kAloneInfo); it
  // joins no ASCII after it (kAloneBeforeAsciiInfo); it is such an
  // extender (kExtenderInfo).
  static constexpr uint8_t kAloneInfo = 4;
  static constexpr uint8_t kAloneBeforeAsciiInfo = 8;
  static constexpr uint8_t kExtenderInfo = 16;

 private:
  // True when `p` holds a two-byte character of no special class or a
  // control, which starts a cluster after any character that is not a
  // prepended mark.
  bool StartsBelow800(const char* p, const char* e) const {
    const unsigned char b0 = static_cast<unsigned char>(p[0]);
    if (b0 < 0xC2 || b0 > 0xDF || e - p < 2 || (static_cast<unsigned char>(p[1]) & 0xC0) != 0x80) {
      return false;
    }
    const uint8_t info = below_800_[((b0 & 0x1Fu) << 6) | (p[1] & 0x3Fu)];
    return (info & (kAloneInfo | kExtenderInfo)) == kAloneInfo;
  }

  // The eight bytes at `p` as characters of one column: the bytes taken
  // (8, or 7 when the last starts a character, which goes with the next
  // eight), with bit 7, 15, ... 63 of `starts` set for those that start a
  // character; 0 when one of them is not of one column.
  size_t OneColumnStep(const char* p, uint64_t& starts) const {
    const uint64_t bytes = LoadLittle64(p);
    uint64_t high = bytes & 0x8080808080808080ull;
    size_t taken = 8;
    starts = 0x8080808080808080ull;
    if (high == 0) return taken;
    if ((high >> 63) != 0 && (bytes >> 62) == 3) {
      taken = 7;
      high &= 0x0080808080808080ull;
      starts = 0x0080808080808080ull;
    }
    for (uint64_t leads = high; leads != 0;) {
      const unsigned i = static_cast<unsigned>(__builtin_ctzll(leads)) / 8;
      if (i == 7 || !OneColumnBelow800(p + i)) return 0;
      leads &= ~(uint64_t{0x8080} << (8 * i));
    }
    // A continuation byte is 10xxxxxx: its top bit set, the next clear.
    starts &= ~(bytes & ~(bytes << 1));
    return taken;
  }

  // True when `p` holds a two-byte character of no special class (or a
  // control) one column wide.
  bool OneColumnBelow800(const char* p) const {
    const unsigned char b0 = static_cast<unsigned char>(p[0]);
    if (b0 < 0xC2 || b0 > 0xDF || (static_cast<unsigned char>(p[1]) & 0xC0) != 0x80) return false;
    const uint8_t info = below_800_[((b0 & 0x1Fu) << 6) | (p[1] & 0x3Fu)];
    return (info & (3u | kAloneInfo | kExtenderInfo)) == (1u | kAloneInfo);
  }

  const uint8_t* below_800_;
};

inline Char Decode(const char* p, const char* e) {
  const unsigned char b0 = static_cast<unsigned char>(p[0]);
  if (b0 < 0x80) return {b0, 1, true};
  Char bad{b0, 1, false};
  size_t avail = static_cast<size_t>(e - p);
  auto cont = [&](size_t i, unsigned lo, unsigned hi) {
    if (i >= avail) return false;
    unsigned b = static_cast<unsigned char>(p[i]);
    return b >= lo && b <= hi;
  };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (!cont(1, 0x80, 0xBF)) return bad;
    return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F)), 2, true};
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
    unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
    if (!cont(1, lo, hi)) return bad;
    if (!cont(2, 0x80, 0xBF)) return {b0, 2, false};
    return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)), 3,
            true};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
    unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (!cont(1, lo, hi)) return bad;
    if (!cont(2, 0x80, 0xBF)) return {b0, 2, false};
    if (!cont(3, 0x80, 0xBF)) return {b0, 3, false};
    return {static_cast<char32_t>(((b0 & 0x07) << 18) | ((p[1] & 0x3F) << 12) |
                                  ((p[2] & 0x3F) << 6) | (p[3] & 0x3F)),
            4, true};
  }
  return bad;
}

}  // namespace zev::utf8

#endif  // ZEV_TOOLKIT_UTF8_H_
