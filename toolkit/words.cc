#include "toolkit/words.h"

#include "platform/vector_level.h"
#include "platform/vector_ops.h"

namespace zev {

namespace {

constexpr DelimiterSet MakeTotalsDelimiters() {
  DelimiterSet set{' ', '!', '"', '(', ')', '.', ':', ';', '?', '[', ']', '{', '}'};
  for (int c = 0; c < 32; ++c) set.Add(static_cast<unsigned char>(c));
  return set;
}

}  // namespace

const DelimiterSet kTotalsDelimiters = MakeTotalsDelimiters();
const DelimiterSet kSoundexDelimiters{' ', '!', ',', '.', ';', '?'};

unsigned CountWords(std::string_view text, const DelimiterSet& delimiters) {
  unsigned count = 0;
  size_t i = 0, n = text.size();
  while (i < n) {
    while (i < n && delimiters.Contains(text[i])) ++i;
    if (i < n) ++count;
    while (i < n && !delimiters.Contains(text[i])) ++i;
  }
  return count;
}

unsigned WordStartPosition(unsigned n, std::string_view text, const DelimiterSet& delimiters) {
  unsigned count = 0;
  size_t i = 0, length = text.size();
  while (i < length && count != n) {
    while (i < length && delimiters.Contains(text[i])) ++i;
    if (i < length) ++count;
    if (count == n) return static_cast<unsigned>(i + 1);
    while (i < length && !delimiters.Contains(text[i])) ++i;
  }
  return 0;
}

ShortString TakeWord(unsigned n, std::string_view text, const DelimiterSet& delimiters) {
  ShortString word;
  unsigned p = WordStartPosition(n, text, delimiters);
  if (p == 0) return word;
  size_t i = p - 1;
  size_t end = i;
  while (end < text.size() && !delimiters.Contains(text[end])) ++end;
  word.Assign(text.substr(i, end - i));
  return word;
}

LineWordCount CountLinesAndWordsInBlock(std::string_view lines) {
  LineWordCount count;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(lines.data());
  const size_t n = lines.size();
  size_t i = 0;
  // Whether the byte before p[i] is a delimiter; a block starts a line.
  unsigned before = 1;
#if defined(__SSE2__)
  if (VectorLevel() != Vectors::kPlain) {
  // The delimiters as a range and pairs: 0-34 (the control codes, space, !
  // and "), ( and ), : and ; (which differ only in bit 0), . and ?, [ and {,
  // ] and } (which differ only in bit 5).
  const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i upto34 = _mm_set1_epi8(static_cast<char>(35 ^ 0x80));
  const __m128i low_bit_off = _mm_set1_epi8(static_cast<char>(0xFE));
  const __m128i bit5_off = _mm_set1_epi8(static_cast<char>(0xDF));
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  // Whether each byte before the block's bytes is a delimiter; the counts
  // gather per byte lane, 255 blocks at most before they are summed.
  __m128i before_block = _mm_insert_epi16(zero, before != 0 ? 0xFF00 : 0, 7);
  while (i + 16 <= n) {
    __m128i word_lanes = zero;
    __m128i line_lanes = zero;
    for (int round = 0; round < 255 && i + 16 <= n; ++round, i += 16) {
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      __m128i pair = _mm_and_si128(b, low_bit_off);
      __m128i folded = _mm_and_si128(b, bit5_off);
      __m128i d = _mm_cmplt_epi8(_mm_xor_si128(b, flip), upto34);
      d = _mm_or_si128(d, _mm_cmpeq_epi8(pair, _mm_set1_epi8('(')));
      d = _mm_or_si128(d, _mm_cmpeq_epi8(pair, _mm_set1_epi8(':')));
      d = _mm_or_si128(d, _mm_cmpeq_epi8(b, _mm_set1_epi8('.')));
      d = _mm_or_si128(d, _mm_cmpeq_epi8(b, _mm_set1_epi8('?')));
      d = _mm_or_si128(d, _mm_cmpeq_epi8(folded, _mm_set1_epi8('[')));
      d = _mm_or_si128(d, _mm_cmpeq_epi8(folded, _mm_set1_epi8(']')));
      // The delimiter flags moved up one byte, the last of the block before
      // coming in at byte 0: a word starts where a delimiter precedes.
      __m128i prev = _mm_or_si128(_mm_slli_si128(d, 1), _mm_srli_si128(before_block, 15));
      word_lanes = _mm_sub_epi8(word_lanes, _mm_andnot_si128(d, prev));
      line_lanes = _mm_sub_epi8(line_lanes, _mm_cmpeq_epi8(b, lf));
      before_block = d;
    }
    __m128i words = _mm_sad_epu8(word_lanes, zero);
    __m128i lines_sum = _mm_sad_epu8(line_lanes, zero);
    count.words += static_cast<uint64_t>(_mm_cvtsi128_si32(words)) +
                   static_cast<uint64_t>(_mm_extract_epi16(words, 4));
    count.lines += static_cast<uint64_t>(_mm_cvtsi128_si32(lines_sum)) +
                   static_cast<uint64_t>(_mm_extract_epi16(lines_sum, 4));
  }
  before = static_cast<unsigned>(_mm_movemask_epi8(before_block)) >> 15;
  }
#endif
  for (; i < n; ++i) {
    const unsigned delim = kTotalsDelimiters.Contains(p[i]) ? 1 : 0;
    count.words += (delim ^ 1) & before;
    count.lines += p[i] == '\n';
    before = delim;
  }
  return count;
}

}  // namespace zev
