// Splitting a line into words by a set of delimiter characters. A word is a
// maximal run of characters none of which is a delimiter; words are numbered
// from 1, positions are 1-based and 0 means none.
#ifndef ZEV_TOOLKIT_WORDS_H_
#define ZEV_TOOLKIT_WORDS_H_

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "toolkit/short_string.h"

namespace zev {

// A set of character codes 0-255 as 256 bits; membership is one bit test.
class DelimiterSet {
 public:
  constexpr DelimiterSet() = default;
  constexpr DelimiterSet(std::initializer_list<unsigned char> codes) {
    for (unsigned char c : codes) Add(c);
  }
  constexpr void Add(unsigned char c) { bits_[c >> 6] |= uint64_t{1} << (c & 63); }
  constexpr bool Contains(unsigned char c) const { return (bits_[c >> 6] >> (c & 63)) & 1; }
  constexpr bool Contains(char c) const { return Contains(static_cast<unsigned char>(c)); }

 private:
  uint64_t bits_[4] = {};
};

// Option T: the control codes 0-31, space, ! " ( ) . : ; ? [ ] { } (45 codes).
extern const DelimiterSet kTotalsDelimiters;
// Option S: space ! , . ; ? (6 codes).
extern const DelimiterSet kSoundexDelimiters;

// The number of words of `text` (at most 128 for 255 characters).
unsigned CountWords(std::string_view text, const DelimiterSet& delimiters);

// Option T's count of a block of lines, line ends included: the lines (the
// LFs) and the words by kTotalsDelimiters, of which CR and LF are two, so
// the words of each line are counted as CountWords counts them. A block
// starts a line.
struct LineWordCount {
  uint64_t lines = 0;
  uint64_t words = 0;
};
LineWordCount CountLinesAndWordsInBlock(std::string_view lines);

// The 1-based position of the first character of word `n`; 0 when there are
// fewer than n words or n is 0.
unsigned WordStartPosition(unsigned n, std::string_view text, const DelimiterSet& delimiters);

// Word `n`; empty when there is no word n.
ShortString TakeWord(unsigned n, std::string_view text, const DelimiterSet& delimiters);

}  // namespace zev

#endif  // ZEV_TOOLKIT_WORDS_H_
