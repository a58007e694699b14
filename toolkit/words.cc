/*
 * Splits text into words by a delimiter set and totals the words and line ends of whole blocks.
 * The per-line functions share one scan: skip delimiters, count a word at its first character,
 * then skip to its end. The block count tests each byte against the one before it instead, so the
 * work can pass from wide vectors to narrow ones to single bytes.
 */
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

namespace {

#if defined(__SSE2__)
namespace sse2 {
using V = Vec16;
#include "toolkit/count_lines_and_words.inc"
}  // namespace sse2
#endif
#if defined(ZEV_HAVE_AVX2_BUILD)
ZEV_AVX2_BEGIN
namespace avx2 {
using V = Vec32;
#include "toolkit/count_lines_and_words.inc"
}  // namespace avx2
ZEV_AVX2_END
#endif

}  // namespace
const DelimiterSet kSoundexDelimiters{' ', '!', ',', '.', ';', '?'};

unsigned CountWords(std::string_view text, const DelimiterSet& delimiters) {
  unsigned count = 0;
  size_t i = 0, n = text.size();
  while (i < n) {
    while (i < n && delimiters.Contains(text[i])) ++i;
    // Delimiters at the end of the text leave i at n, so they add no word.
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
    // Holds only just after a word was counted, so i is on its first character. For n = 2 in "ab
    // cd", i is 3 and the result is 4.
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
  const char* p = lines.data();
  const size_t n = lines.size();
  size_t i = 0;
  // Whether the byte before p[i] is a delimiter; a block starts a line.
  unsigned before = 1;
#if defined(ZEV_HAVE_AVX2_BUILD)
  if (VectorLevel() == Vectors::kAvx2) i = avx2::CountLinesAndWords(p, n, before, count);
#endif
#if defined(__SSE2__)
  // Takes up where the wider pass stopped; `before` must carry over, or a word spanning the join
  // would count twice.
  if (VectorLevel() != Vectors::kPlain) i += sse2::CountLinesAndWords(p + i, n - i, before, count);
#endif
  for (; i < n; ++i) {
    const unsigned delim = kTotalsDelimiters.Contains(p[i]) ? 1 : 0;
    // A word counts where a non-delimiter follows a delimiter: "a b" adds 1, 0, 1.
    count.words += (delim ^ 1) & before;
    count.lines += p[i] == '\n';
    before = delim;
  }
  return count;
}

}  // namespace zev
