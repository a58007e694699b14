#include "filters/simple_transforms.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "filters/block_edits.h"
#include "filters/regular_lines.h"
#include "filters/unicode_transforms.h"
#include "simd/dispatch.h"
#include "toolkit/byte_order.h"

namespace zev {

namespace {

std::string_view Cut(std::string_view line) { return line.substr(0, ShortString::kMaxLength); }

template <size_t (*Transform)(std::string_view, char*)>
ShortString AsShortString(std::string_view line) {
  ShortString result;
  result.Resize(Transform(line, result.data()));
  return result;
}

// ---- U and L

#define ZEV_KERNELS "filters/map_ascii.inc"
#define ZEV_KERNELS_2 "text/line_blocks.inc"
#define ZEV_KERNELS_3 "filters/regular_run.inc"
#include "simd/per_level.inc"

size_t MapNoAscii(const ByteMap&, int, int, const char*, size_t, char*) { return 0; }

// The plain level takes lines that end in a lone LF the line way, and the
// others through the run transform.
template <bool kLfEnds>
RunResult MapAsciiRunPlain(const ByteMap& map, int first, int shift, const char* in, size_t n,
                           char* out);

// Without vectors, lines that end in a lone LF go the line way.
template <bool kLfEnds>
RunResult ZapBlankRunPlain(const char* in, size_t n, char* out, bool) {
  if (kLfEnds) return {};
  return TakeRegularRun(std::string_view(in, n), out, ZapBlankInRun);
}

constexpr auto kMapAscii = ZEV_PER_LEVEL(MapNoAscii, MapAscii);
constexpr auto kZapBlankRun = ZEV_PER_LEVEL(ZapBlankRunPlain<false>, ZapBlankRun<false>);
constexpr auto kZapBlankLfRun = ZEV_PER_LEVEL(ZapBlankRunPlain<true>, ZapBlankRun<true>);
constexpr auto kMapAsciiRun = ZEV_PER_LEVEL(MapAsciiRunPlain<false>, MapAsciiRun<false>);
constexpr auto kMapAsciiLfRun = ZEV_PER_LEVEL(MapAsciiRunPlain<true>, MapAsciiRun<true>);

// Codes 0-127 as the ASCII rule that moves `first`..`first + 25` by `shift`
// sends them.
constexpr std::array<unsigned char, 128> AsciiRule(int first, int shift) {
  std::array<unsigned char, 128> rule{};
  for (int c = 0; c < 128; ++c)
    rule[static_cast<size_t>(c)] =
        static_cast<unsigned char>(c >= first && c <= first + 25 ? c + shift : c);
  return rule;
}

constexpr std::array<unsigned char, 128> kUpperRule = AsciiRule('a', -32);
constexpr std::array<unsigned char, 128> kLowerRule = AsciiRule('A', 32);

// True when `map` sends every code 0-127 where the ASCII rule that moves
// `first`..`first + 25` by `shift` sends it (asked for every line, so one
// compare with the rule's table).
bool LowerHalfIsAsciiRule(const ByteMap& map, int first, int shift) {
  const std::array<unsigned char, 128> rule = first == 'a' && shift == -32 ? kUpperRule
                                              : first == 'A' && shift == 32
                                                  ? kLowerRule
                                                  : AsciiRule(first, shift);
  return std::memcmp(map.data(), rule.data(), rule.size()) == 0;
}

void MapCase(const ByteMap& map, int first, int shift, std::string_view lines, char* out) {
  const char* in = lines.data();
  const size_t n = lines.size();
  const size_t i =
      LowerHalfIsAsciiRule(map, first, shift) ? kMapAscii(map, first, shift, in, n, out) : 0;
  MapBytes(map, in + i, n - i, out + i);
}

template <bool kLfEnds>
RunResult MapAsciiRunPlain(const ByteMap& map, int first, int shift, const char* in, size_t n,
                           char* out) {
  if (kLfEnds) return {};
  return TakeRegularRun(std::string_view(in, n), out, [&](std::string_view lines, char* to) {
    MapCase(map, first, shift, lines, to);
    return lines.size();
  });
}

RunResult MapCaseRun(const ByteMap& map, int first, int shift, std::string_view bytes, char* out,
                     bool lf_ends) {
  const char* in = bytes.data();
  const size_t n = bytes.size();
  if (!LowerHalfIsAsciiRule(map, first, shift)) {
    return lf_ends ? MapAsciiRunPlain<true>(map, first, shift, in, n, out)
                   : MapAsciiRunPlain<false>(map, first, shift, in, n, out);
  }
  return lf_ends ? kMapAsciiLfRun(map, first, shift, in, n, out)
                 : kMapAsciiRun(map, first, shift, in, n, out);
}

// ---- F

// 64 bytes of F's run transform, from `in` to `out`; `pending` goes in as the
// state before them and comes out as the state after. As bit masks, with X
// the non-letters and S the spaces and line feeds (S within X),
// X + S + pending carries from each word start through the non-letters
// after it and sets the bit of the first letter that follows, the letter to
// capitalise; a letter stops the carry. The carry out of bit 63 is the
// pending state for the next 64 bytes.
template <typename W>
inline void Capitalise64(const char* in, char* out, unsigned& pending) {
  const auto lower_bit = W::Splat(0x20);
  const auto before_a = W::Splat('a' - 1);
  const auto after_z = W::Splat('z' + 1);
  const auto space = W::Splat(' ');
  const auto lf = W::Splat('\n');
  typename W::Reg block[4];
  typename W::Reg letter[4];
  uint64_t letters = 0;
  uint64_t starts = 0;
  for (int k = 0; k < 4; ++k) {
    block[k] = W::Load(in + 16 * k);
    // Bytes of 128 and more are negative to the signed compares.
    const auto folded = W::Or(block[k], lower_bit);
    letter[k] = W::And(W::Greater(folded, before_a), W::Less(folded, after_z));
    const auto start = W::Or(W::Equal(block[k], space), W::Equal(block[k], lf));
    letters |= static_cast<uint64_t>(W::TopBits(letter[k])) << (16 * k);
    starts |= static_cast<uint64_t>(W::TopBits(start)) << (16 * k);
  }
  uint64_t sum;
  const bool carry1 = __builtin_add_overflow(~letters, starts, &sum);
  const bool carry2 = __builtin_add_overflow(sum, static_cast<uint64_t>(pending), &sum);
  pending = static_cast<unsigned>(carry1 | carry2);
  const uint64_t capitals = sum & letters;
  for (int k = 0; k < 4; ++k) {
    // Letters lowered, then the capitals raised again.
    const auto lowered = W::Or(block[k], W::And(letter[k], lower_bit));
    W::Store(out + 16 * k, W::Xor(lowered, W::And(W::FromBits(capitals, k), lower_bit)));
  }
}

// ---- Z and J

// Position in [p, e) of the first `a` directly followed by `b`, the pair
// lying wholly in [p, e); e when there is none.
inline const char* FindPairPlain(const char* p, const char* e, char a, char b) {
  for (; e - p >= 2; ++p) {
    if (p[0] == a && p[1] == b) return p;
  }
  return e;
}
inline const char* FindPair(const char* p, const char* e, char a, char b) {
  return Vectors16Or(
      [&](auto v) {
        using W = decltype(v);
        const auto va = W::Splat(a);
        const auto vb = W::Splat(b);
        while (e - p >= 17) {
          const uint32_t mask =
              W::TopBits(W::And(W::Equal(W::Load(p), va), W::Equal(W::Load(p + 1), vb)));
          if (mask != 0) return p + __builtin_ctz(mask);
          p += 16;
        }
        return FindPairPlain(p, e, a, b);
      },
      [&] { return FindPairPlain(p, e, a, b); });
}

}  // namespace

void MapUpperInRun(const ByteMap& map, std::string_view lines, char* out) {
  MapCase(map, 'a', -32, lines, out);
}

void MapLowerInRun(const ByteMap& map, std::string_view lines, char* out) {
  MapCase(map, 'A', 32, lines, out);
}

RunResult MapUpperRun(const ByteMap& map, std::string_view bytes, char* out, bool lf_ends) {
  return MapCaseRun(map, 'a', -32, bytes, out, lf_ends);
}

RunResult MapLowerRun(const ByteMap& map, std::string_view bytes, char* out, bool lf_ends) {
  return MapCaseRun(map, 'A', 32, bytes, out, lf_ends);
}

size_t CapitaliseWords(std::string_view line, char* out) {
  // A line holds no line feed, so the block rule is the line rule.
  line = Cut(line);
  CapitaliseWordsInRun(line, out);
  return line.size();
}

ShortString CapitaliseWords(std::string_view line) { return AsShortString<CapitaliseWords>(line); }

void CapitaliseWordsInRun(std::string_view lines, char* out) {
  const char* in = lines.data();
  const size_t n = lines.size();
  size_t i = 0;
  // Whether a word start is pending; a block starts a line.
  unsigned pending = 1;
  const bool vectors = WithVectors16([&](auto v) {
    using W = decltype(v);
    for (; i + 64 <= n; i += 64) Capitalise64<W>(in + i, out + i, pending);
    if (i != n) {
      // The tail padded with zeros, which are neither letters nor word starts.
      char tail_in[64] = {};
      char tail_out[64];
      std::memcpy(tail_in, in + i, n - i);
      Capitalise64<W>(tail_in, tail_out, pending);
      std::memcpy(out + i, tail_out, n - i);
    }
  });
  if (vectors) return;
  for (; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (IsAsciiUpper(c) || IsAsciiLower(c)) {
      out[i] = static_cast<char>(pending != 0 ? (c & ~0x20u) : (c | 0x20u));
      pending = 0;
    } else {
      out[i] = static_cast<char>(c);
      if (c == ' ' || c == '\n') pending = 1;
    }
  }
}

void ReverseBytes(const char* in, size_t n, char* out) {
  size_t i = 0;
  if (n >= 16 && WithVectors16([&](auto v) {
        using W = decltype(v);
        for (; i + 16 <= n; i += 16) W::Store(out + i, W::Reverse(W::Load(in + n - i - 16)));
        // The rest: the last sixteen bytes out are the first sixteen in,
        // some of them written twice.
        if (i != n) W::Store(out + n - 16, W::Reverse(W::Load(in)));
      })) {
    return;
  }
  // Read with the first byte the highest, written with it the lowest.
  for (; i + 8 <= n; i += 8) StoreLittle64(out + i, LoadBig64(in + n - i - 8));
  if (i != n && n >= 8) {
    StoreLittle64(out + n - 8, LoadBig64(in));
    return;
  }
  for (; i < n; ++i) out[i] = in[n - 1 - i];
}

size_t ReverseText(std::string_view line, char* out) {
  line = Cut(line);
  ReverseBytes(line.data(), line.size(), out);
  return line.size();
}

ShortString ReverseText(std::string_view line) { return AsShortString<ReverseText>(line); }

size_t TrimmedLength(std::string_view line) {
  line = Cut(line);
  size_t n = line.size();
  while (n != 0 && static_cast<unsigned char>(line[n - 1]) <= ' ') --n;
  return n;
}

ShortString TrimTrailing(std::string_view line) {
  return ShortString(line.substr(0, TrimmedLength(line)));
}

size_t TrimTrailingInRun(std::string_view lines, char* out) {
  const char* begin = lines.data();
  const char* e = begin + lines.size();
  const char* copied = begin;  // input up to here is written
  size_t n = 0;
  for (const char* p = FindBlankPair(begin, e, true); p != e; p = FindBlankPair(p + 2, e, true)) {
    // Back over the line's trailing blanks; an LF before them ends the line
    // before, and the block starts a line.
    const char* keep_end = p;
    while (keep_end != begin && IsBlankInLine(static_cast<unsigned char>(keep_end[-1]))) --keep_end;
    std::memcpy(out + n, copied, static_cast<size_t>(keep_end - copied));
    n += static_cast<size_t>(keep_end - copied);
    copied = p + 1;  // the CR
  }
  std::memcpy(out + n, copied, static_cast<size_t>(e - copied));
  return n + static_cast<size_t>(e - copied);
}

size_t ZapBlankInRun(std::string_view lines, char* out) {
  const char* p = lines.data();
  const char* e = p + lines.size();
  size_t n = 0;
  // At a line start a CR can only be an empty line's CR LF.
  while (p != e && *p == '\r') p += 2;
  while (p != e) {
    // An LF followed by a CR: the next line is empty.
    const char* lf = FindPair(p, e, '\n', '\r');
    const char* keep_end = lf == e ? e : lf + 1;
    std::memcpy(out + n, p, static_cast<size_t>(keep_end - p));
    n += static_cast<size_t>(keep_end - p);
    p = keep_end;
    while (p != e && *p == '\r') p += 2;
  }
  return n;
}

RunResult ZapBlankRun(std::string_view bytes, char* out, bool cut_long_lines, bool lf_ends) {
  const char* in = bytes.data();
  const size_t n = bytes.size();
  return lf_ends ? kZapBlankLfRun(in, n, out, cut_long_lines)
                 : kZapBlankRun(in, n, out, cut_long_lines);
}

ShortString ReplaceAll(std::string_view text, std::string_view pattern,
                       std::string_view replacement) {
  ShortString result(text);
  if (pattern.empty()) return result;
  if (replacement.size() >= pattern.size()) {
    // Searching again from the start would find the replacement (or what it
    // forms) for ever; one pass over the original text instead.
    result.Clear();
    size_t from = 0;
    for (size_t p = text.find(pattern); p != std::string_view::npos; p = text.find(pattern, from)) {
      result.Append(text.substr(from, p - from));
      result.Append(replacement);
      from = p + pattern.size();
    }
    result.Append(text.substr(from));
    return result;
  }
  // Every replacement shortens the text, so this ends.
  for (size_t p = result.View().find(pattern); p != std::string_view::npos;
       p = result.View().find(pattern)) {
    char* chars = result.data();
    const size_t tail = p + pattern.size();
    const size_t tail_length = result.size() - tail;
    if (!replacement.empty()) std::memcpy(chars + p, replacement.data(), replacement.size());
    std::memmove(chars + p + replacement.size(), chars + tail, tail_length);
    result.Resize(p + replacement.size() + tail_length);
  }
  return result;
}

size_t CollapseSpaces(std::string_view line, char* out) {
  // Line ends are not spaces, so the block rule is the line rule.
  return CollapseSpacesInRun(Cut(line), out);
}

ShortString CollapseSpaces(std::string_view line) { return AsShortString<CollapseSpaces>(line); }

size_t CollapseSpacesInRun(std::string_view lines, char* out) {
  const char* p = lines.data();
  const char* e = p + lines.size();
  size_t n = 0;
  while (p != e) {
    const char* pair = FindPair(p, e, ' ', ' ');
    const char* keep_end = pair == e ? e : pair + 1;  // the run's first space stays
    std::memcpy(out + n, p, static_cast<size_t>(keep_end - p));
    n += static_cast<size_t>(keep_end - p);
    p = keep_end;
    while (p != e && *p == ' ') ++p;
  }
  return n;
}

namespace {

// The rules' forms where they are more than a call of a transform above.

template <bool kUpper>
size_t MapCaseLine(std::string_view line, char* out, LineLoopState&) {
  // The lines that reach here one by one are mostly the long ones.
  line = Cut(line);
  MapCase(kUpper ? UpperNationalMap() : LowerNationalMap(), kUpper ? 'a' : 'A', kUpper ? -32 : 32,
          line, out);
  return line.size();
}

template <bool kUpper, bool kLfEnds>
RunResult MapCaseKernel(std::string_view bytes, char* out, LineLoopState&) {
  return MapCaseRun(kUpper ? UpperNationalMap() : LowerNationalMap(), kUpper ? 'a' : 'A',
                    kUpper ? -32 : 32, bytes, out, kLfEnds);
}

template <bool kCutLongLines, bool kLfEnds>
RunResult ZapBlankKernel(std::string_view bytes, char* out, LineLoopState&) {
  return ZapBlankRun(bytes, out, kCutLongLines, kLfEnds);
}

size_t TrimLine(std::string_view line, char* out, LineLoopState&) {
  const size_t n = TrimmedLength(line);
  std::memcpy(out, line.data(), n);
  return n;
}

// H and J on UTF-8 text change only blanks and spaces; the reader has cut
// the line at 255 characters already, so nothing is cut here.
size_t TrimUtf8Line(std::string_view line, char* out, LineLoopState&) {
  size_t n = line.size();
  while (n != 0 && static_cast<unsigned char>(line[n - 1]) <= ' ') --n;
  std::memcpy(out, line.data(), n);
  return n;
}

// Z: empty lines are dropped; every other line, one of spaces or tabs
// included, is written unchanged.
size_t ZapBlankLine(std::string_view line, char* out, LineLoopState&) {
  if (line.empty()) return kNoLine;
  std::memcpy(out, line.data(), line.size());
  return line.size();
}

}  // namespace

const LineRule kLowerRule = {
    {.line = MapCaseLine<false>,
     .crlf = MapCaseKernel<false, false>,
     .lf = MapCaseKernel<false, true>},
    {.line = LineFormOf<LowerText>,
     .crlf = KernelOf<LowerTextRun, false>,
     .lf = KernelOf<LowerTextRun, true>,
     .growth = kCaseMapGrowth},
};

const LineRule kUpperRule = {
    {.line = MapCaseLine<true>,
     .crlf = MapCaseKernel<true, false>,
     .lf = MapCaseKernel<true, true>},
    {.line = LineFormOf<UpperText>,
     .crlf = KernelOf<UpperTextRun, false>,
     .lf = KernelOf<UpperTextRun, true>,
     .growth = kCaseMapGrowth},
};

const LineRule kCapitaliseRule = {
    {.line = LineFormOf<CapitaliseWords>, .crlf = CrLfKernelOf<CapitaliseWordsRun>},
    {.line = LineFormOf<CapitaliseText>,
     .crlf = KernelOf<CapitaliseTextRun, false>,
     .lf = KernelOf<CapitaliseTextRun, true>,
     .growth = kCaseMapGrowth},
};

const LineRule kReverseRule = {
    {.line = LineFormOf<ReverseText>, .crlf = CrLfKernelOf<ReverseTextRun>},
    {.line = LineFormOf<ReverseClusters>,
     .crlf = KernelOf<ReverseClustersRun, false>,
     .lf = KernelOf<ReverseClustersRun, true>},
};

const LineRule kTrimRule = {
    {.line = TrimLine, .crlf = CrLfKernelOf<TrimTrailingRun>},
    {.line = TrimUtf8Line, .crlf = kRegularRunKernel<TrimTrailingInRun>},
};

const LineRule kCollapseRule = {
    {.line = LineFormOf<CollapseSpaces>, .crlf = CrLfKernelOf<CollapseSpacesRun>},
    {.line = LineFormOf<CollapseSpacesInRun>, .crlf = kRegularRunKernel<CollapseSpacesInRun>},
};

const LineRule kZapBlankRule = {
    {.line = ZapBlankLine, .crlf = ZapBlankKernel<true, false>, .lf = ZapBlankKernel<true, true>},
    // UTF-8 text: its long lines are cut in characters, so regular lines only.
    {.line = ZapBlankLine, .crlf = ZapBlankKernel<false, false>, .lf = ZapBlankKernel<false, true>},
};

}  // namespace zev
