#include "operations/sort_lines.h"

#include <string>

#include "platform/console.h"
#include "session/screen.h"
#include "toolkit/byte_order.h"
#include "toolkit/case_map.h"
#include "toolkit/short_string.h"
#include "toolkit/utf8.h"

namespace zev {

namespace {

// The first eight bytes of an entry as a number that orders as they do,
// zeros after a shorter entry: two entries whose numbers differ are in the
// order of their numbers, whatever follows; only a tie reads further. (The
// table can be read past every entry.)
inline uint64_t OrderKey(std::string_view entry) {
  const uint64_t bytes = LoadBig64(entry.data());
  if (entry.size() >= 8) return bytes;
  return entry.empty() ? 0 : bytes & ~(~uint64_t{0} >> (8 * entry.size()));
}

// A progress text of this operation, shown at once.
void ShowProgress(std::string_view text) {
  console::WriteText(text);
  console::Flush();
}

Outcome RefuseLongLine(const Run& run) {
  return Refused(" Error. Line longer than 85 characters found. Unable to continue.",
                 "Error. Line longer than 85 characters found.\n"
                 "Not able to continue processing " +
                     NameInMessage(run.input_name) + "\n");
}

Outcome RefuseManyLines() {
  return Refused(" Error. File larger than 625 lines. Unable to continue.",
                 "Error. File larger than 625 non-blank lines. Exiting.\n"
                 "You should make the file smaller before sorting.\n");
}

constinit SortTable program_sort_table;

}  // namespace

SortTable& ProgramSortTable() { return program_sort_table; }

int PartitionLines(SortTable& table, int first, int last) {
  // The pivot stays at `first` until the final exchange, so it is compared
  // in place.
  const std::string_view pivot = table.View(first);
  const uint64_t pivot_key = OrderKey(pivot);
  auto after_pivot = [&](int k) {
    const std::string_view entry = table.View(k);
    const uint64_t key = OrderKey(entry);
    return key != pivot_key ? key > pivot_key : entry > pivot;
  };
  int i = first;
  int j = last;
  while (i < j) {
    while (after_pivot(j)) --j;
    while (i < j && !after_pivot(i)) ++i;
    if (i < j) table.Exchange(i, j);
  }
  table.Exchange(first, j);
  return j;
}

void QuickSortLines(SortTable& table, int first, int last) {
  // Recursing into the smaller side only and looping on the larger keeps the
  // nesting shallow even for sorted input, where the first-entry pivot
  // splits off one entry per step.
  while (first < last) {
    int p = PartitionLines(table, first, last);
    if (p - first < last - p) {
      QuickSortLines(table, first, p - 1);
      first = p + 1;
    } else {
      QuickSortLines(table, p + 1, last);
      last = p - 1;
    }
  }
}

Outcome SortLines(Run& run, const OperationArgs&) {
  SortTable& table = ProgramSortTable();
  int count = 0;
  if (run.Interactive()) ClearStatusRow();
  ShowProgress(" Reading...");
  TextReader& input = run.input;
  input.Rewind();
  while (!input.AtEnd()) {
    std::string_view line = input.ReadLine(ShortString::kMaxLength);
    if (line.size() > SortTable::kEntryLength &&
        (!input.Utf8() || utf8::CountChars(line) > SortTable::kEntryLength)) {
      return RefuseLongLine(run);
    }
    if (line.empty()) continue;
    if (count == SortTable::kEntries) return RefuseManyLines();
    table.Set(++count, line);
  }
  ShowProgress("sorting...");
  QuickSortLines(table, 1, count);
  ShowProgress("writing...");
  for (int k = 1; k <= count; ++k) run.output.WriteLine(table.View(k));
  return FinishedAtCursor("done!");
}

}  // namespace zev
