#include "operations/unique_words.h"

#include <cstring>
#include <new>
#include <string>

#include "driver/screen.h"
#include "platform/console.h"
#include "platform/io_error.h"
#include "toolkit/case_map.h"
#include "toolkit/number_text.h"
#include "toolkit/short_string.h"

namespace zev {

namespace {

void ShowProgress(std::string_view text) {
  console::WriteText(text);
  console::Flush();
}

inline bool IsWordLetter(char c) { return IsAsciiLower(static_cast<unsigned char>(c)); }

}  // namespace

WordTree::WordTree() { sentinel_ = MakeNode("root"); }

WordTree::~WordTree() {
  for (WordNode* node = last_made_; node != nullptr;) {
    WordNode* before = node->made_before;
    delete node;
    node = before;
  }
}

WordNode* WordTree::MakeNode(std::string_view word) {
  WordNode* node = new (std::nothrow) WordNode;
  if (node == nullptr) throw IoError{kErrorOutOfMemory, "storing a word"};
  size_t n = word.size() < SortTable::kEntryLength ? word.size() : SortTable::kEntryLength;
  if (n != 0) std::memcpy(node->text, word.data(), n);
  node->length = static_cast<uint8_t>(n);
  node->made_before = last_made_;
  last_made_ = node;
  return node;
}

bool InsertWord(WordTree& tree, SortTable& table, std::string_view word) {
  WordNode* node = tree.sentinel_;
  for (;;) {
    WordNode** link;
    if (node == tree.sentinel_) {
      // The sentinel's text only steers: a word equal to it goes on down.
      link = word < node->View() ? &node->smaller : &node->greater;
    } else {
      std::string_view text = node->View();
      if (word == text) {
        ++node->occurrences;
        return true;
      }
      link = word > text ? &node->greater : &node->smaller;
    }
    if (*link == nullptr) {
      if (tree.distinct_ == SortTable::kEntries) return false;
      WordNode* made = tree.MakeNode(word);
      made->occurrences = 1;
      *link = made;
      table.Set(++tree.distinct_, made->View());
      return true;
    }
    node = *link;
  }
}

bool ScanLineWords(std::string_view line, WordTree& tree, SortTable& table) {
  size_t i = 0;
  const size_t n = line.size();
  char word[SortTable::kEntryLength];
  while (i < n) {
    char c = LowerAsciiChar(line[i]);
    if (!IsWordLetter(c)) {
      ++i;
      continue;
    }
    size_t length = 0;
    do {
      if (length < sizeof(word)) word[length++] = c;
      if (++i == n) break;
      c = LowerAsciiChar(line[i]);
    } while (IsWordLetter(c) || c == '\'');
    if (word[length - 1] == '\'') --length;
    if (length >= 2 && !InsertWord(tree, table, std::string_view(word, length))) return false;
  }
  return true;
}

int ListUniqueWords(Run& run) {
  SortTable& table = ProgramSortTable();
  if (run.Interactive()) ClearStatusRow();
  ShowProgress(" Reading...");
  WordTree tree;
  TextReader& input = run.input;
  input.Rewind();
  while (!input.AtEnd()) {
    if (!ScanLineWords(input.ReadLine(ShortString::kMaxLength), tree, table)) {
      if (run.Interactive()) {
        ShowStatus(" Error. More than 625 unique words found. Unable to continue.");
      } else {
        console::WriteText("Error. More than 625 unique words found. Exiting.");
        console::WriteLineEnd();
      }
      run.input.Close();
      run.output.Close();
      return kExitReportedFailure;
    }
  }
  int count = tree.distinct();
  console::WriteText(NumberToText(count));
  ShowProgress(" Unique Words found. Sorting...");
  QuickSortLines(table, 1, count);
  ShowProgress("Writing...");
  for (int k = 1; k <= count; ++k) run.output.WriteLine(table.View(k));
  // Closed before "done!": a failure to write the last block stops the run
  // without it.
  run.input.Close();
  run.output.Close();
  console::WriteText("done!");
  if (run.Interactive()) ShowStatus(" Unique word list in: " + UpperAsciiName(run.output_name));
  return kExitSuccess;
}

}  // namespace zev
