#include "filters/unicode_transforms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "filters/regular_lines.h"
#include "filters/simple_transforms.h"
#include "filters/soundex.h"
#include "simd/dispatch.h"
#include "toolkit/byte_order.h"
#include "toolkit/number_text.h"
#include "toolkit/utf8.h"
#include "toolkit/words.h"

namespace zev {

namespace {

using utf8::Char;
using utf8::Decode;

// Sixteen ASCII bytes at `p` case-mapped to `out`: the letters from
// `first` to `first` + 25 move by `delta` (+32 or -32). Returns false,
// writing nothing, when one of the bytes is 128 or more.
inline bool MapAscii16Plain(const char* p, char* out, char first, char delta) {
  for (int i = 0; i < 16; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  }
  for (int i = 0; i < 16; ++i) {
    out[i] = p[i] >= first && p[i] < first + 26 ? static_cast<char>(p[i] + delta) : p[i];
  }
  return true;
}
inline bool MapAscii16(const char* p, char* out, char first, char delta) {
  return Vectors16Or(
      [&](auto v) {
        using W = decltype(v);
        const auto block = W::Load(p);
        if (W::AnyTop(block)) return false;
        // All bytes are below 128, so the signed compares order them right.
        const auto letter =
            W::And(W::Greater(block, W::Splat(first - 1)), W::Less(block, W::Splat(first + 26)));
        W::Store(out, W::Add(block, W::And(letter, W::Splat(delta))));
        return true;
      },
      [&] { return MapAscii16Plain(p, out, first, delta); });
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

// Every pair of bytes, read as one 16-bit number (the first byte the low
// one): the index of the look-up by the first two bytes of a character.
constexpr unsigned kPairCount = 0x10000;
inline unsigned PairIndex(const char* p) { return LoadLittle16(p); }

// What the vector forms of a case mapping look up.
struct CaseForms {
  // By pair of bytes (kPairCount of them), for a two-byte character: the
  // two bytes of its other case in memory order, when that takes two bytes
  // too; for the first two bytes of longer characters none of which
  // changes, those two bytes (see CaseTable); otherwise 0.
  const uint16_t* pairs;
  // Maps the character at `p` (p < e) over its bytes at `o` when its other
  // case takes as many bytes, and returns that number; an ill-formed piece
  // stays as it is. Returns 0, writing nothing, when the size changes.
  size_t (*other)(const char* p, const char* e, char* o);
};

// The mapping of the characters met, looked up from the Unicode data as
// they come and then kept: every character below U+0800 at once (they are
// most of the letters of text in Latin, Greek and Cyrillic script), the
// others by blocks of 64 code points, noting the blocks where no
// character changes (most of them: ideographs, symbols, emoji). The pairs
// of a longer character's first two bytes get an entry too once it is
// known that none of the characters they start changes: the two bytes
// themselves, so that the look-up by pair writes them back as they are.
template <char32_t (*Map)(char32_t)>
struct CaseTable {
  std::array<char32_t, 0x800> code{};
  // Not cleared by the constructor: a table is only ever the static of
  // Get(), whose storage starts as zeros, so of its 128 KiB only the pages
  // that hold the pairs met are ever touched.
  std::array<uint16_t, kPairCount> pairs;
  enum Block : uint8_t { kUnknown, kUnchanged, kChanges };
  std::array<Block, (0x10FFFF >> 6) + 1> blocks{};
  // The same for the blocks of 4096 code points that a four-byte
  // character's first two bytes start.
  std::array<Block, (0x10FFFF >> 12) + 1> wide{};

  CaseTable() {
    for (char32_t c = 0; c < 0x800; ++c) code[c] = Map(c);
    for (char32_t c = 0x80; c < 0x800; ++c) {
      char bytes[utf8::kMaxCharBytes];
      if (utf8::Encode(code[c], bytes) != 2) continue;
      char from[utf8::kMaxCharBytes];
      utf8::Encode(c, from);
      std::memcpy(&pairs[PairIndex(from)], bytes, 2);
    }
  }
  static CaseTable& Get() {
    static CaseTable table;
    return table;
  }
  Block BlockOf(char32_t c) {
    Block& block = blocks[c >> 6];
    if (block == kUnknown) {
      block = kUnchanged;
      const char32_t first = c & ~char32_t{0x3F};
      for (char32_t k = first; k < first + 64; ++k) {
        if (Map(k) != k) block = kChanges;
      }
    }
    return block;
  }
  char32_t Of(char32_t c) {
    if (c < 0x800) return code[c];
    return BlockOf(c) == kUnchanged ? c : Map(c);
  }
  // Notes that `c`, a character of three or four bytes at `p`, maps to
  // itself: when all that its first two bytes start do, they get a pair.
  void NoteUnchanged(char32_t c, const char* p) {
    if (c < 0x10000) {
      if (BlockOf(c) != kUnchanged) return;
    } else {
      Block& block = wide[c >> 12];
      if (block == kUnknown) {
        block = kUnchanged;
        const char32_t first = c & ~char32_t{0xFFF};
        for (char32_t k = first; k < first + 0x1000; k += 64) {
          if (BlockOf(k) != kUnchanged) block = kChanges;
        }
      }
      if (block != kUnchanged) return;
    }
    std::memcpy(&pairs[PairIndex(p)], p, 2);
  }
};

template <char32_t (*Map)(char32_t)>
inline char32_t MapCached(char32_t code) {
  return CaseTable<Map>::Get().Of(code);
}

template <char32_t (*Map)(char32_t)>
size_t MapOtherInPlace(const char* p, const char* e, char* o) {
  const Char c = Decode(p, e);
  if (!c.valid) return c.length;
  CaseTable<Map>& table = CaseTable<Map>::Get();
  const char32_t mapped = table.Of(c.code);
  if (mapped == c.code) {
    if (c.length > 2) table.NoteUnchanged(c.code, p);
    return c.length;
  }
  char bytes[utf8::kMaxCharBytes];
  if (utf8::Encode(mapped, bytes) != c.length) return 0;
  std::memcpy(o, bytes, c.length);
  return c.length;
}

// The two-byte sequences by their lead (C0-DF) and second byte, read as
// one number in that order less 0xC000.
constexpr unsigned kTwoByteCount = 0x2000;

// What F's vector form looks up for a two-byte character.
struct TwoByteCases {
  // Its lower and title case, two bytes each in memory order, when both
  // take two bytes; both 0 otherwise (and for a pair that is no character).
  uint16_t lower = 0;
  uint16_t title = 0;
  uint8_t letter = 0;  // 1 for a letter
};

// The same for the three-byte characters, built a block of 64 code points
// (one lead and second byte) at a time as the text brings them.
struct ThreeByteCases {
  // Its lower and title case, three bytes each, when both take three
  // bytes (`same_size`).
  char lower[3];
  char title[3];
  uint8_t letter;
  uint8_t same_size;
};

class ThreeByteCaseTable {
 public:
  static ThreeByteCaseTable& Get() {
    // Static storage starts as zeros: of its 512 KiB only the blocks the
    // text holds are ever touched.
    static ThreeByteCaseTable table;
    return table;
  }
  // The cases of the character U+0800-U+FFFF (no surrogate) `code`.
  const ThreeByteCases& Of(char32_t code) {
    const unsigned block = static_cast<unsigned>(code >> 6);
    if (!built_[block]) [[unlikely]]
      Build(block);
    return blocks_[block][code & 0x3F];
  }

 private:
  void Build(unsigned block);

  std::array<std::array<ThreeByteCases, 64>, 1024> blocks_;
  std::array<bool, 1024> built_;
};

void ThreeByteCaseTable::Build(unsigned block) {
  for (unsigned k = 0; k < 64; ++k) {
    const char32_t c = (char32_t{block} << 6) | k;
    ThreeByteCases& cases = blocks_[block][k];
    cases.same_size = utf8::Encode(MapCached<utf8::SimpleLower>(c), cases.lower) == 3 &&
                      utf8::Encode(MapCached<utf8::SimpleTitle>(c), cases.title) == 3;
    cases.letter = utf8::IsLetter(c) ? 1 : 0;
  }
  built_[block] = true;
}

// The code of the well-formed three-byte character at `p` (three bytes
// readable), or 0 when the bytes there are not one.
inline char32_t ThreeByteCode(const char* p) {
  const unsigned a = static_cast<unsigned char>(p[0]);
  const unsigned b = static_cast<unsigned char>(p[1]);
  const unsigned c = static_cast<unsigned char>(p[2]);
  if ((a & 0xF0) != 0xE0 || (b & 0xC0) != 0x80 || (c & 0xC0) != 0x80) return 0;
  const char32_t code = ((a & 0x0F) << 12) | ((b & 0x3F) << 6) | (c & 0x3F);
  if (code < 0x800 || (code >= 0xD800 && code < 0xE000)) return 0;
  return code;
}

struct CapitaliseForms {
  const TwoByteCases* two;  // kTwoByteCount of them
  ThreeByteCaseTable* three;
  // Lowers the character at `p` (p < e) over its bytes at `o` when its
  // lower case, and for a letter its title case, take as many bytes as it
  // does, and returns that number, plus 256 for a letter; an ill-formed
  // piece stays as it is. Returns 0, writing nothing, when a size changes.
  unsigned (*other)(const char* p, const char* e, char* o);
  // Writes the title case of the letter at `p` over its bytes at `o`.
  void (*title_other)(const char* p, const char* e, char* o);
};

const std::array<TwoByteCases, kTwoByteCount>& TwoByteCaseTable() {
  static const std::array<TwoByteCases, kTwoByteCount> table = [] {
    std::array<TwoByteCases, kTwoByteCount> t{};
    for (char32_t c = 0x80; c < 0x800; ++c) {
      char lower[utf8::kMaxCharBytes];
      char title[utf8::kMaxCharBytes];
      if (utf8::Encode(MapCached<utf8::SimpleLower>(c), lower) != 2 ||
          utf8::Encode(MapCached<utf8::SimpleTitle>(c), title) != 2) {
        continue;
      }
      TwoByteCases& cases = t[((0xC0 | (c >> 6)) << 8 | (0x80 | (c & 0x3F))) - 0xC000];
      std::memcpy(&cases.lower, lower, 2);
      std::memcpy(&cases.title, title, 2);
      cases.letter = utf8::IsLetter(c) ? 1 : 0;
    }
    return t;
  }();
  return table;
}

unsigned LowerOtherInPlace(const char* p, const char* e, char* o) {
  const Char c = Decode(p, e);
  if (!c.valid) return c.length;
  char lower[utf8::kMaxCharBytes];
  if (utf8::Encode(MapCached<utf8::SimpleLower>(c.code), lower) != c.length) return 0;
  const bool letter = utf8::IsLetter(c.code);
  char title[utf8::kMaxCharBytes];
  if (letter && utf8::Encode(MapCached<utf8::SimpleTitle>(c.code), title) != c.length) return 0;
  std::memcpy(o, lower, c.length);
  return c.length | (letter ? 256u : 0u);
}

void TitleOtherInPlace(const char* p, const char* e, char* o) {
  utf8::Encode(MapCached<utf8::SimpleTitle>(Decode(p, e).code), o);
}

// F on the character at `p` (p < e), written at `o`; moves `p` past it and
// returns the end of what it wrote.
char* CapitaliseChar(const char*& p, const char* e, char* o, bool& pending) {
  const Char c = Decode(p, e);
  if (c.code == ' ' || c.code == '\n') {
    pending = true;
    *o++ = static_cast<char>(c.code);
  } else if (c.valid && utf8::IsLetter(c.code)) {
    o += utf8::Encode(pending ? utf8::SimpleTitle(c.code) : utf8::SimpleLower(c.code), o);
    pending = false;
  } else {
    o = PutMapped<utf8::SimpleLower>(c, p, o);
  }
  p += c.length;
  return o;
}

// The judgement of the runs of lines, for these kernels and R's below.
#define ZEV_KERNELS "text/line_blocks.inc"
#define ZEV_KERNELS_2 "filters/capitalise_text.inc"
#define ZEV_KERNELS_3 "filters/map_case.inc"
#define ZEV_KERNELS_4 "filters/map_case_lines.inc"
#include "simd/per_level.inc"

// Without vectors the byte loops after the vector forms do all of it.
size_t MapCaseNoVectors(const CaseForms&, int, int, const char*, const char*, char*,
                        bool& resized) {
  resized = false;
  return 0;
}
size_t CapitaliseNoVectors(const CapitaliseForms&, const char*, const char*, char*, bool&,
                           bool& resized) {
  resized = false;
  return 0;
}

size_t ShortLinesInBlocksNone(const char*, size_t, bool& long_line) {
  long_line = false;
  return 0;
}

constexpr auto kMapCaseVectors = ZEV_PER_LEVEL(MapCaseNoVectors, MapCaseVectors);
constexpr auto kCapitaliseVectors = ZEV_PER_LEVEL(CapitaliseNoVectors, CapitaliseVectors);
constexpr auto kShortCrLfLinesInBlocks =
    ZEV_PER_LEVEL(ShortLinesInBlocksNone, ShortLinesInBlocks<false>);
constexpr auto kShortLfLinesInBlocks =
    ZEV_PER_LEVEL(ShortLinesInBlocksNone, ShortLinesInBlocks<true>);

// The bytes of the whole lines at the start of `bytes` that end in CR LF
// (`lf_ends`: in a lone LF, and hold no CR) and hold no 26 and at most 255
// bytes before their line end: a vector form over the 64-byte blocks, then,
// unless it stopped at a longer line, the rule a byte at a time from the
// last line it took.
size_t ShortRegularLines(std::string_view bytes, bool lf_ends) {
  const char* const in = bytes.data();
  const size_t n = bytes.size();
  bool long_line = false;
  const size_t blocks =
      lf_ends ? kShortLfLinesInBlocks(in, n, long_line) : kShortCrLfLinesInBlocks(in, n, long_line);
  if (long_line) return blocks;
  if (!lf_ends) return blocks + RegularLinesPrefix(bytes.substr(blocks));
  size_t whole = blocks;
  for (size_t at = blocks; at < n; ++at) {
    const char c = in[at];
    if (c == kEndOfFileMark || c == '\r' || at - whole > kLineLimit) break;
    if (c == '\n') whole = at + 1;
  }
  return whole;
}

template <char32_t (*Map)(char32_t), char kFirst, int kDelta>
size_t MapCase(std::string_view text, char* out) {
  const char* p = text.data();
  const char* const e = p + text.size();
  char* o = out;
  const CaseForms forms{CaseTable<Map>::Get().pairs.data(), MapOtherInPlace<Map>};
  // The vector forms take 64 bytes at a time: a shorter text is left to
  // the byte loop at once.
  while (e - p >= 64) {
    bool resized = false;
    const size_t done = kMapCaseVectors(forms, kFirst, kDelta, p, e, o, resized);
    p += done;
    o += done;
    if (!resized) break;
    // A character whose other case takes more or fewer bytes.
    const Char c = Decode(p, e);
    o += utf8::Encode(MapCached<Map>(c.code), o);
    p += c.length;
  }
  while (p != e) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b < 0x80) {
      *o++ = b >= static_cast<unsigned char>(kFirst) && b < static_cast<unsigned char>(kFirst + 26)
                 ? static_cast<char>(b + kDelta)
                 : static_cast<char>(b);
      ++p;
      continue;
    }
    const Char c = Decode(p, e);
    if (c.valid) {
      o += utf8::Encode(MapCached<Map>(c.code), o);
    } else {
      std::memcpy(o, p, c.length);
      o += c.length;
    }
    p += c.length;
  }
  return static_cast<size_t>(o - out);
}

std::string_view CutLine(std::string_view line) {
  // No more bytes than that is no more characters either.
  if (line.size() <= kMaxLineChars) return line;
  return line.substr(0, utf8::PrefixBytes(line, kMaxLineChars));
}

// The bytes of the line at the start of `bytes` that ends in CR LF
// (`lf_ends`: in a lone LF) and holds no 26 and no other CR or LF, without
// its line end; npos when the line is not such a one or does not end in
// `bytes`.
size_t WholeLineLength(std::string_view bytes, bool lf_ends) {
  const char* const p = bytes.data();
  const void* lf = std::memchr(p, '\n', bytes.size());
  if (lf == nullptr) return std::string_view::npos;
  size_t n = static_cast<size_t>(static_cast<const char*>(lf) - p);
  if (!lf_ends) {
    if (n == 0 || p[n - 1] != '\r') return std::string_view::npos;
    --n;
  }
  if (std::memchr(p, '\r', n) != nullptr || std::memchr(p, 26, n) != nullptr)
    return std::string_view::npos;
  return n;
}

// Without vectors, lines that end in a lone LF go the line way, the others
// through the run transform.
template <char32_t (*Map)(char32_t), char kFirst, int kDelta, bool kLf>
RunResult MapCaseLinesPlain(const CaseForms&, int, int, const char* in, size_t n, char* out,
                            bool& line_left) {
  line_left = false;
  if (kLf) return {};
  return TakeRegularRun(std::string_view(in, n), out, MapCase<Map, kFirst, kDelta>);
}

template <char32_t (*Map)(char32_t), char kFirst, int kDelta>
RunResult MapCaseRun(std::string_view bytes, char* out, bool lf_ends) {
  static constexpr auto kCrLfLines =
      ZEV_PER_LEVEL((MapCaseLinesPlain<Map, kFirst, kDelta, false>), MapCaseLines<false>);
  static constexpr auto kLfLines =
      ZEV_PER_LEVEL((MapCaseLinesPlain<Map, kFirst, kDelta, true>), MapCaseLines<true>);
  const CaseForms forms{CaseTable<Map>::Get().pairs.data(), MapOtherInPlace<Map>};
  RunResult done;
  for (;;) {
    const char* const in = bytes.data() + done.taken;
    const size_t n = bytes.size() - done.taken;
    char* const o = out + done.written;
    bool line_left = false;
    const RunResult run = lf_ends ? kLfLines(forms, kFirst, kDelta, in, n, o, line_left)
                                  : kCrLfLines(forms, kFirst, kDelta, in, n, o, line_left);
    done.taken += run.taken;
    done.written += run.written;
    if (!line_left) return done;
    // A long line, or one whose mapping changes its size: as the line way
    // maps it, its first 255 characters, and its line end.
    const std::string_view rest = bytes.substr(done.taken);
    const size_t length = WholeLineLength(rest, lf_ends);
    if (length == std::string_view::npos) return done;
    const size_t kept = CutLine(rest.substr(0, length)).size();
    done.lines_cut +=
        length > kLineLimit && CountStartsPast(rest.data(), length, kLineLimit) > kLineLimit;
    size_t written = MapCase<Map, kFirst, kDelta>(rest.substr(0, kept), out + done.written);
    if (!lf_ends) out[done.written + written++] = '\r';
    out[done.written + written++] = '\n';
    done.taken += length + (lf_ends ? 1 : 2);
    done.written += written;
  }
}

// The lead bytes C0-DF all of whose 64 characters are of no special
// grapheme-break class, by the low four bits of the byte: for C0-CF and for
// D0-DF, FF for such a lead, 0 for any other.
struct PlainLeads {
  uint8_t low[16] = {};
  uint8_t high[16] = {};

