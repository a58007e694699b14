#include "operations/pull_left.h"

#include "filters/line_block.h"

namespace zev {

std::string_view TrimLeading(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
  return text.substr(i);
}

Outcome PullLeftLines(Run& run, const OperationArgs&) {
  TextReader& input = run.input;
  TextWriter& output = run.output;
  input.Rewind();
  // Runs of regular lines in one pass when the run writes CR LF, as they
  // end; the other lines one by one.
  const bool blocks = output.line_end() == LineEnd::kCrLf;
  while (!input.AtEnd()) {
    if (blocks) {
      std::string_view lines = input.ReadRegularLines(TextWriter::kBufferSize);
      if (!lines.empty()) {
        output.Commit(TrimLineStartsInBlock(lines, output.Reserve(lines.size())));
        continue;
      }
    }
    output.WriteLine(TrimLeading(input.ReadLine(ShortString::kMaxLength)));
  }
  return Finished(" Text pulled flush with left margin.", "Done. Text pulled flush left.");
}

}  // namespace zev
