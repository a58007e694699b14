#include "filters/unicode_transforms.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "filters/regular_lines.h"
#include "filters/soundex.h"
#include "simd/level.h"
#include "simd/vectors.h"
#include "toolkit/byte_order.h"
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
  if (VectorLevel() != Vectors::kPlain) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(block) != 0) return false;
    // All bytes are below 128, so the signed compares order them right.
    const __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8(static_cast<char>(first - 1))),
                      _mm_cmplt_epi8(block, _mm_set1_epi8(static_cast<char>(first + 26))));
    const __m128i moved = _mm_add_epi8(block, _mm_and_si128(letter, _mm_set1_epi8(delta)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), moved);
    return true;
  }
#endif
  for (int i = 0; i < 16; ++i) {
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  }
  for (int i = 0; i < 16; ++i) {
    out[i] = p[i] >= first && p[i] < first + 26 ? static_cast<char>(p[i] + delta) : p[i];
  }
  return true;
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

struct CapitaliseForms {
  const TwoByteCases* two;  // kTwoByteCount of them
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

#if defined(__SSE2__)
namespace sse2 {
using V = Vec16;
#include "filters/capitalise_text.inc"
#include "filters/map_case.inc"
#include "filters/map_case_lines.inc"
}  // namespace sse2
#endif
#if defined(ZEV_HAVE_AVX2_BUILD)
ZEV_AVX2_BEGIN
namespace avx2 {
using V = Vec32;
#include "filters/capitalise_text.inc"
#include "filters/map_case.inc"
#include "filters/map_case_lines.inc"
}  // namespace avx2
ZEV_AVX2_END
#endif

template <char32_t (*Map)(char32_t), char kFirst, int kDelta>
size_t MapCase(std::string_view text, char* out) {
  const char* p = text.data();
  const char* const e = p + text.size();
  char* o = out;
  [[maybe_unused]] const CaseForms forms{CaseTable<Map>::Get().pairs.data(), MapOtherInPlace<Map>};
  for (;;) {
    bool resized = false;
    size_t done = 0;
    switch (VectorLevel()) {
#if defined(ZEV_HAVE_AVX2_BUILD)
      case Vectors::kAvx2:
        done = avx2::MapCaseVectors(forms, kFirst, kDelta, p, e, o, resized);
        break;
#endif
#if defined(__SSE2__)
      case Vectors::kSse2:
        done = sse2::MapCaseVectors(forms, kFirst, kDelta, p, e, o, resized);
        break;
#endif
      default:
        break;
    }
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

template <char32_t (*Map)(char32_t), char kFirst, int kDelta>
FusedResult MapCaseFused(std::string_view bytes, char* out, bool lf_ends) {
  [[maybe_unused]] const CaseForms forms{CaseTable<Map>::Get().pairs.data(), MapOtherInPlace<Map>};
  FusedResult done;
  for (;;) {
    [[maybe_unused]] const char* const in = bytes.data() + done.taken;
    [[maybe_unused]] const size_t n = bytes.size() - done.taken;
    [[maybe_unused]] char* const o = out + done.written;
    bool line_left = false;
    FusedResult run;
    switch (VectorLevel()) {
#if defined(ZEV_HAVE_AVX2_BUILD)
      case Vectors::kAvx2:
        run = lf_ends ? avx2::MapCaseLines<true>(forms, kFirst, kDelta, in, n, o, line_left)
                      : avx2::MapCaseLines<false>(forms, kFirst, kDelta, in, n, o, line_left);
        break;
#endif
#if defined(__SSE2__)
      case Vectors::kSse2:
        run = lf_ends ? sse2::MapCaseLines<true>(forms, kFirst, kDelta, in, n, o, line_left)
                      : sse2::MapCaseLines<false>(forms, kFirst, kDelta, in, n, o, line_left);
        break;
#endif
      default:
        // Without vectors, lines that end in a lone LF go the line way.
        if (lf_ends) return {};
        return FuseBlockForm(bytes, out, MapCase<Map, kFirst, kDelta>);
    }
    done.taken += run.taken;
    done.written += run.written;
    if (!line_left) return done;
    // A long line, or one whose mapping changes its size: as the line way
    // maps it, its first 255 characters, and its line end.
    const std::string_view rest = bytes.substr(done.taken);
    const size_t length = WholeLineLength(rest, lf_ends);
    if (length == std::string_view::npos) return done;
    const size_t kept = CutLine(rest.substr(0, length)).size();
    size_t written = MapCase<Map, kFirst, kDelta>(rest.substr(0, kept), out + done.written);
    if (!lf_ends) out[done.written + written++] = '\r';
    out[done.written + written++] = '\n';
    done.taken += length + (lf_ends ? 1 : 2);
    done.written += written;
  }
}

#if defined(__SSE2__)
// The sixteen bytes of `v` in reverse order: the four groups of four, then
// the two pairs in each group, then the two bytes in each pair.
inline __m128i Reverse16(__m128i v) {
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
#endif

// The `n` bytes of `in` in reverse order.
void ReverseBytes(const char* in, size_t n, char* out) {
  size_t i = 0;
#if defined(__SSE2__)
  if (VectorLevel() != Vectors::kPlain && n >= 16) {
    for (; i + 16 <= n; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - i - 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Reverse16(v));
    }
    // The rest: the last sixteen bytes out are the first sixteen in,
    // some of them written twice.
    if (i != n) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), Reverse16(v));
    }
    return;
  }
#endif
  // Read with the first byte the highest, written with it the lowest.
  for (; i + 8 <= n; i += 8) StoreLittle64(out + i, LoadBig64(in + n - i - 8));
  if (i != n && n >= 8) {
    StoreLittle64(out + n - 8, LoadBig64(in));
    return;
  }
  for (; i < n; ++i) out[i] = in[n - 1 - i];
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

#if defined(ZEV_HAVE_AVX2_BUILD)
ZEV_AVX2_BEGIN
namespace avx2 {

__m256i Between(__m256i v, int low, int high) {
  // Signed compares: `low` and `high` as signed bytes too.
  return _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(static_cast<char>(low - 1))),
                          _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(high + 1)), v));
}

