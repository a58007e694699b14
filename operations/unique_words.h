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
#include <string_view>

#include "operations/sort_lines.h"
#include "session/outcome.h"

namespace zev {

struct WordNode {
  uint16_t length = 0;
  char text[SortTable::kEntryBytes];
  uint32_t occurrences = 0;         // kept, never reported
  uint64_t head = 0;                // the first eight characters, zeros after
  WordNode* made_before = nullptr;  // every node of the set, for freeing it

  std::string_view View() const { return std::string_view(text, length); }
};

// The distinct words seen so far. Nodes come from the heap one by one;
// running out of memory is the error stop with 203.
class WordSet {
 public:
  WordSet() = default;
  ~WordSet();
  WordSet(const WordSet&) = delete;
  WordSet& operator=(const WordSet&) = delete;

  // The number of distinct words, also the sort table entries in use.
  int distinct() const { return distinct_; }

 private:
  friend bool InsertWord(WordSet& words, SortTable& table, std::string_view word);
  friend bool ScanLineWords(std::string_view line, WordSet& words, SortTable& table);
  friend bool ScanUnicodeLineWords(std::string_view line, WordSet& words, SortTable& table);
  // InsertWord for a word of at most 85 characters whose head is known.
  bool Insert(SortTable& table, std::string_view word, uint64_t head);
  WordNode* MakeNode(std::string_view word);

  // Open addressing over at most 625 words: never more than a third full.
  static constexpr size_t kSlots = 2048;
  WordNode* slots_[kSlots] = {};
  WordNode* last_made_ = nullptr;
  int distinct_ = 0;
};

// Counts `word` (at most 85 characters) if the set has it; otherwise adds a
// node and appends the word to `table` as entry distinct() + 1. Returns false,
// changing nothing, when the word is new and the table is full.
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
