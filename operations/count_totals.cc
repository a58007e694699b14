#include "operations/count_totals.h"

#include <string>

#include "toolkit/number_text.h"
#include "toolkit/short_string.h"
#include "toolkit/words.h"

namespace zev {

namespace {

std::string NumberString(int64_t value) { return std::string(NumberToText(value).View()); }

}  // namespace

Totals CountLinesAndWords(std::string_view first_line, TextReader& input) {
  Totals totals;
  totals.lines = 1;
  // A line read alone holds no line end, so the block count is its count.
  totals.words = static_cast<int64_t>(CountLinesAndWordsInBlock(first_line).words);
  // Runs of regular lines are counted as blocks, the rest line by line. A
  // text whose lines end with LF has no regular (CR LF) lines to look for.
  const bool blocks = input.first_line_end() == LineEnd::kCrLf;
  while (!input.AtEnd()) {
    std::string_view block =
        blocks ? input.ReadRegularLines(TextReader::kBufferSize) : std::string_view();
    if (!block.empty()) {
      LineWordCount count = CountLinesAndWordsInBlock(block);
      totals.lines += static_cast<int64_t>(count.lines);
      totals.words += static_cast<int64_t>(count.words);
      continue;
    }
    std::string_view line = input.ReadLine(ShortString::kMaxLength);
    ++totals.lines;
    totals.words += static_cast<int64_t>(CountLinesAndWordsInBlock(line).words);
  }
  return totals;
}

Outcome CountTotals(Run& run, const OperationArgs& args) {
  Totals totals = CountLinesAndWords(args.first_line, run.input);
  std::string lines = NumberString(totals.lines);
  std::string words = NumberString(totals.words);
  if (!run.output_name.empty()) {
    TextWriter& output = run.output;
    output.WriteLine(" File processed: " + run.input_name);
    output.WriteLine("Number of lines: " + lines);
    output.WriteLine("Number of words: " + words);
  }
  return FinishedAtCursor("done.  Number of lines: " + lines + ".  Number of words: " + words);
}

}  // namespace zev