  static const PlainLeads& Get() {
    static const PlainLeads leads = [] {
      PlainLeads t;
      const utf8::PlainForClusters plain;
      for (unsigned lead = 0xC2; lead <= 0xDF; ++lead) {
        bool all = true;
        for (unsigned second = 0; second < 64; ++second) {
          all = all && plain(((lead & 0x1F) << 6) | second);
        }
        (lead < 0xD0 ? t.low : t.high)[lead & 0x0F] = all ? 0xFF : 0;
      }
      return t;
    }();
    return leads;
  }
};

// Whether all 64 code points of a block are of no special grapheme-break
// class, for the blocks of U+0800 to U+FFFF (the characters of three
// bytes), by the code point over 64: the low four bits of the lead byte
// and the low six of the byte after it. Looked up from the Unicode data the
// first time a block is met (most text meets few: its ideographs, its
// punctuation). The blocks that no three-byte character lies in (below
// U+0800: overlong forms; the surrogates) count as not plain, so that such
// bytes take the way of the rules, which knows them as ill-formed.
class PlainBlocks {
 public:
  static PlainBlocks& Get() {
    static PlainBlocks blocks;
    return blocks;
  }
  bool AllPlain(unsigned block) {
    uint8_t& state = state_[block];
    if (state == kUnknown) state = Look(block);
    return state == kPlain;
  }
  // IsPlainForClusters for a character of three bytes.
  bool Plain(char32_t code) { return AllPlain(code >> 6) || utf8::IsPlainForClusters(code); }

