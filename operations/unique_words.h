// Option W: the distinct words of the input, folded to lower case, sorted in
// byte order, one per line. A word is a letter A-Z or a-z followed by letters
// and apostrophes, at most 85 characters kept, one trailing apostrophe
// dropped, two characters at least. A hash table of the words seen so far
// finds a repeated word in one probe; each new word is appended to the sort
// table, which holds at most 625, and that table, sorted by QuickSortLines
// once the input is read, is what is written. So the list is in byte order
// whatever order the words come in, and the set itself needs no order.
#ifndef ZEV_OPERATIONS_UNIQUE_WORDS_H_
#define ZEV_OPERATIONS_UNIQUE_WORDS_H_

#include <cstdint>
#include <memory>
#include <string_view>

#include "operations/sort_lines.h"
#include "session/outcome.h"

namespace zev {

// The distinct words seen so far. Each has an entry, numbered from 1 in the
// order the words were first seen, that holds the word's first 16 bytes
// (its key: zeros after a shorter word; entry 0 is all zeros, the key of no
// word); the sort table's entry of the same number holds the whole word, for
// telling apart the words that share their first 16 bytes. A hash table, in
// open addressing, gives the entry of a word. The table is wide so that
// nearly every word is found in the slot it hashes to, and holds only entry
// numbers, so that all a search reads stays in the nearest cache: a word of
// at most 15 bytes (no word holds a zero byte) is found by one load from the
// table and one compare of 16 bytes. The hash table comes from the heap;
// running out of memory is the error stop with 203.
class WordSet {
 public:
  WordSet();
  WordSet(const WordSet&) = delete;
  WordSet& operator=(const WordSet&) = delete;

  // The number of distinct words, also the sort table entries in use.
  int distinct() const { return distinct_; }

  // At most 625 words in 16384 slots.
  static constexpr int kSlotBits = 14;
  static constexpr size_t kSlots = size_t{1} << kSlotBits;
  static constexpr size_t kKeyBytes = 16;

 private:
  friend struct WordProbe;
  friend bool InsertWord(WordSet& words, SortTable& table, std::string_view word);
  friend bool ScanUnicodeLineWords(std::string_view line, WordSet& words, SortTable& table);
  // InsertWord for a folded word of 1 to 85 characters.
  bool Insert(SortTable& table, std::string_view word);
  // The same for a word in a buffer that has 16 bytes from its start.
  bool InsertFromRoom(SortTable& table, std::string_view word);
  // The same for a word whose key is `low` and `high`.
  bool Insert(SortTable& table, std::string_view word, uint64_t low, uint64_t high);
  // Enters the new `word`, whose key is `key`, in the free `slot`; false,
  // changing nothing, when the table is full.
  bool Add(SortTable& table, size_t slot, const char* key, std::string_view word);

  struct Key {
    alignas(16) char bytes[kKeyBytes];
  };
  Key keys_[SortTable::kEntries + 1] = {};
  std::unique_ptr<uint16_t[]> slots_;  // kSlots entry numbers, 0 for a free slot
  int distinct_ = 0;
};

// Finds `word` (at most 85 characters, no zero byte) in the set, or adds a
// node for it and appends the word to `table` as entry distinct() + 1.
// Returns false, changing nothing, when the word is new and the table is
// full.
bool InsertWord(WordSet& words, SortTable& table, std::string_view word);

// Scans one line for words and inserts each; false when a new word found
// the table full (the rest of the line is not scanned).
bool ScanLineWords(std::string_view line, WordSet& words, SortTable& table);

// The same for UTF-8 text: a letter is also any Unicode letter, a
// combining mark after a letter belongs to the word, words are lowered by
// the Unicode case mapping and keep at most 85 characters (code points).
bool ScanUnicodeLineWords(std::string_view line, WordSet& words, SortTable& table);

// Option W. A 626th distinct word ends the run with exit code 1 and an
// empty output.
Outcome ListUniqueWords(Run& run, const OperationArgs& args);

}  // namespace zev

#endif  // ZEV_OPERATIONS_UNIQUE_WORDS_H_
