// Option W's word scanner and word set against a model: the distinct words
// in the order they were first seen, the table full at the 626th, and the
// general word splitting of T and S against a plain scan.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "operations/sort_lines.h"
#include "operations/unique_words.h"
#include "toolkit/words.h"

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// A letter, then letters and apostrophes; 85 characters kept, one trailing
// apostrophe of those dropped; two characters at least.
std::vector<std::string> WordsModel(std::string_view line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (!IsLetter(line[i])) {
      ++i;
      continue;
    }
    std::string word;
    while (i < line.size() && (IsLetter(line[i]) || line[i] == '\'')) {
      if (word.size() < 85) word += Lower(line[i]);
      ++i;
    }
    if (word.back() == '\'') word.pop_back();
    if (word.size() >= 2) words.push_back(word);
  }
  return words;
}

// Words of `text` split at the delimiters, the plain way.
std::vector<std::string> SplitModel(std::string_view text, const zev::DelimiterSet& delimiters) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (delimiters.Contains(c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

void CheckSplitting(std::string_view text, const zev::DelimiterSet& delimiters) {
  std::vector<std::string> words = SplitModel(text, delimiters);
  ZEV_CHECK(zev::CountWords(text, delimiters) == words.size());
  for (unsigned n = 0; n <= words.size() + 1; ++n) {
    std::string taken(zev::TakeWord(n, text, delimiters).View());
    unsigned position = zev::WordStartPosition(n, text, delimiters);
    if (n == 0 || n > words.size()) {
      ZEV_CHECK(taken.empty() && position == 0);
    } else {
      ZEV_CHECK(taken == words[n - 1].substr(0, 255));
      ZEV_CHECK(position >= 1 &&
                text.compare(position - 1, words[n - 1].size(), words[n - 1]) == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto table = std::make_unique<zev::SortTable>();
  FuzzedDataProvider in(data, size);
  zev::WordSet word_set;
  std::set<std::string> seen;
  std::vector<std::string> order;
  bool full = false;
  std::string all;
  while (in.remaining_bytes() > 0 && !full) {
    std::string line = in.ConsumeRandomLengthString(300);
    all += line;
    bool ok = zev::ScanLineWords(line, word_set, *table);
    for (const std::string& word : WordsModel(line)) {
      if (seen.count(word)) continue;
      if (seen.size() == zev::SortTable::kEntries) {
        full = true;
        break;
      }
      seen.insert(word);
      order.push_back(word);
    }
    ZEV_CHECK(ok == !full);
    ZEV_CHECK(word_set.distinct() == static_cast<int>(order.size()));
  }
  for (size_t k = 0; k < order.size(); ++k)
    ZEV_CHECK(table->View(static_cast<int>(k + 1)) == order[k]);
  // Every word seen is found again without a new entry.
  if (!full) {
    for (const std::string& word : order) ZEV_CHECK(zev::InsertWord(word_set, *table, word));
    ZEV_CHECK(word_set.distinct() == static_cast<int>(order.size()));
  }

  std::string_view text = std::string_view(all).substr(0, 255);
  CheckSplitting(text, zev::kTotalsDelimiters);
  CheckSplitting(text, zev::kSoundexDelimiters);
  return 0;
}