 private:
  enum : uint8_t { kUnknown, kPlain, kNotAll };
  __attribute__((noinline, cold)) static uint8_t Look(unsigned block) {
    const char32_t first = block << 6;
    if (first < 0x800 || (first >= 0xD800 && first <= 0xDFFF)) return kNotAll;
    for (char32_t code = first; code < first + 64; ++code) {
      if (!utf8::IsPlainForClusters(code)) return kNotAll;
    }
    return kPlain;
  }
  std::array<uint8_t, 0x10000 / 64> state_{};
};

// IsPlainForClusters for the characters of lines: by a table below U+0800,
// by the blocks above for three-byte ones.
struct PlainChars {
  bool operator()(char32_t code) const {
    if (code < 0x800) return below_800(code);
    if (code < 0x10000) return blocks.Plain(code);
    return utf8::IsPlainForClusters(code);
  }
  const utf8::PlainForClusters& below_800 = Table();
  PlainBlocks& blocks = PlainBlocks::Get();

  static const utf8::PlainForClusters& Table() {
    static const utf8::PlainForClusters table;
    return table;
  }
};

// R for a line of `n` bytes that holds no CR: its clusters in reverse order
// at `out`, n bytes.
void ReverseClustersOfLine(const char* const in, const size_t n, char* out) {
  // A cluster [a, b) of the line lies reversed at out[n - b, n - a).
  auto restore = [&](size_t a, size_t b) {
    char* const r = out + n - b;
    switch (b - a) {
      case 1:
        break;
      case 2:
        std::swap(r[0], r[1]);
        break;
      case 3:
        std::swap(r[0], r[2]);
        break;
      default:
        std::reverse(r, r + (b - a));
        break;
    }
  };
  // The bytes reversed; then every cluster of more than one byte, which
  // that turned inside out, is turned back. Between two ASCII characters
  // there is always a cluster boundary, so only the stretches around the
  // other characters are looked at.
  ReverseBytes(in, n, out);
  const PlainChars plain;
  size_t i = 0;
  while (i < n) {
    const size_t j = i + utf8::FirstNonAscii(in + i, in + n);
    if (j == n) break;
    // The usual case: characters of no special class after an ASCII one,
    // up to the next ASCII one; each is a cluster of its own, whose bytes
    // only have to be turned back. The boundary after one is known when
    // the character after it is plain too, or ASCII.
    size_t k = j;
    size_t pending = n;  // a plain character, its end not yet known as a boundary
    bool plain_to_ascii = false;
    for (;;) {
      const unsigned lead = static_cast<unsigned char>(in[k]);
      Char c;
      if (lead >= 0xC2 && lead <= 0xDF && k + 1 < n &&
          (static_cast<unsigned char>(in[k + 1]) & 0xC0) == 0x80) {
        c = {((lead & 0x1F) << 6) | (in[k + 1] & 0x3F), 2, true};
      } else {
        c = Decode(in + k, in + n);
      }
      if (!c.valid || !plain(c.code)) break;
      if (pending != n) restore(pending, k);
      pending = k;
      k += c.length;
      if (k == n || static_cast<unsigned char>(in[k]) < 0x80) {
        restore(pending, k);
        plain_to_ascii = true;
        break;
      }
    }
    if (plain_to_ascii) {
      i = k;
      continue;
    }
    // Otherwise by the rules, from the last boundary known: the plain
    // character left pending, or the ASCII character before j, which may
    // start a cluster that goes on into the stretch (a letter and its
    // combining marks).
    const size_t from = pending != n ? pending : j > i ? j - 1 : i;
    utf8::GraphemeBreaker breaker;
    size_t start = from;
    size_t p = from;
    i = n;
    while (p < n) {
      const Char c = Decode(in + p, in + n);
      if (breaker.Starts(c) && p != from) {
        restore(start, p);
        start = p;
        if (c.valid && c.code < 0x80) {
          i = p;  // back to ASCII, which starts a cluster of its own
          break;
        }
      }
      p += c.length;
    }
    if (i == n) restore(start, n);
  }
}

#define ZEV_KERNELS "filters/reverse_ascii.inc"
#define ZEV_KERNELS_2 "filters/reverse_clusters.inc"
#include "simd/per_level.inc"

// R fused without vectors: the lines found one at a time.
template <bool kLf>
RunResult ReverseClusterLinesPlain(const char* in, size_t n, char* out) {
  size_t taken = 0;
  size_t written = 0;
  size_t lines_cut = 0;
  for (;;) {
    size_t stop = taken;
    while (stop != n && in[stop] != '\r' && in[stop] != '\n' && in[stop] != '\x1A') ++stop;
    if (stop == n || in[stop] == '\x1A') break;
    if (kLf ? in[stop] != '\n' : in[stop] != '\r' || stop + 1 == n || in[stop + 1] != '\n') break;
    lines_cut += stop - taken > kLineLimit &&
                 CountStartsPast(in + taken, stop - taken, kLineLimit) > kLineLimit;
    written += ReverseClusters(std::string_view(in + taken, stop - taken), out + written);
    if (!kLf) out[written++] = '\r';
    out[written++] = '\n';
    taken = stop + (kLf ? 1 : 2);
  }
  return {taken, written, lines_cut};
}

// Without vectors no line goes the way of plain characters.
bool NoPlainCharacters(const char*, size_t, char*) { return false; }

constexpr auto kReverseLines = ZEV_PER_LEVEL(ReverseClusterLinesPlain<false>, ReverseLines<false>);
constexpr auto kReverseLfLines = ZEV_PER_LEVEL(ReverseClusterLinesPlain<true>, ReverseLines<true>);
constexpr auto kReversePlainCharacters = ZEV_PER_LEVEL(NoPlainCharacters, ReversePlainCharacters);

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

// What S needs of a character of the word it codes: its digit, and whether
// it leaves the word composed as it is (utf8::StaysComposed). Kept in a
// table for those below U+0800, which most words are made of.
struct SoundexInfo {
  char digit;
  bool stays;
};

inline SoundexInfo SoundexInfoOf(const Char& c) {
  if (!c.valid) return {0, true};
  if (c.code < 0x80) return {SoundexLetterTable()[c.code], true};
  if (c.code < 0x800) {
    static const std::array<SoundexInfo, 0x800> table = [] {
      std::array<SoundexInfo, 0x800> t{};
      for (char32_t code = 0x80; code < 0x800; ++code) {
        t[code] = {SoundexDigit(Char{code, 2, true}), utf8::StaysComposed(code)};
      }
      return t;
    }();
    return table[c.code];
  }
  return {SoundexDigit(c), utf8::StaysComposed(c.code)};
}

}  // namespace

