#include "filters/simple_transforms.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/vector_level.h"
#include "toolkit/case_map.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zev {

namespace {

std::string_view Cut(std::string_view line) { return line.substr(0, ShortString::kMaxLength); }

template <size_t (*Transform)(std::string_view, char*)>
ShortString AsShortString(std::string_view line) {
  ShortString result;
  result.Resize(Transform(line, result.data()));
  return result;
}

// The capitalisation rule as a two-state machine over the bytes. State 1: a
// word start is pending (line start, or a space since the last capitalised
// letter); state 0: inside a word. For each byte, bits 0-7 hold what is
// written in state 0, bits 8-15 what is written in state 1, and bit 16 +
// state the next state, so a step is one look-up and a few shifts.
constexpr std::array<uint32_t, 256> MakeCapitaliseSteps() {
  std::array<uint32_t, 256> steps{};
  for (uint32_t c = 0; c < 256; ++c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const uint32_t lower = letter ? (c | 0x20) : c;
    const uint32_t in_word_out = lower;
    const uint32_t pending_out = letter ? lower - 32 : lower;
    const uint32_t in_word_next = c == ' ' ? 1 : 0;
    const uint32_t pending_next = letter ? 0 : 1;
    steps[c] = in_word_out | pending_out << 8 | in_word_next << 16 | pending_next << 17;
  }
  return steps;
}

constexpr std::array<uint32_t, 256> kCapitaliseSteps = MakeCapitaliseSteps();

#if defined(__SSE2__)
// The sixteen bytes of `v` in reverse order: the four groups of four, then
// the two pairs in each group, then the two bytes in each pair.
inline __m128i Reverse16(__m128i v) {
  v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
  v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
#endif

}  // namespace

size_t CapitaliseWords(std::string_view line, char* out) {
  line = Cut(line);
  uint32_t pending = 1;
  for (size_t i = 0; i < line.size(); ++i) {
    const uint32_t step = kCapitaliseSteps[static_cast<unsigned char>(line[i])];
    out[i] = static_cast<char>(step >> (pending << 3));
    pending = (step >> (16 + pending)) & 1;
  }
  return line.size();
}

ShortString CapitaliseWords(std::string_view line) { return AsShortString<CapitaliseWords>(line); }

size_t ReverseText(std::string_view line, char* out) {
  line = Cut(line);
  const size_t n = line.size();
  const char* in = line.data();
  size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16 && VectorLevel() != Vectors::kPlain) {
    // Sixteen characters at a time: the last sixteen not yet taken, in
    // reverse order; the first sixteen of the line, reversed, end the
    // result, over what is already there where the two meet.
    for (; i + 16 <= n; i += 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       Reverse16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 16 - i))));
    }
    if (i != n) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16),
                       Reverse16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))));
    }
    return n;
  }
#endif
  // Eight characters at a time: the last eight not yet taken, byte-swapped.
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, in + n - 8 - i, 8);
    v = __builtin_bswap64(v);
    std::memcpy(out + i, &v, 8);
  }
  for (; i < n; ++i) out[i] = in[n - 1 - i];
  return n;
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
  line = Cut(line);
  size_t n = 0;
  bool after_space = false;
  for (char c : line) {
    const bool space = c == ' ';
    out[n] = c;
    // A space right after a space is not kept: the slot is reused.
    n += !(space && after_space);
    after_space = space;
  }
  return n;
}

ShortString CollapseSpaces(std::string_view line) { return AsShortString<CollapseSpaces>(line); }

}  // namespace zev
