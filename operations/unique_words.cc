#include "operations/unique_words.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/io_error.h"
#include "session/screen.h"
#include "toolkit/case_map.h"
#include "toolkit/number_text.h"
#include "toolkit/short_string.h"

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
  size_t n = word.size() < SortTable::kEntryLength ? word.size() : SortTable::kEntryLength;
  if (n != 0) std::memcpy(node->text, word.data(), n);
  node->length = static_cast<uint8_t>(n);
  node->made_before = last_made_;
  last_made_ = node;
  return node;
}

bool InsertWord(WordSet& words, SortTable& table, std::string_view word) {
  if (word.size() > SortTable::kEntryLength) word = word.substr(0, SortTable::kEntryLength);
  return words.Insert(table, word, WordHead(word));
}

bool WordSet::Insert(SortTable& table, std::string_view word, uint64_t head) {
  size_t slot = HashWord(word, head) & (kSlots - 1);
  for (WordNode* seen; (seen = slots_[slot]) != nullptr; slot = (slot + 1) & (kSlots - 1)) {
    if (SameWord(*seen, word, head)) {
      ++seen->occurrences;
      return true;
    }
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

bool ScanLineWords(std::string_view line, WordSet& words, SortTable& table) {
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
}

Outcome ListUniqueWords(Run& run, const OperationArgs&) {
  SortTable& table = ProgramSortTable();
  if (run.Interactive()) ClearStatusRow();
  ShowProgress(" Reading...");
  WordSet words;
  TextReader& input = run.input;
  input.Rewind();
  while (!input.AtEnd()) {
    // Regular lines are scanned as one text: their line ends end words as
    // any other separator does, and none of them is cut.
    std::string_view text = input.ReadRegularLines(TextReader::kBufferSize);
    if (text.empty()) text = input.ReadLine(ShortString::kMaxLength);
    if (!ScanLineWords(text, words, table)) {
      return Refused(" Error. More than 625 unique words found. Unable to continue.",
                     "Error. More than 625 unique words found. Exiting.\n");
    }
  }
  int count = words.distinct();
  console::WriteText(NumberToText(count));
  ShowProgress(" Unique Words found. Sorting...");
  QuickSortLines(table, 1, count);
  ShowProgress("Writing...");
  for (int k = 1; k <= count; ++k) run.output.WriteLine(table.View(k));
  Outcome outcome = FinishedAtCursor("done!");
  outcome.status = " Unique word list in: " + UpperAsciiName(run.output_name);
  return outcome;
}

}  // namespace zev