size_t UpperText(std::string_view text, char* out) {
  return MapCase<utf8::SimpleUpper, 'a', -32>(text, out);
}

size_t LowerText(std::string_view text, char* out) {
  return MapCase<utf8::SimpleLower, 'A', 32>(text, out);
}

RunResult UpperTextRun(std::string_view bytes, char* out, bool lf_ends) {
  return MapCaseRun<utf8::SimpleUpper, 'a', -32>(bytes, out, lf_ends);
}

RunResult LowerTextRun(std::string_view bytes, char* out, bool lf_ends) {
  return MapCaseRun<utf8::SimpleLower, 'A', 32>(bytes, out, lf_ends);
}

size_t CapitaliseText(std::string_view text, char* out) {
  const char* p = text.data();
  const char* const e = p + text.size();
  char* o = out;
  bool pending = true;
  const CapitaliseForms forms{TwoByteCaseTable().data(), &ThreeByteCaseTable::Get(),
                              LowerOtherInPlace, TitleOtherInPlace};
  // The vector forms take 64 bytes at a time: a shorter text is left to
  // the byte loop at once.
  for (bool resized = true; resized && e - p >= 64;) {
    resized = false;
    const size_t done = kCapitaliseVectors(forms, p, e, o, pending, resized);
    p += done;
    o += done;
    if (resized) o = CapitaliseChar(p, e, o, pending);
  }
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
    o = CapitaliseChar(p, e, o, pending);
  }
  return static_cast<size_t>(o - out);
}

