#include "toolkit/words.h"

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

}  // namespace zev
