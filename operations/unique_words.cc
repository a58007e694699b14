#include "operations/unique_words.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

#include "platform/console.h"
#include "platform/io_error.h"
#include "session/screen.h"
#include "simd/dispatch.h"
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

// Where a word goes in the set: the top bits of a product of the two
// halves of its key.
inline size_t SlotOf(uint64_t low, uint64_t high) {
  const uint64_t h = low * 0x9E3779B97F4A7C15u ^ high * 0xC2B2AE3D27D4EB4Fu;
  return static_cast<size_t>(h >> (64 - WordSet::kSlotBits));
}

}  // namespace

WordSet::WordSet() : slots_(new uint16_t[kSlots]()) {}

namespace {

// The first `n` bytes at `p`, the first the lowest: a key's halves are
// the same numbers, and hash the same, on every processor.
inline uint64_t LoadBytes(const char* p, size_t n) { return LoadLittleBytes(p, n); }

// The key of `word` (its first 16 bytes, zeros after a shorter word) as
// two halves, from loads that cover the word and no more, so that it is
// made in registers.
inline void KeyOf(std::string_view word, uint64_t& low, uint64_t& high) {
  const char* p = word.data();
  const size_t n = word.size();
  if (n >= 16) {
    low = LoadBytes(p, 8);
    high = LoadBytes(p + 8, 8);
  } else if (n > 8) {
    low = LoadBytes(p, 8);
    high = LoadBytes(p + n - 8, 8) >> (8 * (16 - n));
  } else if (n >= 4) {
    high = 0;
    low = LoadBytes(p, 4) | LoadBytes(p + n - 4, 4) << (8 * (n - 4));
  } else {
    high = 0;
    low = n == 0 ? 0
                 : LoadBytes(p, 1) | LoadBytes(p + n / 2, 1) << (8 * (n / 2)) |
                       LoadBytes(p + n - 1, 1) << (8 * (n - 1));
  }
}

}  // namespace

bool WordSet::Insert(SortTable& table, std::string_view word) {
  uint64_t low;
  uint64_t high;
  KeyOf(word, low, high);
  return Insert(table, word, low, high);
}

bool WordSet::InsertFromRoom(SortTable& table, std::string_view word) {
  // The 16 bytes are loaded whole and the bytes past the word masked off.
  const size_t n = word.size() < kKeyBytes ? word.size() : kKeyBytes;
  const uint64_t low = LoadBytes(word.data(), 8);
  const uint64_t high = LoadBytes(word.data() + 8, 8);
  const uint64_t low_mask = n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
  const uint64_t high_mask = n >= 16  ? ~uint64_t{0}
                             : n <= 8 ? 0
                                      : (uint64_t{1} << (8 * (n - 8))) - 1;
  return Insert(table, word, low & low_mask, high & high_mask);
}

bool WordSet::Insert(SortTable& table, std::string_view word, uint64_t low, uint64_t high) {
  size_t slot = SlotOf(low, high);
  for (;; slot = (slot + 1) & (kSlots - 1)) {
    const unsigned entry = slots_[slot];
    if (entry == 0) break;
    // A key of fewer than 16 bytes is the whole word.
    if (LoadBytes(keys_[entry].bytes, 8) == low && LoadBytes(keys_[entry].bytes + 8, 8) == high &&
        (word.size() < kKeyBytes || table.View(static_cast<int>(entry)) == word)) {
      return true;
    }
  }
  char key[kKeyBytes];
  StoreLittle64(key, low);
  StoreLittle64(key + 8, high);
  return Add(table, slot, key, word);
}

bool WordSet::Add(SortTable& table, size_t slot, const char* key, std::string_view word) {
  if (distinct_ == SortTable::kEntries) return false;
  const int entry = ++distinct_;
  std::memcpy(keys_[entry].bytes, key, kKeyBytes);
  slots_[slot] = static_cast<uint16_t>(entry);
  table.Set(entry, word);
  return true;
}