RunResult CapitaliseTextRun(std::string_view bytes, char* out, bool lf_ends) {
  RunResult done;
  for (;;) {
    std::string_view rest = bytes.substr(done.taken);
    // Lines of at most 255 bytes are at most 255 characters: none is cut,
    // and every line end starts a word as a line start does.
    const size_t lines = ShortRegularLines(rest, lf_ends);
    if (lines != 0) {
      done.written += CapitaliseText(rest.substr(0, lines), out + done.written);
      done.taken += lines;
      rest.remove_prefix(lines);
    }
    // A longer line: as the line way takes it, its first 255 characters,
    // and its line end.
    const size_t length = WholeLineLength(rest, lf_ends);
    if (length == std::string_view::npos) return done;
    done.lines_cut +=
        length > kLineLimit && CountStartsPast(rest.data(), length, kLineLimit) > kLineLimit;
    size_t written = CapitaliseText(CutLine(rest.substr(0, length)), out + done.written);
    if (!lf_ends) out[done.written + written++] = '\r';
    out[done.written + written++] = '\n';
    done.taken += length + (lf_ends ? 1 : 2);
    done.written += written;
  }
}

size_t ReverseClusters(std::string_view line, char* out) {
  line = CutLine(line);
  const char* const in = line.data();
  const size_t n = line.size();
  // Most lines are ASCII and plain characters, each a cluster of its own.
  if (kReversePlainCharacters(in, n, out)) return n;
  ReverseClustersOfLine(in, n, out);
  // A CR and the LF after it are one cluster too (no line holds them, but
  // any text may); the stretches of the line's clusters always stop at the
  // CR.
  for (const char* cr = static_cast<const char*>(std::memchr(in, '\r', n)); cr != nullptr;
       cr = static_cast<const char*>(
           std::memchr(cr + 1, '\r', static_cast<size_t>(in + n - cr - 1)))) {
    const size_t k = static_cast<size_t>(cr - in);
    if (k + 1 < n && in[k + 1] == '\n') std::swap(out[n - k - 2], out[n - k - 1]);
  }
  return n;
}