// The 32 bytes of `v` in reverse order: the two halves swapped, then the
// bytes of each half.
__m256i Reverse32(__m256i v) {
  const __m256i reverse_halves =
      _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10,
                       9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm256_shuffle_epi8(_mm256_permute2x128_si256(v, v, 0x01), reverse_halves);
}

__m256i Load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// The bytes that judge the first `skip` bytes of a vector out: 32 zeros,
// then 32 ones, read from byte 32 - skip on.
alignas(64) constexpr int8_t kFromSkip[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// The rounded-up room that ReversePlainLine writes for a line of `length`
// bytes.
constexpr size_t PlainLineSpan(size_t length) { return (length + 31) & ~size_t{31}; }

// R for the line [s, e) of `in` (one byte or more, after two ASCII bytes)
// when its characters are ASCII or two- and three-byte characters of no
// special grapheme-break class, well-formed: then every character is a
// cluster of its own, so the line is the bytes of each character turned
// around, then all reversed. Reads the vectors of 32 bytes that end at e
// and two bytes on either side of them (in[e - PlainLineSpan - 2] to
// in[e + 1]), writes PlainLineSpan bytes at `to`: the line reversed, then
// what stood in front of it. Returns false, leaving `to` undefined, for a
// line of any other kind. At most kUnicodeLineRoom bytes.
bool ReversePlainLine(const char* in, size_t s, size_t e, const PlainLeads& leads,
                      PlainBlocks& blocks, char* to) {
  const size_t length = e - s;
  // No sequence cut short by the end (a cut one that starts further back
  // is a continuation byte that has no lead in front).
  if (static_cast<unsigned char>(in[e - 1]) >= 0xC0 ||
      (length >= 2 && static_cast<unsigned char>(in[e - 2]) >= 0xE0))
    return false;
  const __m256i low_leads =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(leads.low)));
  const __m256i high_leads =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(leads.high)));
  const size_t vectors = PlainLineSpan(length) / 32;
  __m256i bad = _mm256_setzero_si256();
  // The three-byte leads of each vector, looked up once the rest is known
  // to be right.
  uint32_t leads3[PlainLineSpan(kUnicodeLineRoom) / 32];
  uint32_t any_lead3 = 0;
  for (size_t k = 0; k < vectors; ++k) {
    // The vectors from the line's end back; the last of them reaches in
    // front of the line, whose bytes it does not judge.
    const char* p = in + e - 32 * (k + 1);
    const __m256i mine =
        k + 1 < vectors
            ? _mm256_set1_epi8(static_cast<char>(-1))
            : Load(reinterpret_cast<const char*>(kFromSkip) + 32 - (32 * vectors - length));
    const __m256i x = Load(p);
    const __m256i before = Load(p - 1);
    const __m256i before2 = Load(p - 2);
    const __m256i lead2 = Between(x, -62, -33);                                           // C2-DF
    const __m256i lead3 = Between(x, -32, -17);                                           // E0-EF
    const __m256i cont = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-64)), x);  // 80-BF
    const __m256i high = _mm256_cmpgt_epi8(_mm256_setzero_si256(), x);                    // 80-FF
    const __m256i after_lead2 = Between(before, -62, -33);
    const __m256i third = Between(before2, -32, -17);
    // A continuation byte exactly after each lead (two after one of
    // three bytes); no other byte of 128 or more.
    const __m256i expected = _mm256_or_si256(Between(before, -62, -17), third);
    __m256i wrong = _mm256_or_si256(
        _mm256_xor_si256(cont, expected),
        _mm256_andnot_si256(_mm256_or_si256(_mm256_or_si256(lead2, lead3), cont), high));
    // Every two-byte lead a plain one: its low bits look it up, its bit 4
    // (moved to the top) picks the table.
    const __m256i index = _mm256_and_si256(x, _mm256_set1_epi8(0x0F));
    const __m256i plain =
        Vec32::Blend(_mm256_shuffle_epi8(low_leads, index), _mm256_shuffle_epi8(high_leads, index),
                     _mm256_slli_epi16(x, 3));
    wrong = _mm256_or_si256(wrong, _mm256_andnot_si256(plain, lead2));
    bad = _mm256_or_si256(bad, _mm256_and_si256(wrong, mine));
    leads3[k] = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(lead3, mine)));
    any_lead3 |= leads3[k];
    // Each character's bytes turned around, then all reversed.
    __m256i y = Vec32::Blend(x, Load(p + 1), lead2);
    y = Vec32::Blend(y, before, after_lead2);
    y = Vec32::Blend(y, Load(p + 2), lead3);
    y = Vec32::Blend(y, before2, third);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32 * k), Reverse32(y));
  }
  if (!_mm256_testz_si256(bad, bad)) return false;
  // Every three-byte character in a plain block (its second byte lies in
  // the line: no lead ends it).
  for (size_t k = 0; any_lead3 != 0 && k < vectors; ++k) {
    const char* p = in + e - 32 * (k + 1);
    for (uint32_t bits = leads3[k]; bits != 0; bits &= bits - 1) {
      const char* c = p + __builtin_ctz(bits);
      if (!blocks.AllPlain((static_cast<unsigned>(c[0]) & 0x0F) << 6 |
                           (static_cast<unsigned>(c[1]) & 0x3F)))
        return false;
    }
  }
  return true;
}

}  // namespace avx2
ZEV_AVX2_END
#endif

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

