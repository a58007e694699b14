#include "operations/unique_words.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/console.h"
#include "platform/io_error.h"
#include "session/screen.h"
#include "toolkit/case_map.h"
#include "toolkit/number_text.h"
#include "toolkit/short_string.h"
#include "toolkit/utf8.h"

namespace zev {

namespace {

void ShowProgress(std::string_view text) {
  console::WriteText(text);
  console::Flush();
}

// For each byte: its lower-case letter for A-Z and a-z, the apostrophe for
// itself, 0 for every byte that ends a word.
constexpr std::array<char, 256> MakeWordChars() {
  std::array<char, 256> chars{};
  for (int c = 'a'; c <= 'z'; ++c) {
    chars[static_cast<size_t>(c)] = static_cast<char>(c);
    chars[static_cast<size_t>(c - 32)] = static_cast<char>(c);
  }
  chars['\''] = '\'';
  return chars;
}

constexpr std::array<char, 256> kWordChars = MakeWordChars();

inline uint64_t Load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The first eight characters of a word (all of a shorter one, zeros
// after), as one number.
inline uint64_t WordHead(std::string_view word) {
  uint64_t head = 0;
  std::memcpy(&head, word.data(), word.size() < 8 ? word.size() : 8);
  return head;
}

// A hash of the head, the last eight characters and the length.
inline size_t HashWord(std::string_view word, uint64_t head) {
  const uint64_t tail = word.size() > 8 ? Load8(word.data() + word.size() - 8) : 0;
  const uint64_t h = (head + word.size()) * 0x9E3779B97F4A7C15u ^ tail * 0xC2B2AE3D27D4EB4Fu;
  return static_cast<size_t>(h >> 40);
}

inline bool SameWord(const WordNode& node, std::string_view word, uint64_t head) {
  return node.head == head && node.length == word.size() &&
         (word.size() <= 8 || std::memcmp(node.text + 8, word.data() + 8, word.size() - 8) == 0);
}

// The node of `word` in the open-addressed `slots` (a power of two of
// them), or null; `slot` comes out as the free slot that ended the probe.
inline WordNode* FindWord(WordNode* const* slots, size_t count, std::string_view word,
                          uint64_t head, size_t& slot) {
  slot = HashWord(word, head) & (count - 1);
  for (WordNode* seen; (seen = slots[slot]) != nullptr; slot = (slot + 1) & (count - 1)) {
    if (SameWord(*seen, word, head)) return seen;
  }
  return nullptr;
}

}  // namespace

WordSet::~WordSet() {
  for (WordNode* node = last_made_; node != nullptr;) {
    WordNode* before = node->made_before;
    delete node;
    node = before;
  }
}

WordNode* WordSet::MakeNode(std::string_view word) {
  // No memory for it ends the run with the error stop 203 (the program's
  // new-handler).
  WordNode* node = new WordNode;
  size_t n = word.size() < SortTable::kEntryBytes ? word.size() : SortTable::kEntryBytes;
  if (n != 0) std::memcpy(node->text, word.data(), n);
  node->length = static_cast<uint16_t>(n);
  node->made_before = last_made_;
  last_made_ = node;
  return node;
}

bool InsertWord(WordSet& words, SortTable& table, std::string_view word) {
  if (word.size() > SortTable::kEntryLength) word = word.substr(0, SortTable::kEntryLength);
  return words.Insert(table, word, WordHead(word));
}

bool WordSet::Insert(SortTable& table, std::string_view word, uint64_t head) {
  size_t slot;
  if (WordNode* seen = FindWord(slots_, kSlots, word, head, slot)) {
    ++seen->occurrences;
    return true;
  }
  // A new word, in the free slot that ended the probe.
  if (distinct_ == SortTable::kEntries) return false;
  WordNode* made = MakeNode(word);
  made->occurrences = 1;
  made->head = head;
  slots_[slot] = made;
  table.Set(++distinct_, made->View());
  return true;
}

namespace {

#if defined(__SSE2__)
// The word being read: its characters folded to lower case, the first 85
// kept. Appending stores 16 bytes at a time, so the text has room for one
// store past the 85.
struct WordBuffer {
  alignas(16) char text[SortTable::kEntryLength + 27] = {};
  size_t length = 0;

