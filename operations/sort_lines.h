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
  // Bytes that can be read past the end of any entry's text.
  static constexpr size_t kReadPast = 8;

  // Entry `k`, 1 to kEntries.
  std::string_view View(int k) const {
    const Place& place = places_[k - 1];
    return std::string_view(text_ + place.start, place.length);
  }
  // Stores `text` (at most kEntryBytes bytes; longer text is cut) as entry
  // `k`. Callers keep entries to 85 characters and fill the table in order,
  // from entry 1, before they exchange any: entry k's text goes right after
  // entry k - 1's, so the table touches no more memory than its text needs.
  void Set(int k, std::string_view text) {
    const size_t start = k == 1 ? 0 : places_[k - 2].start + places_[k - 2].length;
    const size_t n = text.size() < kEntryBytes ? text.size() : kEntryBytes;
    if (n != 0) std::memcpy(text_ + start, text.data(), n);
    places_[k - 1] = Place{static_cast<uint32_t>(start), static_cast<uint16_t>(n)};
  }
  // Exchanges entries `a` and `b`: where their texts are, not the texts.
  void Exchange(int a, int b) {
    const Place held = places_[a - 1];
    places_[a - 1] = places_[b - 1];
    places_[b - 1] = held;
  }

 private:
  struct Place {
    uint32_t start = 0;
    uint16_t length = 0;
  };
  Place places_[kEntries] = {};
  char text_[kEntries * kEntryBytes + kReadPast] = {};
};

// The one table of the program; 213 KiB, static and zero from the start
// (no code runs to make it), never freed: only the bytes in use are ever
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