#if defined(__SSE2__)
namespace sse2 {
using V = Vec16;
inline __m128i Reverse(__m128i v) { return Reverse16(v); }
#include "filters/reverse_ascii.inc"

// R fused for the lines at the start of [in, in + n) that end in CR LF
// (`kLf`: in a lone LF) and hold no 26 and no other CR or LF: found 64 bytes
// at a time, with the bytes of 128 and more of each block, and every line
// that ends in a block reversed as soon as its end is seen, an ASCII line
// by vectors of bytes, any other by its clusters; a line of more than 255
// bytes is cut at 255 characters first, as the line loop cuts it.
template <bool kLf>
FusedResult ReverseClusterLines(const char* in, size_t n, char* out) {
  constexpr int kParts = 64 / V::kWidth;
  const V::Reg cr = V::Splat('\r');
  const V::Reg lf = V::Splat('\n');
  const V::Reg eof = V::Splat(26);  // the end-of-file mark
  size_t line_start = 0;            // the end of the whole lines so far
  size_t line_out = 0;              // and of their output
  bool high_before = false;         // a byte of 128 or more in the line going on, before the block
  for (size_t at = 0; at + 64 <= n; at += 64) {
    V::Reg bad = V::Zero();
    uint64_t lfs = 0;
    uint64_t highs = 0;
    for (int k = 0; k < kParts; ++k) {
      const char* p = in + at + k * V::kWidth;
      const V::Reg v = V::Load(p);
      const V::Reg is_lf = V::Equal(v, lf);
      if constexpr (kLf) {
        // Every CR breaks a run of LF lines.
        bad = V::Or(bad, V::Or(V::Equal(v, cr), V::Equal(v, eof)));
      } else {
        // The first byte of all starts a line: no CR before it.
        const V::Reg before = at == 0 && k == 0 ? V::ByteBefore(v, lf) : V::Load(p - 1);
        bad = V::Or(bad, V::Or(V::Xor(is_lf, V::Equal(before, cr)), V::Equal(v, eof)));
      }
      lfs |= static_cast<uint64_t>(V::TopBits(is_lf)) << (k * V::kWidth);
      highs |= static_cast<uint64_t>(V::TopBits(v)) << (k * V::kWidth);
    }
    if (V::TopBits(bad) != 0) break;
    bool high = high_before;
    uint64_t passed = 0;  // the bits of the block up to the last LF taken
    for (uint64_t ends = lfs; ends != 0; ends &= ends - 1) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctzll(ends));
      const uint64_t below = (uint64_t{1} << bit) - 1;
      high = high || (highs & below & ~passed) != 0;
      const size_t lf_at = at + bit;
      const size_t end = kLf ? lf_at : lf_at - 1;
      // What the line keeps: a long one is cut at 255 characters.
      size_t stop = end;
      if (end - line_start > kMaxLineChars) {
        stop = line_start +
               (high ? utf8::PrefixBytes(std::string_view(in + line_start, end - line_start),
                                         kMaxLineChars)
                     : kMaxLineChars);
      }
      char* to = out + line_out;
      if (!high) {
        ReverseAsciiLine(in, line_start, stop, to, n - line_out);
      } else {
        ReverseClustersOfLine(in + line_start, stop - line_start, to);
      }
      line_out += stop - line_start;
      if constexpr (!kLf) out[line_out++] = '\r';
      out[line_out++] = '\n';
      line_start = lf_at + 1;
      passed = below | below << 1 | 1;
      high = false;
    }
    high_before = high || (highs & ~passed) != 0;
  }
  return {line_start, line_out};
}

}  // namespace sse2
#endif
#if defined(ZEV_HAVE_AVX2_BUILD)
ZEV_AVX2_BEGIN
namespace avx2 {
using V = Vec32;
inline __m256i Reverse(__m256i v) { return Reverse32(v); }
#include "filters/reverse_ascii.inc"

// ---- R fused with a stage (32-byte vectors)

// The most input bytes that one call of ReverseStagedLines takes lines
// from: its stage holds the characters of that many, turned around.
constexpr size_t kStageBytes = 64 * 1024;

// The 32 bytes of `x` each shifted up by two places, the last two of
// `before` in front.
inline __m256i TwoBytesBefore(__m256i x, __m256i before) {
  return _mm256_alignr_epi8(x, _mm256_permute2x128_si256(before, x, 0x21), 14);
}

// What a vector of 32 bytes of text holds: its characters, each with its
// bytes turned around, and the bits of the bytes that keep its line from
// the way of plain characters (a byte that breaks the sequences, a
// two-byte character of a lead with characters of a special cluster class)
// and of its three-byte leads, which are looked up one by one.
struct TurnedVector {
  __m256i turned;
  uint32_t special;
  uint32_t leads3;
  uint32_t conts;  // the continuation bytes
};

// The kinds of bytes by their high four bits, each kind a table whose
// entries are 0x80 for the bytes of that kind (the top bit is what the
// tests below use), and the plain two-byte leads by their low four bits.
struct ByteKinds {
  explicit ByteKinds(const PlainLeads& leads)
      : cont(Kind(0x8, 0xB)),
        lead2(Kind(0xC, 0xD)),
        lead3(Kind(0xE, 0xE)),
        lead(Kind(0xC, 0xE)),
        low_leads(_mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(leads.low)))),
        high_leads(_mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(leads.high)))) {}
  // 80-BF, C0-DF, E0-EF, C0-EF.
  __m256i cont, lead2, lead3, lead;
  __m256i low_leads, high_leads;

 private:
  static __m256i Kind(int first, int last) {
    alignas(16) int8_t table[16] = {};
    for (int i = first; i <= last; ++i) table[i] = -128;
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table)));
  }
};