  // Appends the word characters [p, p + n), of which the 16-byte blocks
  // that cover them can be read. A word character folds to lower case by
  // its bit 5: the letters move, the apostrophe has it set.
  void Append(const char* p, size_t n) {
    const size_t room = SortTable::kEntryLength - length;
    if (n > room) n = room;
    const __m128i lower_bit = _mm_set1_epi8(0x20);
    for (size_t i = 0; i < n; i += 16) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(text + length + i),
                       _mm_or_si128(block, lower_bit));
    }
    length += n;
  }
  // The same for the first characters of a word; most words are done with
  // one store.
  void Start(const char* p, size_t n) {
    if (n <= 16) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(text), _mm_or_si128(block, _mm_set1_epi8(0x20)));
      length = n;
    } else {
      length = 0;
      Append(p, n);
    }
  }
};

// Bit i of `letters` for the letters A-Z and a-z among the 64 bytes at
// `p`, of `word_chars` for them and the apostrophe.
inline void WordMasks(const char* p, uint64_t& letters, uint64_t& word_chars) {
  const __m128i lower_bit = _mm_set1_epi8(0x20);
  const __m128i before_a = _mm_set1_epi8('a' - 1);
  const __m128i after_z = _mm_set1_epi8('z' + 1);
  const __m128i apostrophe = _mm_set1_epi8('\'');
  letters = 0;
  word_chars = 0;
  for (int k = 0; k < 4; ++k) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    // Only A-Z and a-z fold into a-z; bytes of 128 and more are negative
    // to the signed compares.
    __m128i folded = _mm_or_si128(block, lower_bit);
    __m128i letter =
        _mm_and_si128(_mm_cmpgt_epi8(folded, before_a), _mm_cmplt_epi8(folded, after_z));
    __m128i word = _mm_or_si128(letter, _mm_cmpeq_epi8(block, apostrophe));
    letters |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(letter))) << (16 * k);
    word_chars |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(word))) << (16 * k);
  }
}

// A word read whole: one trailing apostrophe dropped, counted from two
// characters on.
template <typename Insert>
inline bool FinishWord(const WordBuffer& word, Insert& insert) {
  size_t n = word.length;
  if (word.text[n - 1] == '\'') --n;
  if (n < 2) return true;
  // The first eight characters, zeros after a shorter word.
  const uint64_t head = Load8(word.text) & (n < 8 ? (uint64_t{1} << (8 * n)) - 1 : ~uint64_t{0});
  return insert(std::string_view(word.text, n), head);
}

// The words of the 64 bytes at `p` (and the 16 after them can be read),
// given their masks; `in_word` says that a word runs on from the block
// before, and comes out saying whether one runs on into the next.
template <typename Insert>
bool ScanWordBlock(const char* p, uint64_t letters, uint64_t word_chars, WordBuffer& word,
                   bool& in_word, Insert& insert) {
  unsigned at = 0;
  if (in_word) {
    const uint64_t ends = ~word_chars;
    if (ends == 0) {
      word.Append(p, 64);
      return true;
    }
    at = static_cast<unsigned>(__builtin_ctzll(ends));
    word.Append(p, at);
    in_word = false;
    if (!FinishWord(word, insert)) return false;
  }
  for (;;) {
    // A word starts at a letter (an apostrophe cannot start one) and runs
    // through the word characters after it.
    const uint64_t starts = letters & (~uint64_t{0} << at);
    if (starts == 0) return true;
    const unsigned start = static_cast<unsigned>(__builtin_ctzll(starts));
    const uint64_t ends = ~word_chars & (~uint64_t{0} << start);
    if (ends == 0) {
      word.Start(p + start, 64 - start);
      in_word = true;
      return true;
    }
    at = static_cast<unsigned>(__builtin_ctzll(ends));
    word.Start(p + start, at - start);
    if (!FinishWord(word, insert)) return false;
  }
}
#endif

}  // namespace