RunResult ReverseClustersRun(std::string_view bytes, char* out, bool lone_lf) {
  return lone_lf ? kReverseLfLines(bytes.data(), bytes.size(), out)
                 : kReverseLines(bytes.data(), bytes.size(), out);
}

namespace {

// The code of the first word of `line` and its space, five characters at
// `out`; returns its bytes, or 0 for a line of one character, which is
// written as five spaces alone. `sure` turns false when a character the
// code depends on, or the one after them, may change in the text's
// composed form.
[[gnu::always_inline]] inline size_t WriteSoundexCode(std::string_view line, char* out,
                                                      bool& sure) {
  const char* p = line.data();
  const char* const e = p + line.size();
  if (p == e || p + Decode(p, e).length == e) {
    std::memcpy(out, "     ", 5);
    return 0;
  }
  constexpr size_t kCodedWordChars = 15;
  while (p != e && kSoundexDelimiters.Contains(*p)) ++p;
  char* o = out;
  size_t filled = 0;
  bool stays = true;  // kept here, apart from what `out` points to
  if (p != e) {
    const Char first = Decode(p, e);
    stays = SoundexInfoOf(first).stays;
    o = PutMapped<utf8::SimpleUpper>(first, p, o);
    filled = 1;
    // The reference starts as the first character itself, so only a word
    // that begins with a digit 1-6 suppresses a letter of that digit.
    char32_t reference = first.valid ? first.code : 0xFFFFFFFF;
    p += first.length;
    for (size_t taken = 1; p != e && taken < kCodedWordChars && filled < kSoundexCodeLength;
         ++taken) {
      if (kSoundexDelimiters.Contains(*p)) break;
      const Char c = Decode(p, e);
      p += c.length;
      const SoundexInfo info = SoundexInfoOf(c);
      stays = stays && info.stays;
      if (info.digit == 0 || static_cast<char32_t>(info.digit) == reference) continue;
      *o++ = info.digit;
      ++filled;
      reference = static_cast<char32_t>(info.digit);
    }
    if (p != e && static_cast<unsigned char>(*p) >= 0x80)
      stays = stays && SoundexInfoOf(Decode(p, e)).stays;
  }
  for (; filled < kSoundexCodeLength; ++filled) *o++ = '0';
  *o++ = ' ';
  sure = stays;
  return static_cast<size_t>(o - out);
}

}  // namespace

