#include "operations/pull_left.h"

#include <cstring>

#include "filters/block_edits.h"
#include "filters/line_rule.h"
#include "toolkit/short_string.h"

namespace zev {

std::string_view TrimLeading(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 32) ++i;
  return text.substr(i);
}

namespace {

size_t PullLeftLine(std::string_view line, char* out, LineLoopState&) {
  const std::string_view kept = TrimLeading(line);
  std::memcpy(out, kept.data(), kept.size());
  return kept.size();
}

// Runs of lines in one pass when the run writes CR LF, as they end; the
// other lines one by one. In UTF-8 text a long line is cut at a
// character, so only the regular lines go in one pass there.
const LineRule kPullLeftRule = {
    {.line = PullLeftLine, .crlf = CrLfKernelOf<TrimLeadingRun>},
    {.line = PullLeftLine, .crlf = kRegularRunKernel<TrimLeadingInRun>},
};

}  // namespace

Outcome PullLeftLines(Run& run, const OperationArgs&) {
  run.input.Rewind();
  LineLoopState state;
  RunLines(run.input, run.output, kPullLeftRule.code_page_437, kPullLeftRule.utf8,
           ShortString::kMaxLength, state);
  return Finished(" Text pulled flush with left margin.", "Done. Text pulled flush left.");
}

}  // namespace zev
