#include "operations/pull_left.h"

#include <cstring>

#include "filters/block_edits.h"
#include "toolkit/short_string.h"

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
  // Runs of lines in one pass when the run writes CR LF, as they end; the
  // other lines one by one. The reader has decided the encoding of every
  // byte it holds: in UTF-8 text a long line is cut at a character, so
  // only the regular lines go in one pass there.
  const bool blocks = output.line_end() == LineEnd::kCrLf;
  while (!input.AtEnd()) {
    if (blocks && input.Utf8()) {
      std::string_view lines = input.ReadRegularLines(TextWriter::kBufferSize);
      if (!lines.empty()) {
        output.Commit(TrimLeadingInBlock(lines, output.Reserve(lines.size())));
        continue;
      }
    } else if (blocks) {
      std::string_view bytes = input.Buffered(TextWriter::kBufferSize);
      if (!bytes.empty()) {
        const FusedResult done = TrimLeadingFused(bytes, output.Reserve(bytes.size()));
        if (done.taken != 0) {
          output.Commit(done.written);
          input.Skip(done.taken);
          continue;
        }
      }
    }
    output.WriteLine(TrimLeading(input.ReadLine(ShortString::kMaxLength)));
  }
  return Finished(" Text pulled flush with left margin.", "Done. Text pulled flush left.");
}

}  // namespace zev
