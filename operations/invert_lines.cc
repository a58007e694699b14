#include "operations/invert_lines.h"

#include <cstring>
#include <string>

#include "operations/back_reader.h"
#include "session/screen.h"
#include "toolkit/case_map.h"
#include "toolkit/number_text.h"
#include "toolkit/utf8.h"

namespace zev {

namespace {

// The output room that one call of the block form fills at most.
constexpr size_t kBlockLinesRoom = 128 * 1024;

// The end of a run whose backward reading failed with `error`: the report
// continues the screen line of "Working...", in both run modes.
Outcome BackReadingFailed(int error) {
  return FinishedAtCursor(" ZEV error during INVERT function. Error Code: " +
                              std::string(NumberToText(error).View()) + "\n",
                          kExitReportedFailure);
}

// The bytes of the last `max_chars` characters of UTF-8 text (an
// ill-formed piece is one): all but its first characters beyond them.
size_t LastCharsBytes(const char* text, size_t n, size_t max_chars) {
  const std::string_view line(text, n);
  const size_t chars = utf8::CountChars(line);
  if (chars <= max_chars) return n;
  return n - utf8::PrefixBytes(line, chars - max_chars);
}

}  // namespace

Outcome InvertLines(Run& run, const OperationArgs&) {
  run.cut_length = static_cast<int>(kBackLineLength);
  BackReader reader;
  BackAssign(reader, run.input_name);
  BackOpenDescriptor(reader, run.input.fd(), kInvertBlockSize);
  if (int error = BackTakeError(reader)) return BackReadingFailed(error);
  TextWriter& output = run.output;
  // The driver has written the byte-order mark; the first line of the file,
  // which comes last, loses it.
  const bool bom = run.input.HasByteOrderMark();
  const LineEnd line_end = output.line_end();
  while (!BackAtStart(reader)) {
    // The lines of the block in memory in one go, as far as they reach;
    // then the one they stopped at, which may span blocks, be cut, or be the
    // first of the file.
    char* lines = output.Reserve(kBlockLinesRoom);
    output.Commit(BackReadBlockLines(reader, lines, kBlockLinesRoom, line_end));
    if (BackAtStart(reader)) break;
    // Straight into the output buffer; a line whose reading failed is not
    // written. A line of more than 254 bytes is cut by characters when the
    // input is UTF-8 text, which is only then looked up.
    char* out = output.Reserve(kBackLineRoom + 2);
    bool cut = false;
    size_t n = BackReadLineInto(reader, out, kBackLineRoom, &cut);
    if (int error = BackTakeError(reader)) return BackReadingFailed(error);
    if (BackAtStart(reader) && bom && !cut &&
        std::string_view(out, n).starts_with(utf8::kByteOrderMarkBytes)) {
      n -= utf8::kByteOrderMarkBytes.size();
      std::memmove(out, out + utf8::kByteOrderMarkBytes.size(), n);
    }
    if (n > kBackLineLength) {
      run.input.DecideEncoding();
      const size_t keep =
          run.input.Utf8() ? LastCharsBytes(out, n, kBackLineLength) : kBackLineLength;
      std::memmove(out, out + n - keep, keep);
      cut = cut || keep < n;
      n = keep;
    }
    if (cut) ++run.lines_cut;
    output.CommitLine(out, n);
  }
  // The reader's own file; the driver closes the other two.
  BackClose(reader);
  if (int error = BackTakeError(reader)) return BackReadingFailed(error);
  return Finished("Done.  Lines in " + NameInMessage(run.input_name) + " have been INVERTED in " +
                      NameInMessage(run.output_name),
                  "done. Lines inverted in " + NameInMessage(run.output_name));
}

}  // namespace zev