inline __m256i HighNibbles(__m256i v) {
  return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}

// `x` and the bytes around each of its bytes: `before` (byte i - 1),
// `before2` (i - 2), `after` (i + 1), `after2` (i + 2).
inline TurnedVector TurnCharacters(__m256i x, __m256i before, __m256i before2, __m256i after,
                                   __m256i after2, const ByteKinds& kinds) {
  const __m256i high_x = HighNibbles(x);
  const __m256i high_before = HighNibbles(before);
  const __m256i cont = _mm256_shuffle_epi8(kinds.cont, high_x);
  const __m256i lead2 = _mm256_shuffle_epi8(kinds.lead2, high_x);
  const __m256i lead3 = _mm256_shuffle_epi8(kinds.lead3, high_x);
  const __m256i after_lead2 = _mm256_shuffle_epi8(kinds.lead2, high_before);
  // The third byte of a three-byte character: a continuation byte in
  // front (a line end there breaks the sequence, which must not make the
  // first byte of the next line look like its end).
  const __m256i third = _mm256_and_si256(_mm256_shuffle_epi8(kinds.lead3, HighNibbles(before2)),
                                         _mm256_shuffle_epi8(kinds.cont, high_before));
  // A continuation byte exactly after each lead (two after one of three
  // bytes); no other byte of 128 or more (whose top bit is set).
  const __m256i expected = _mm256_or_si256(_mm256_shuffle_epi8(kinds.lead, high_before), third);
  __m256i wrong =
      _mm256_or_si256(_mm256_xor_si256(cont, expected),
                      _mm256_andnot_si256(_mm256_or_si256(_mm256_or_si256(lead2, lead3), cont), x));
  // Every two-byte lead a plain one (C0 and C1 are not): its low bits look
  // it up, its bit 4 (moved to the top) picks the table.
  const __m256i index = _mm256_and_si256(x, _mm256_set1_epi8(0x0F));
  const __m256i plain =
      Vec32::Blend(_mm256_shuffle_epi8(kinds.low_leads, index),
                   _mm256_shuffle_epi8(kinds.high_leads, index), _mm256_slli_epi16(x, 3));
  wrong = _mm256_or_si256(wrong, _mm256_andnot_si256(plain, lead2));
  __m256i y = Vec32::Blend(x, after, lead2);
  y = Vec32::Blend(y, before, after_lead2);
  y = Vec32::Blend(y, after2, lead3);
  y = Vec32::Blend(y, before2, third);
  return {y, static_cast<uint32_t>(_mm256_movemask_epi8(wrong)),
          static_cast<uint32_t>(_mm256_movemask_epi8(lead3)),
          static_cast<uint32_t>(_mm256_movemask_epi8(cont))};
}