bool InsertWord(WordSet& words, SortTable& table, std::string_view word) {
  if (word.size() > SortTable::kEntryLength) word = word.substr(0, SortTable::kEntryLength);
  return words.Insert(table, word);
}

// The set as the scanners use it.
struct WordProbe {
  static bool Insert(WordSet& words, SortTable& table, std::string_view word) {
    return words.Insert(table, word);
  }

  // What a search reads.
  struct Keys {
    const uint16_t* slots;
    const WordSet::Key* keys;
  };
  static Keys KeysOf(const WordSet& words) { return Keys{words.slots_.get(), words.keys_}; }

  // `key`: the word's key bytes, `n` of them the word.
  [[gnu::noinline]] static bool Add(WordSet& words, SortTable& table, size_t slot, const char* key,
                                    size_t n) {
    alignas(16) char text[WordSet::kKeyBytes];
    std::memcpy(text, key, WordSet::kKeyBytes);
    return words.Add(table, slot, text, std::string_view(text, n));
  }
};

namespace {

// The first n bytes of a vector are kept by the 16 bytes at kKeep + 16 - n.
alignas(16) constexpr signed char kKeep[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                               -1, -1, -1, -1, -1, 0,  0,  0,  0,  0,  0,
                                               0,  0,  0,  0,  0,  0,  0,  0,  0,  0};

constexpr size_t kFull = SIZE_MAX;

// The `n` word characters at `start` (a letter first) as a word: the first
// 85 kept, folded to lower case, and, when more than 84 are kept, a trailing
// apostrophe of those dropped (a shorter word comes without its own).
[[gnu::noinline]] bool FoldedWord(const char* start, size_t n, WordSet& words, SortTable& table) {
  char word[SortTable::kEntryLength] = {};
  size_t length = n < SortTable::kEntryLength ? n : SortTable::kEntryLength;
  for (size_t i = 0; i < length; ++i) word[i] = static_cast<char>(start[i] | 0x20);
  if (length == SortTable::kEntryLength && word[length - 1] == '\'') --length;
  return length < 2 || WordProbe::Insert(words, table, std::string_view(word, length));
}

// What one 64-byte block leaves to the next.
struct WordCarry {
  uint64_t word_char_before = 0;    // the byte before the block is a word character
  uint64_t apostrophes_before = 0;  // and ends a run of apostrophes only
};

// The words of one 64-byte block: bit masks of where they start and end.
struct BlockWords {
  uint64_t starts;
  uint64_t ends;
  size_t next;  // where the next block starts
};

// The words of the 64 bytes at `p`, given the masks of where its letters
// and its word characters (letters and apostrophes) are. The next block
// starts 64 on, or at the start of a word that runs on past this block, so
// that every word is found whole within one block; 0 is a word that runs on
// from the first byte (LongWord takes it).
inline BlockWords FindBlockWords(uint64_t letters, uint64_t word_chars, WordCarry& carry) {
  // A run of word characters starts where the byte before is none.
  const uint64_t runs = word_chars & ~((word_chars << 1) | carry.word_char_before);
  const uint64_t apostrophes = word_chars & ~letters;
  // A word starts at the first letter of a run: the run's first byte, or,
  // after apostrophes that lead the run, the byte that the carry of adding
  // the run's first bit to the apostrophes lands on. A carry out of the
  // block is a run of apostrophes going on into the next.
  uint64_t landed;
  const bool apostrophes_on =
      __builtin_add_overflow(apostrophes, (runs & ~letters) | carry.apostrophes_before, &landed);
  uint64_t starts = (runs | landed) & letters;
  // A word ends at the first byte after its start that is not a word
  // character, where the carry of adding its start lands; a carry out of
  // the block is a word running on. A word that ends with an apostrophe
  // ends one byte before.
  uint64_t sum;
  const bool word_on = __builtin_add_overflow(word_chars, starts, &sum);
  uint64_t ends = sum & ~word_chars;
  const uint64_t after_apostrophe = ends & (apostrophes << 1);
  ends ^= after_apostrophe ^ (after_apostrophe >> 1);
  // The word running on, the last to start, is read from the next block.
  const unsigned last = 63 - static_cast<unsigned>(__builtin_clzll(starts | 1));
  starts &= word_on ? ~(uint64_t{1} << last) : ~uint64_t{0};
  carry.word_char_before = word_on ? 0 : word_chars >> 63;
  carry.apostrophes_before = word_on ? 0 : apostrophes_on;
  return BlockWords{starts, ends, word_on ? last : size_t{64}};
}

// A word that FindKnownWords leaves to the caller: a new one, or one of
// 16 bytes or more.
struct OtherWord {
  unsigned start;
  size_t length;
  alignas(16) char key[16];  // for a new word, with the free slot found for it
  size_t slot;
};

// Takes the words of `words` (from the block at `p`, the 16 bytes after it
// readable) one by one while they are known words of at most 15 bytes:
// each costs the hash, one load and one compare. Stops with false at the
// first other word, which it takes out of `words` and describes in `other`.
template <typename W>
inline bool FindKnownWords(const char* p, BlockWords& words, WordProbe::Keys keys,
                           OtherWord& other) {
  const auto lower_bit = W::Splat(0x20);
  while (words.starts != 0) {
    const unsigned start = static_cast<unsigned>(__builtin_ctzll(words.starts));
    const size_t length = static_cast<unsigned>(__builtin_ctzll(words.ends)) - start;
    words.starts &= words.starts - 1;
    words.ends &= words.ends - 1;
    if (length - 2 >= 14) {
      if (length < 2) continue;
      other.start = start;
      other.length = length;
      other.slot = WordSet::kSlots;
      return false;
    }
    // A word character folds to lower case by its bit 5: the letters move,
    // the apostrophe has it set.
    const auto key = W::And(W::Or(W::Load(p + start), lower_bit),
                            W::Load(reinterpret_cast<const char*>(kKeep) + 16 - length));
    const uint64_t low = W::Low64(key);
    const uint64_t high = W::High64(key);
    for (size_t slot = SlotOf(low, high);; slot = (slot + 1) & (WordSet::kSlots - 1)) {
      // A free slot gives entry 0, whose key is no word's.
      const unsigned entry = keys.slots[slot];
      if (W::TopBits(W::Equal(W::LoadAligned(keys.keys[entry].bytes), key)) == 0xFFFF) break;
      if (entry == 0) {
        other.start = start;
        other.length = length;
        W::StoreAligned(other.key, key);
        other.slot = slot;
        return false;
      }
    }
  }
  return true;
}

// Finds or adds each word of the block at `p`; false when a new word found
// the table full.
template <typename W>
inline bool TakeBlockWords(const char* p, BlockWords& found, WordSet& words, SortTable& table) {
  const WordProbe::Keys keys = WordProbe::KeysOf(words);
  OtherWord other;
  while (!FindKnownWords<W>(p, found, keys, other)) {
    const bool added = other.slot != WordSet::kSlots
                           ? WordProbe::Add(words, table, other.slot, other.key, other.length)
                           : FoldedWord(p + other.start, other.length, words, table);
    if (!added) return false;
  }
  return true;
}

// The word at `p` that runs on past its block, through `end` at the most:
// returns its length in bytes, or kFull.
inline size_t LongWord(const char* p, const char* end, WordSet& words, SortTable& table) {
  const char* e = p + 64;
  while (e != end && kWordChars[static_cast<unsigned char>(*e)] != 0) ++e;
  const size_t n = static_cast<size_t>(e - p);
  const size_t length = n - (n < SortTable::kEntryLength && e[-1] == '\'');
  return FoldedWord(p, length, words, table) ? n : kFull;
}

#define ZEV_KERNELS "operations/word_scan.inc"
#include "simd/per_level.inc"

// The plain level, a byte at a time.
bool ScanWordsPlain(const char* text, size_t n, WordSet& words, SortTable& table) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const e = p + n;
  char word[SortTable::kEntryLength];
  while (p != e) {
    // A word starts at a letter; an apostrophe cannot start one.
    char c = kWordChars[*p];
    if (c == 0 || c == '\'') {
      ++p;
      continue;
    }
    size_t length = 0;
    do {
      if (length < SortTable::kEntryLength) word[length++] = c;
      if (++p == e) break;
      c = kWordChars[*p];
    } while (c != 0);
    if (word[length - 1] == '\'') --length;
    if (length >= 2 && !WordProbe::Insert(words, table, std::string_view(word, length))) {
      return false;
    }
  }
  return true;
}

