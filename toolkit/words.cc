/*
 * Finds words with a forward scan that skips delimiters, counts a word where a run begins, then
 * skips the run. CountWords and WordStartPosition share this scan, and TakeWord cuts its word at
 * the position found. The block counter looks instead for the step from delimiter to word
 * character, first in a per-level kernel, then byte by byte.
 */
#include "toolkit/words.h"

#include "simd/dispatch.h"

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

#define ZEV_KERNELS "toolkit/count_lines_and_words.inc"
#include "simd/per_level.inc"

// The plain level leaves every byte to the loop after the vectors.
size_t CountNoLinesAndWords(const char*, size_t, unsigned&, LineWordCount&) { return 0; }

constexpr auto kCountLinesAndWords = ZEV_PER_LEVEL(CountNoLinesAndWords, CountLinesAndWords);

}  // namespace
const DelimiterSet kSoundexDelimiters{' ', '!', ',', '.', ';', '?'};

unsigned CountWords(std::string_view text, const DelimiterSet& delimiters) {
  unsigned count = 0;
  size_t i = 0, n = text.size();
  while (i < n) {
    while (i < n && delimiters.Contains(text[i])) ++i;
    // Trailing delimiters bring i to n with no word begun, so "ab " counts 1.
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
    // Tested before the run is skipped, while i is still on the word's first character: word 2 of
    // "ab  cd" gives i = 4 and returns 5.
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
  // Whether the byte before p[i] is a delimiter; a block starts a line.
  unsigned before = 1;
  // The loop below resumes at the returned index, so `before` must carry over, or a word spanning
  // the boundary could count twice.
  size_t i = kCountLinesAndWords(p, n, before, count);
  for (; i < n; ++i) {
    const unsigned delim = kTotalsDelimiters.Contains(p[i]) ? 1 : 0;
    // Adds 1 only for a non-delimiter after a delimiter: "ab c" adds 1, 0, 0, 1.
    count.words += (delim ^ 1) & before;
    count.lines += p[i] == '\n';
    before = delim;
  }
  return count;
}

}  // namespace zev
