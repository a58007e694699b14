// Option W: the distinct words of the input, folded to lower case, sorted in
// byte order, one per line. A word is a letter A-Z or a-z followed by letters
// and apostrophes, at most 85 characters kept, one trailing apostrophe
// dropped, two characters at least. Duplicates are found in an unbalanced
// search tree below a sentinel node; each new word is also appended to the
// sort table, which holds at most 625. A small hash table in front of the
// tree finds the words already seen without walking it, so a repeated word
// costs one probe; the tree is only walked for a new word.
#ifndef ZEV_OPERATIONS_UNIQUE_WORDS_H_
#define ZEV_OPERATIONS_UNIQUE_WORDS_H_

#include <cstdint>
#include <string_view>

#include "operations/sort_lines.h"
#include "session/run.h"

namespace zev {

struct WordNode {
  uint16_t length = 0;
  char text[SortTable::kEntryBytes];
  uint32_t occurrences = 0;  // kept, never reported
  uint64_t head = 0;         // the first eight characters, zeros after
  WordNode* greater = nullptr;
  WordNode* smaller = nullptr;
  WordNode* made_before = nullptr;  // every node of the tree, for freeing it

  std::string_view View() const { return std::string_view(text, length); }
};

// The tree of the words seen so far. Its first node is a sentinel that holds
// no word: every word descends below it, so no input word can be mistaken
// for it. Nodes come from the heap one by one; running out of memory is the
// error stop with 203.
class WordTree {
 public:
  WordTree();
  ~WordTree();
  WordTree(const WordTree&) = delete;
  WordTree& operator=(const WordTree&) = delete;

  const WordNode* sentinel() const { return sentinel_; }
  // The number of distinct words, also the sort table entries in use.
  int distinct() const { return distinct_; }

 private:
  friend bool InsertWord(WordTree& tree, SortTable& table, std::string_view word);
  friend bool ScanLineWords(std::string_view line, WordTree& tree, SortTable& table);
  friend bool ScanUnicodeLineWords(std::string_view line, WordTree& tree, SortTable& table);
  // InsertWord for a word of at most 85 characters whose head is known.
  bool Insert(SortTable& table, std::string_view word, uint64_t head);
  WordNode* MakeNode(std::string_view word);

  // Open addressing over at most 625 words: never more than a third full.
  static constexpr size_t kSlots = 2048;
  WordNode* slots_[kSlots] = {};
  WordNode* sentinel_ = nullptr;
  WordNode* last_made_ = nullptr;
  int distinct_ = 0;
};

// Counts `word` (at most 85 characters) if the tree has it; otherwise adds a
// node and appends the word to `table` as entry distinct() + 1. Returns false,
// changing nothing, when the word is new and the table is full.
bool InsertWord(WordTree& tree, SortTable& table, std::string_view word);

// Scans one line for words and inserts each; false when a new word found
// the table full (the rest of the line is not scanned).
bool ScanLineWords(std::string_view line, WordTree& tree, SortTable& table);

// The same for UTF-8 text: a letter is also any Unicode letter, a
// combining mark after a letter belongs to the word, words are lowered by
// the Unicode case mapping and keep at most 85 characters (code points).
bool ScanUnicodeLineWords(std::string_view line, WordTree& tree, SortTable& table);

// Option W. Returns 0, or 1 after reporting a 626th distinct word (nothing is
// written then; the output is closed empty).
int ListUniqueWords(Run& run);

}  // namespace zev

#endif  // ZEV_OPERATIONS_UNIQUE_WORDS_H_