constexpr auto kScanWords = ZEV_PER_LEVEL(ScanWordsPlain, ScanWords);

}  // namespace

bool ScanLineWords(std::string_view line, WordSet& words, SortTable& table) {
  return kScanWords(line.data(), line.size(), words, table);
}

namespace {

// What a character is to a word, and the character it appends: its
// lower-case form.
enum class WordRole : uint8_t { kNone, kLetter, kApostrophe, kMark };
struct WordChar {
  WordRole role;
  // Its lower-case form, and kRecompose on top when that may not leave a
  // word in its composed form.
  char32_t lower;
};
constexpr char32_t kRecompose = char32_t{1} << 31;

// The typographic apostrophe, which most typeset text writes for 39.
constexpr char32_t kRightSingleQuote = 0x2019;

inline WordChar UnicodeWordChar(char32_t code) {
  WordChar c{WordRole::kNone, code};
  if (utf8::IsLetter(code)) {
    c = {WordRole::kLetter, utf8::SimpleLower(code)};
  } else if (utf8::IsMark(code)) {
    c = {WordRole::kMark, utf8::SimpleLower(code)};
  } else if (code == kRightSingleQuote) {
    c = {WordRole::kApostrophe, code};
  }
  if (!utf8::StaysComposed(c.lower)) c.lower |= kRecompose;
  return c;
}

// Puts the word of `bytes` bytes in `word` in its composed form, at most
// `max_chars` characters of it; returns its bytes and characters.
std::pair<size_t, size_t> ComposeWord(char* word, size_t bytes, size_t max_chars) {
  const std::string composed = utf8::Composed(std::string_view(word, bytes));
  const size_t kept = utf8::PrefixBytes(composed, max_chars);
  std::memcpy(word, composed.data(), kept);
  return {kept, utf8::CountChars(std::string_view(composed.data(), kept))};
}

// The same for the characters of two and three bytes, U+0080 to U+FFFF,
// asked of the Unicode data once each and kept (the letters of most
// alphabets and syllabaries and the ideographs, which words of such text
// meet over and over). Static storage starts as zeros, so only the pages
// of the characters met are ever touched.
WordChar KnownWordChar(char32_t code) {
  struct Known {
    bool known = false;
    WordChar what{};
  };
  static Known known[0x10000];
  Known& k = known[code];
  if (!k.known) [[unlikely]]
    k = Known{true, UnicodeWordChar(code)};
  return k.what;
}

}  // namespace