// The byte offset in the line [s, end) of its 256th character, or end - s
// for a line of fewer: its characters counted by their first bytes (the
// bits of `starts`, by block of 64 bytes), which is right for well-formed
// text.
inline size_t CutByStarts(const uint64_t* starts, size_t s, size_t end) {
  size_t left = kMaxLineChars;  // the characters the line keeps that are not yet counted
  size_t block = s / 64;
  uint64_t bits = starts[block] & (~uint64_t{0} << (s % 64));
  for (;;) {
    const size_t count = static_cast<size_t>(__builtin_popcountll(bits));
    if (count > left) {
      for (; left != 0; --left) bits &= bits - 1;
      const size_t at = block * 64 + static_cast<size_t>(__builtin_ctzll(bits));
      return (at < end ? at : end) - s;
    }
    left -= count;
    if (++block * 64 >= end) return end - s;
    bits = starts[block];
  }
}

// The first position from `from` to `last` whose bit is set in `bits` (by
// block of 64 bytes), or last + 1.
inline size_t NextBit(const uint64_t* bits, size_t from, size_t last) {
  size_t block = from / 64;
  uint64_t word = bits[block] & (~uint64_t{0} << (from % 64));
  while (word == 0) {
    if (++block * 64 > last) return last + 1;
    word = bits[block];
  }
  const size_t at = block * 64 + static_cast<size_t>(__builtin_ctzll(word));
  return at <= last ? at : last + 1;
}