size_t PrefixSoundexText(std::string_view line, char* out) {
  line = CutLine(line);
  bool sure = true;
  size_t code = WriteSoundexCode(line, out, sure);
  if (!sure) {
    // The first word is coded in its composed form, so that canonical
    // twins (é, or e and a combining accent) get one code; the line is
    // kept as it is.
    size_t word_end = 0;
    while (word_end != line.size() && kSoundexDelimiters.Contains(line[word_end])) ++word_end;
    while (word_end != line.size() && !kSoundexDelimiters.Contains(line[word_end])) ++word_end;
    std::string composed = utf8::Composed(line.substr(0, word_end));
    composed.append(line.substr(word_end));
    code = WriteSoundexCode(composed, out, sure);
  }
  if (code == 0) return 5;
  char* o = out + code;
  // The code and its space take five of the 255 characters (no more bytes
  // than that is no more characters either).
  const std::string_view kept = line.size() <= kMaxLineChars - 5
                                    ? line
                                    : line.substr(0, utf8::PrefixBytes(line, kMaxLineChars - 5));
  std::memcpy(o, kept.data(), kept.size());
  o += kept.size();
  return static_cast<size_t>(o - out);
}

RunResult PrefixSoundexTextRun(std::string_view bytes, char* out, bool lf_ends) {
  const char* p = bytes.data();
  const char* const e = p + ShortRegularLines(bytes, lf_ends);
  char* o = out;
  while (p != e) {
    const char* const lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(e - p)));
    o += PrefixSoundexText(std::string_view(p, static_cast<size_t>(lf - p) - (lf_ends ? 0 : 1)), o);
    if (!lf_ends) *o++ = '\r';
    *o++ = '\n';
    p = lf + 1;
  }
  return {static_cast<size_t>(p - bytes.data()), static_cast<size_t>(o - out)};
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