// The fewest bytes of ASCII worth the code page 437 scan.
constexpr ptrdiff_t kLeastAsciiRun = 8;

bool ScanUnicodeLineWords(std::string_view line, WordSet& words, SortTable& table) {
  const char* p = line.data();
  const char* const e = p + line.size();
  // The key of a word is read from the first 16 bytes whatever its length:
  // they are never left unset.
  char word[SortTable::kEntryBytes];
  std::memset(word, 0, WordSet::kKeyBytes);
  // What the character at p is to a word, and its length in bytes.
  auto classify = [&](WordChar& c) -> size_t {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b < 0x80) {
      const char w = kWordChars[b];
      c = {w == 0      ? WordRole::kNone
           : w == '\'' ? WordRole::kApostrophe
                       : WordRole::kLetter,
           static_cast<char32_t>(static_cast<unsigned char>(w))};
      return 1;
    }
    if (b >= 0xC2 && b <= 0xDF && e - p >= 2 && (static_cast<unsigned char>(p[1]) & 0xC0) == 0x80) {
      // Two bytes, the most common kind: straight from the table.
      c = KnownWordChar(((b & 0x1Fu) << 6) | (static_cast<unsigned char>(p[1]) & 0x3Fu));
      return 2;
    }
    const utf8::Char decoded = utf8::Decode(p, e);
    if (!decoded.valid) {
      c = {WordRole::kNone, decoded.code};
    } else {
      c = decoded.code < 0x10000 ? KnownWordChar(decoded.code) : UnicodeWordChar(decoded.code);
    }
    return decoded.length;
  };
  // Between words, the text up to `ascii_end` holds no byte of 128 or more.
  const char* ascii_end = p;
  while (p != e) {
    if (p >= ascii_end) ascii_end = p + utf8::FirstNonAscii(p, e);
    if (ascii_end - p >= kLeastAsciiRun) {
      // A stretch of ASCII goes to the code page 437 scan, which takes
      // ASCII words as this one does, up to the start of the word that
      // runs into the byte of 128 or more.
      const char* cut = ascii_end;
      if (cut != e) {
        while (cut != p && kWordChars[static_cast<unsigned char>(cut[-1])] != 0) --cut;
      }
      if (cut - p >= kLeastAsciiRun) {
        if (!kScanWords(p, static_cast<size_t>(cut - p), words, table)) return false;
        p = cut;
        continue;
      }
    }
    // ASCII between words, the common kind, without classifying.
    const unsigned char first = static_cast<unsigned char>(*p);
    if (first < 0x80 && (kWordChars[first] == 0 || kWordChars[first] == '\'')) {
      ++p;
      continue;
    }
    WordChar c;
    size_t length = classify(c);
    if (c.role != WordRole::kLetter) {
      p += length;
      continue;
    }
    size_t chars = 0;
    size_t bytes = 0;
    // Whether the word may not be in its composed form: a mark, a jamo or
    // a character that composition replaces came.
    char32_t recompose = 0;
    for (;;) {
      if (chars < SortTable::kEntryLength) {
        if (c.lower < 0x80) {
          word[bytes++] = static_cast<char>(c.lower);
        } else if (c.lower < 0x800) {
          word[bytes++] = static_cast<char>(0xC0 | (c.lower >> 6));
          word[bytes++] = static_cast<char>(0x80 | (c.lower & 0x3F));
        } else {
          bytes += utf8::Encode(c.lower & ~kRecompose, word + bytes);
          recompose |= c.lower;
        }
        ++chars;
      }
      p += length;
      WordRole before = c.role;
      // ASCII letters and apostrophes, the common kind, without
      // classifying.
      bool ended = false;
      for (; p != e && static_cast<unsigned char>(*p) < 0x80; ++p) {
        const char w = kWordChars[static_cast<unsigned char>(*p)];
        if (w == 0) {
          ended = true;
          break;
        }
        if (chars < SortTable::kEntryLength) {
          word[bytes++] = w;
          ++chars;
        }
        before = w == '\'' ? WordRole::kApostrophe : WordRole::kLetter;
      }
      if (ended || p == e) break;
      length = classify(c);
      // A mark belongs to the word after a letter or another mark.
      if (c.role == WordRole::kNone ||
          (c.role == WordRole::kMark && before == WordRole::kApostrophe))
        break;
    }
    if ((recompose & kRecompose) != 0)
      std::tie(bytes, chars) = ComposeWord(word, bytes, SortTable::kEntryLength);
    // One apostrophe at the end (39 or U+2019) is no part of the word.
    const auto at_end = [&](size_t back) { return static_cast<unsigned char>(word[bytes - back]); };
    if (at_end(1) == '\'') {
      --bytes;
      --chars;
    } else if (at_end(1) == 0x99 && bytes >= 3 && at_end(2) == 0x80 && at_end(3) == 0xE2) {
      bytes -= 3;
      --chars;
    }
    if (chars >= 2) {
      // `word` has room for 16 bytes from its start, whatever its length.
      if (!words.InsertFromRoom(table, std::string_view(word, bytes))) return false;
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
  outcome.status = " Unique word list in: " + NameInMessage(run.output_name);
  return outcome;
}

}  // namespace zev