// Makes right the output `to` of the line [s, stop) of `in`, the stage's
// bytes of it reversed, where its special bytes (the bits of `specials`, by
// block of 64 bytes; the byte at `stop` too, which judges a sequence cut
// short by the end) left the stage's bytes wrong: the stretch around each,
// from the ASCII character in front of it (which starts a cluster: before
// it stands ASCII, a plain character or the end of a stretch) to the first
// ASCII character after it that starts one, is reversed by the rules.
inline void FixSpecialStretches(const char* in, size_t s, size_t stop, const uint64_t* specials,
                                char* to) {
  const char* const line = in + s;
  const size_t n = stop - s;
  size_t done = 0;  // the line's clusters up to here are right
  while (done < n) {
    const size_t special = NextBit(specials, s + done, stop);
    if (special > stop) break;
    const size_t j = special - s;  // at most n
    size_t from = j;
    while (from > done && static_cast<unsigned char>(line[from - 1]) >= 0x80) --from;
    if (from > done) --from;
    utf8::GraphemeBreaker breaker;
    size_t start = from;
    size_t p = from;
    done = n;
    while (p < n) {
      const Char c = Decode(line + p, line + n);
      if (breaker.Starts(c) && p != from) {
        std::memcpy(to + n - p, line + start, p - start);
        start = p;
        if (c.valid && c.code < 0x80 && p > j) {
          done = p;
          break;
        }
      }
      p += c.length;
    }
    if (done == n) std::memcpy(to, line + start, n - start);
  }
}