RunResult PrefixLineNumbersTextRun(std::string_view bytes, int64_t& line_counter, char* out,
                                   bool lf_ends) {
  // Up to twelve digits the output stays within eight times the input (a
  // line of one character and its LF).
  constexpr int64_t kMostNumbered = 999'999'999'999;
  const char* p = bytes.data();
  const char* const e = p + ShortRegularLines(bytes, lf_ends);
  char* o = out;
  // The next line's number as text, counted on as the lines go.
  char next[20];
  size_t digits = FormatNumber(line_counter + 1, next);
  while (p != e && line_counter < kMostNumbered) {
    const char* const lf =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(e - p)));
    const std::string_view line(p, static_cast<size_t>(lf - p) - (lf_ends ? 0 : 1));
    if (!line.empty()) {
      ++line_counter;
      std::memcpy(o, next, digits);
      size_t n = digits;
      const size_t filler = line_counter < 10 ? 3 : line_counter < 100 ? 2 : 1;
      std::memset(o + n, ' ', filler);
      n += filler;
      // A line of at most 255 bytes is cut only where the number leaves
      // fewer characters than it has bytes.
      const size_t kept = line.size() + n <= kMaxLineChars
                              ? line.size()
                              : utf8::PrefixBytes(line, kMaxLineChars - n);
      std::memcpy(o + n, line.data(), kept);
      o += n + kept;
      size_t i = digits;
      while (i != 0 && next[i - 1] == '9') next[--i] = '0';
      if (i != 0) {
        ++next[i - 1];
      } else {
        std::memmove(next + 1, next, digits++);
        next[0] = '1';
      }
    }
    if (!lf_ends) *o++ = '\r';
    *o++ = '\n';
    p = lf + 1;
  }
  return {static_cast<size_t>(p - bytes.data()), static_cast<size_t>(o - out)};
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
