// Option Q, and the fixed table of short entries that it shares with option
// W: up to 625 entries of at most 85 characters, sorted in place into plain
// byte order (codes compared unsigned, a prefix before its extensions, no
// case folding) by a first-entry-pivot quicksort.
#ifndef ZEV_OPERATIONS_SORT_LINES_H_
#define ZEV_OPERATIONS_SORT_LINES_H_

#include <cstdint>
#include <cstring>
#include <string_view>

#include "session/outcome.h"

namespace zev {

class SortTable {
 public:
  static constexpr int kEntries = 625;
  // At most 85 characters per entry: in UTF-8 text up to four bytes each.
  static constexpr size_t kEntryLength = 85;
  static constexpr size_t kEntryBytes = 4 * kEntryLength;

  struct Entry {
    uint16_t length = 0;
    char text[kEntryBytes] = {};
    std::string_view View() const { return std::string_view(text, length); }
  };

  // Entry `k`, 1 to kEntries.
  Entry& operator[](int k) { return entries_[Place(k)]; }
  const Entry& operator[](int k) const { return entries_[Place(k)]; }
  std::string_view View(int k) const { return (*this)[k].View(); }
  // Stores `text` (at most kEntryBytes bytes; longer text is cut) in entry
  // `k`. Callers keep entries to 85 characters.
  void Set(int k, std::string_view text) {
    Entry& e = (*this)[k];
    size_t n = text.size() < kEntryBytes ? text.size() : kEntryBytes;
    if (n != 0) std::memcpy(e.text, text.data(), n);
    e.length = static_cast<uint16_t>(n);
  }
  // Exchanges entries `a` and `b`: only their places change, not their text.
  void Exchange(int a, int b) {
    const int place_a = Place(a);
    const int place_b = Place(b);
    shift_[a - 1] = static_cast<int16_t>(place_b - (a - 1));
    shift_[b - 1] = static_cast<int16_t>(place_a - (b - 1));
  }

 private:
  int Place(int k) const { return k - 1 + shift_[k - 1]; }

  Entry entries_[kEntries];
  // Entry k is kept in entries_[k - 1 + shift_[k - 1]]: all zeros, as the
  // table starts, is every entry in its own place.
  int16_t shift_[kEntries] = {};
};

// The one table of the program; 213 KiB, static and zero from the start
// (no code runs to make it), never freed: only the entries in use are ever
// touched.
SortTable& ProgramSortTable();

// Sorts entries first..last (1-based, inclusive) into ascending byte order;
// does nothing unless first < last. The nesting depth stays below
// log2(625) + 1 whatever the order of the input.
void QuickSortLines(SortTable& table, int first, int last);

// One partition step over first..last with the entry at `first` as pivot;
// returns the pivot's final entry number.
int PartitionLines(SortTable& table, int first, int last);

// Option Q: reads the input again from its start, keeps the non-empty lines
// (at most 625 of at most 85 characters, code points in UTF-8 text), sorts
// them and writes them out. A line or a file beyond the limits ends the run
// with exit code 1 and an empty output.
Outcome SortLines(Run& run, const OperationArgs& args);

}  // namespace zev

#endif  // ZEV_OPERATIONS_SORT_LINES_H_