// R fused for the lines at the start of [in, in + n) that end in CR LF
// (`kLf`: in a lone LF) and hold no 26 and no other CR or LF, those that end
// in the first kStageBytes bytes. Each block of 64 bytes is judged and its
// characters turned around into the stage in one pass; a line is then the
// stage's bytes reversed, which is right for ASCII and plain characters of
// two and three bytes, each a cluster of its own, and the stretches around
// any others are made right by the rules. A line of more than 255 bytes is
// cut at 255 characters first, as the line loop cuts it.
template <bool kLf>
FusedResult ReverseStagedLines(const char* in, size_t n, char* out) {
  // The blocks' characters turned around, and the bits of each block's
  // first bytes of characters and of its special bytes.
  static struct {
    alignas(32) char bytes[kStageBytes];
    uint64_t starts[kStageBytes / 64];
    uint64_t specials[kStageBytes / 64];
  } stage;
  const size_t limit = n < kStageBytes ? n : kStageBytes;
  PlainBlocks& blocks = PlainBlocks::Get();
  const ByteKinds kinds(PlainLeads::Get());
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i eof = _mm256_set1_epi8(26);  // the end-of-file mark
  size_t line_start = 0;                     // the end of the whole lines so far
  size_t line_out = 0;                       // and of their output
  bool special_before = false;  // a special byte in the line going on, before the block
  for (size_t at = 0; at + 64 <= limit; at += 64) {
    const char* p = in + at;
    const __m256i x0 = Load(p);
    const __m256i x1 = Load(p + 32);
    // The first byte of all starts a line: an LF in front of it.
    const __m256i b0 = at == 0 ? V::ByteBefore(x0, lf) : Load(p - 1);
    const __m256i b1 = Load(p + 31);
    const __m256i is_lf0 = _mm256_cmpeq_epi8(x0, lf);
    const __m256i is_lf1 = _mm256_cmpeq_epi8(x1, lf);
    __m256i bad;
    if constexpr (kLf) {
      // Every CR breaks a run of LF lines.
      bad =
          _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(x0, cr), _mm256_cmpeq_epi8(x1, cr)),
                          _mm256_or_si256(_mm256_cmpeq_epi8(x0, eof), _mm256_cmpeq_epi8(x1, eof)));
    } else {
      bad =
          _mm256_or_si256(_mm256_or_si256(_mm256_xor_si256(is_lf0, _mm256_cmpeq_epi8(b0, cr)),
                                          _mm256_xor_si256(is_lf1, _mm256_cmpeq_epi8(b1, cr))),
                          _mm256_or_si256(_mm256_cmpeq_epi8(x0, eof), _mm256_cmpeq_epi8(x1, eof)));
    }
    if (!_mm256_testz_si256(bad, bad)) break;
    const uint64_t lfs = static_cast<uint32_t>(_mm256_movemask_epi8(is_lf0)) |
                         static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(is_lf1)))
                             << 32;
    uint64_t specials = 0;
    uint64_t starts = ~uint64_t{0};
    // A block of ASCII after a complete character is itself in the stage.
    const bool ascii =
        _mm256_testz_si256(_mm256_or_si256(x0, x1), _mm256_set1_epi8(static_cast<char>(0x80))) &&
        (at == 0 ||
         (static_cast<unsigned char>(p[-1]) < 0xC0 && static_cast<unsigned char>(p[-2]) < 0xE0));
    if (ascii) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(stage.bytes + at), x0);
      _mm256_store_si256(reinterpret_cast<__m256i*>(stage.bytes + at + 32), x1);
    } else {
      // The two bytes after the block, zeros past the end of the bytes.
      alignas(32) char tail[64];
      const char* q = p + 32;
      if (at + 66 > n) {
        std::memset(tail, 0, sizeof tail);
        std::memcpy(tail, q, n - at - 32);
        q = tail;
      }
      const __m256i c0 = at == 0 ? TwoBytesBefore(x0, lf) : Load(p - 2);
      const TurnedVector t0 = TurnCharacters(x0, b0, c0, Load(p + 1), Load(p + 2), kinds);
      const TurnedVector t1 = TurnCharacters(x1, b1, Load(p + 30), Load(q + 1), Load(q + 2), kinds);
      _mm256_store_si256(reinterpret_cast<__m256i*>(stage.bytes + at), t0.turned);
      _mm256_store_si256(reinterpret_cast<__m256i*>(stage.bytes + at + 32), t1.turned);
      specials = t0.special | static_cast<uint64_t>(t1.special) << 32;
      starts = ~(t0.conts | static_cast<uint64_t>(t1.conts) << 32);
      // Each three-byte lead that is not of a plain block, whose second
      // byte lies in the bytes (a lead at their very end is of no line
      // taken here).
      for (uint64_t l3 = t0.leads3 | static_cast<uint64_t>(t1.leads3) << 32; l3 != 0;
           l3 &= l3 - 1) {
        const unsigned bit = static_cast<unsigned>(__builtin_ctzll(l3));
        if (at + bit + 1 < n && blocks.AllPlain((static_cast<unsigned>(p[bit]) & 0x0F) << 6 |
                                                (static_cast<unsigned>(p[bit + 1]) & 0x3F)))
          continue;
        specials |= uint64_t{1} << bit;
      }
    }
    stage.starts[at / 64] = starts;
    stage.specials[at / 64] = specials;
    bool special = special_before;
    uint64_t passed = 0;  // the bits of the block up to the last LF taken
    for (uint64_t ends = lfs; ends != 0; ends &= ends - 1) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctzll(ends));
      const uint64_t through = (uint64_t{2} << bit) - 1;  // bits 0 to `bit`
      // The line's bytes and its line end: a sequence cut short by the end
      // marks the byte after it.
      special = special || (specials & through & ~passed) != 0;
      const size_t lf_at = at + bit;
      const size_t end = kLf ? lf_at : lf_at - 1;
      // What the line keeps: a long one is cut at 255 characters (counted
      // by their first bytes where the line is well-formed).
      size_t stop = end;
      if (end - line_start > kMaxLineChars) {
        stop = line_start +
               (special ? utf8::PrefixBytes(std::string_view(in + line_start, end - line_start),
                                            kMaxLineChars)
                        : CutByStarts(stage.starts, line_start, end));
      }
      char* to = out + line_out;
      ReverseAsciiLine(stage.bytes, line_start, stop, to, n - line_out);
      if (special) FixSpecialStretches(in, line_start, stop, stage.specials, to);
      line_out += stop - line_start;
      if constexpr (!kLf) out[line_out++] = '\r';
      out[line_out++] = '\n';
      line_start = lf_at + 1;
      passed = through;
      special = false;
    }
    special_before = special || (specials & ~passed) != 0;
  }
  return {line_start, line_out};
}
}  // namespace avx2
ZEV_AVX2_END
#endif