bool ScanLineWords(std::string_view line, WordSet& words, SortTable& table) {
#if defined(__SSE2__)
  // The text goes by in 64-byte blocks, each as two masks: where the
  // letters are and where the word characters are. The words are the runs
  // of word characters from their first letter on.
  // A word seen before costs one probe, made here; only a new one goes on
  // to Insert.
  auto insert = [&](std::string_view word, uint64_t head) {
    size_t slot;
    if (WordNode* seen = FindWord(words.slots_, WordSet::kSlots, word, head, slot)) {
      ++seen->occurrences;
      return true;
    }
    return words.Insert(table, word, head);
  };
  WordBuffer word;
  bool in_word = false;
  const char* const text = line.data();
  const size_t n = line.size();
  size_t at = 0;
  uint64_t letters;
  uint64_t word_chars;
  for (; n - at >= 64 + 16; at += 64) {
    WordMasks(text + at, letters, word_chars);
    if (!ScanWordBlock(text + at, letters, word_chars, word, in_word, insert)) return false;
  }
  // The rest, less than 80 bytes, from a copy with zeros after it (a zero
  // ends a word, as the end of the text does).
  alignas(16) char rest[2 * 64 + 16] = {};
  if (n != at) std::memcpy(rest, text + at, n - at);
  for (size_t k = 0; k < n - at; k += 64) {
    WordMasks(rest + k, letters, word_chars);
    if (!ScanWordBlock(rest + k, letters, word_chars, word, in_word, insert)) return false;
  }
  return !in_word || FinishWord(word, insert);
#else
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line.data());
  const unsigned char* const e = p + line.size();
  char word[SortTable::kEntryLength];
  while (p != e) {
    // A word starts at a letter; an apostrophe cannot start one.
    char c = kWordChars[*p];
    if (c == 0 || c == '\'') {
      ++p;
      continue;
    }
    // The first eight characters also gather in `head`, for the hash.
    size_t length = 0;
    uint64_t head = 0;
    do {
      if (length < 8) head |= uint64_t{static_cast<unsigned char>(c)} << (8 * length);
      if (length < SortTable::kEntryLength) word[length++] = c;
      if (++p == e) break;
      c = kWordChars[*p];
    } while (c != 0);
    if (word[length - 1] == '\'') {
      --length;
      if (length < 8) head &= ~(uint64_t{0xFF} << (8 * length));
    }
    if (length >= 2 && !words.Insert(table, std::string_view(word, length), head)) return false;
  }
  return true;
#endif
}

bool ScanUnicodeLineWords(std::string_view line, WordSet& words, SortTable& table) {
  const char* p = line.data();
  const char* const e = p + line.size();
  char word[SortTable::kEntryBytes];
  // What the character at p is to a word.
  enum Kind { kNone, kLetter, kApostrophe, kMark };
  auto classify = [&](utf8::Char& c) {
    c = utf8::Decode(p, e);
    if (c.code < 0x80) {
      const char w = kWordChars[c.code];
      return w == 0 ? kNone : w == '\'' ? kApostrophe : kLetter;
    }
    if (!c.valid) return kNone;
    if (utf8::IsLetter(c.code)) return kLetter;
    return utf8::IsMark(c.code) ? kMark : kNone;
  };
  while (p != e) {
    utf8::Char c;
    Kind kind = classify(c);
    if (kind != kLetter) {
      p += c.length;
      continue;
    }
    size_t chars = 0;
    size_t bytes = 0;
    for (;;) {
      if (chars < SortTable::kEntryLength) {
        bytes += utf8::Encode(utf8::SimpleLower(c.code), word + bytes);
        ++chars;
      }
      p += c.length;
      if (p == e) break;
      const Kind before = kind;
      kind = classify(c);
      // A mark belongs to the word after a letter or another mark.
      if (kind == kNone || (kind == kMark && before == kApostrophe)) break;
    }
    if (word[bytes - 1] == '\'') {
      --bytes;
      --chars;
    }
    if (chars >= 2) {
      const std::string_view found(word, bytes);
      if (!words.Insert(table, found, WordHead(found))) return false;
    }
  }
  return true;
}

Outcome ListUniqueWords(Run& run, const OperationArgs&) {
  SortTable& table = ProgramSortTable();
  if (run.Interactive()) ClearStatusRow();
  ShowProgress(" Reading...");
  WordSet words;
  TextReader& input = run.input;
  input.Rewind();
  // A text whose lines end with LF has no regular (CR LF) lines to look for.
  const bool blocks = input.first_line_end() == LineEnd::kCrLf;
  while (!input.AtEnd()) {
    // Regular lines are scanned as one text: their line ends end words as
    // any other separator does, and none of them is cut.
    std::string_view text =
        blocks ? input.ReadRegularLines(TextReader::kBufferSize) : std::string_view();
    if (text.empty()) text = input.ReadLine(ShortString::kMaxLength);
    const bool scanned =
        input.Utf8() ? ScanUnicodeLineWords(text, words, table) : ScanLineWords(text, words, table);
    if (!scanned) {
      return Refused(" Error. More than 625 unique words found. Unable to continue.",
                     "Error. More than 625 unique words found. Exiting.\n");
    }
  }
  int count = words.distinct();
  console::WriteText(NumberToText(count));
  ShowProgress(" Unique Words found. Sorting...");
  // The set keeps no order of its own: the table holds the words in the
  // order they were first seen, and this sort alone puts them in byte order.
  QuickSortLines(table, 1, count);
  ShowProgress("Writing...");
  for (int k = 1; k <= count; ++k) run.output.WriteLine(table.View(k));
  Outcome outcome = FinishedAtCursor("done!");
  outcome.status = " Unique word list in: " + UpperAsciiName(run.output_name);
  return outcome;
}

}  // namespace zev