// R fused without vectors: the lines found one at a time.
FusedResult ReverseClusterLinesPlain(std::string_view bytes, char* out, bool lone_lf) {
  const char* const in = bytes.data();
  const size_t n = bytes.size();
  size_t taken = 0;
  size_t written = 0;
  for (;;) {
    size_t stop = taken;
    while (stop != n && in[stop] != '\r' && in[stop] != '\n' && in[stop] != '\x1A') ++stop;
    if (stop == n || in[stop] == '\x1A') break;
    if (lone_lf ? in[stop] != '\n' : in[stop] != '\r' || stop + 1 == n || in[stop + 1] != '\n')
      break;
    written += ReverseClusters(std::string_view(in + taken, stop - taken), out + written);
    if (!lone_lf) out[written++] = '\r';
    out[written++] = '\n';
    taken = stop + (lone_lf ? 1 : 2);
  }
  return {taken, written};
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

FusedResult UpperTextFused(std::string_view bytes, char* out, bool lf_ends) {
  return MapCaseFused<utf8::SimpleUpper, 'a', -32>(bytes, out, lf_ends);
}

FusedResult LowerTextFused(std::string_view bytes, char* out, bool lf_ends) {
  return MapCaseFused<utf8::SimpleLower, 'A', 32>(bytes, out, lf_ends);
}

size_t CapitaliseText(std::string_view text, char* out) {
  const char* p = text.data();
  const char* const e = p + text.size();
  char* o = out;
  bool pending = true;
  [[maybe_unused]] const CapitaliseForms forms{TwoByteCaseTable().data(), LowerOtherInPlace,
                                               TitleOtherInPlace};
  for (bool resized = true; resized;) {
    resized = false;
    size_t done = 0;
    switch (VectorLevel()) {
#if defined(ZEV_HAVE_AVX2_BUILD)
      case Vectors::kAvx2:
        done = avx2::CapitaliseVectors(forms, p, e, o, pending, resized);
        break;
#endif
#if defined(__SSE2__)
      case Vectors::kSse2:
        done = sse2::CapitaliseVectors(forms, p, e, o, pending, resized);
        break;
#endif
      default:
        break;
    }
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

size_t ReverseClusters(std::string_view line, char* out) {
  line = CutLine(line);
  const char* const in = line.data();
  const size_t n = line.size();
#if defined(ZEV_HAVE_AVX2_BUILD)
  if (VectorLevel() == Vectors::kAvx2 && n != 0 && line.find('\r') == std::string_view::npos) {
    // The line between LFs, with room for what the vector form reads and
    // writes around it.
    constexpr size_t kFront = 34;
    char padded[kFront + kUnicodeLineRoom + 2];
    char reversed[avx2::PlainLineSpan(kUnicodeLineRoom)];
    std::memset(padded, '\n', kFront);
    std::memcpy(padded + kFront, in, n);
    std::memset(padded + kFront + n, '\n', 2);
    if (avx2::ReversePlainLine(padded, kFront, kFront + n, PlainLeads::Get(), PlainBlocks::Get(),
                               reversed)) {
      std::memcpy(out, reversed, n);
      return n;
    }
  }
#endif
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

FusedResult ReverseClustersFused(std::string_view bytes, char* out, bool lone_lf) {
#if defined(ZEV_HAVE_AVX2_BUILD)
  if (VectorLevel() == Vectors::kAvx2) {
    return lone_lf ? avx2::ReverseStagedLines<true>(bytes.data(), bytes.size(), out)
                   : avx2::ReverseStagedLines<false>(bytes.data(), bytes.size(), out);
  }
#endif
#if defined(__SSE2__)
  if (VectorLevel() != Vectors::kPlain) {
    return lone_lf ? sse2::ReverseClusterLines<true>(bytes.data(), bytes.size(), out)
                   : sse2::ReverseClusterLines<false>(bytes.data(), bytes.size(), out);
  }
#endif
  return ReverseClusterLinesPlain(bytes, out, lone_lf);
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
