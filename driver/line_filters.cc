#include "driver/line_filters.h"

#include <cstring>

#include "filters/center_line.h"
#include "filters/line_number.h"
#include "filters/simple_transforms.h"
#include "filters/soundex.h"
#include "platform/console.h"
#include "session/screen.h"
#include "toolkit/case_map.h"

namespace zev {

namespace {

// Room for the longest line a filter writes, and its CR LF.
constexpr size_t kLineRoom = ShortString::kMaxLength + 2;

// Lets `transform(out)` write one line straight into the output buffer and
// ends it with CR LF.
template <typename Transform>
LineAction WriteInPlace(Run& run, Transform transform) {
  char* out = run.output.Reserve(kLineRoom);
  const size_t n = transform(out);
  out[n] = '\r';
  out[n + 1] = '\n';
  run.output.Commit(n + 2);
  return LineAction::kNext;
}

LineAction MapLine(const ByteMap& map, bool upper, std::string_view line, Run& run) {
  return WriteInPlace(run, [&](char* out) {
    // The lines that reach here one by one are mostly the long ones.
    if (upper) {
      MapUpperInBlock(map, line, out);
    } else {
      MapLowerInBlock(map, line, out);
    }
    return line.size();
  });
}

void ReportLineTooLong(const Run& run) {
  if (run.Interactive()) {
    ClearStatusRow();
    console::WriteText(" Error. Lines longer than 80 characters in this file.");
  } else {
    // Continues the "Working..." line in the colours in force.
    console::WriteText("Error. Input file has lines longer than 80 characters.");
    console::WriteLineEnd();
    console::WriteText("You may not use the C option on this file.");
    console::WriteLineEnd();
  }
}

}  // namespace

LineAction CenterLine(std::string_view line, Run& run) {
  if (line.size() > kCenterWidth) {
    ReportLineTooLong(run);
    // The lines centred so far stay in the output.
    run.input.Close();
    run.output.Close();
    run.exit_code = kExitReportedFailure;
    return LineAction::kEnd;
  }
  return WriteInPlace(run, [&](char* out) { return CenterText(line, kCenterWidth, ' ', out); });
}

LineAction CapitaliseLine(std::string_view line, Run& run) {
  return WriteInPlace(run, [&](char* out) { return CapitaliseWords(line, out); });
}

LineAction TrimLine(std::string_view line, Run& run) {
  run.output.WriteLine(line.substr(0, TrimmedLength(line)));
  return LineAction::kNext;
}

LineAction CollapseLine(std::string_view line, Run& run) {
  return WriteInPlace(run, [&](char* out) { return CollapseSpaces(line, out); });
}

LineAction LowerLine(std::string_view line, Run& run) {
  return MapLine(LowerNationalMap(), false, line.substr(0, ShortString::kMaxLength), run);
}

LineAction NumberLine(std::string_view line, Run& run) {
  return WriteInPlace(run,
                      [&](char* out) { return PrefixLineNumber(line, run.line_counter, out); });
}

LineAction ReverseLine(std::string_view line, Run& run) {
  return WriteInPlace(run, [&](char* out) { return ReverseText(line, out); });
}

LineAction SoundexLine(std::string_view line, Run& run) {
  return WriteInPlace(run, [&](char* out) { return PrefixSoundex(line, out); });
}

LineAction UpperLine(std::string_view line, Run& run) {
  return MapLine(UpperNationalMap(), true, line.substr(0, ShortString::kMaxLength), run);
}

LineAction ZapBlankLine(std::string_view line, Run& run) {
  if (!line.empty()) run.output.WriteLine(line);
  return LineAction::kNext;
}

// A block is at most the writer's buffer, and no block filter writes more
// bytes than it reads.
void CollapseBlock(std::string_view lines, Run& run) {
  run.output.Commit(CollapseSpacesInBlock(lines, run.output.Reserve(lines.size())));
}

void CapitaliseBlock(std::string_view lines, Run& run) {
  CapitaliseWordsInBlock(lines, run.output.Reserve(lines.size()));
  run.output.Commit(lines.size());
}

void LowerBlock(std::string_view lines, Run& run) {
  MapLowerInBlock(LowerNationalMap(), lines, run.output.Reserve(lines.size()));
  run.output.Commit(lines.size());
}

void NumberBlock(std::string_view lines, Run& run) {
  // ReadRegularLines keeps a block small enough for what it grows to.
  run.output.Commit(PrefixLineNumbersInBlock(lines, run.line_counter, run.output.Reserve(lines.size() * kNumberedGrowth)));
}

void SoundexBlock(std::string_view lines, Run& run) {
  run.output.Commit(PrefixSoundexInBlock(lines, run.output.Reserve(lines.size() * kSoundexGrowth)));
}

void TrimBlock(std::string_view lines, Run& run) {
  run.output.Commit(TrimTrailingInBlock(lines, run.output.Reserve(lines.size())));
}

void UpperBlock(std::string_view lines, Run& run) {
  MapUpperInBlock(UpperNationalMap(), lines, run.output.Reserve(lines.size()));
  run.output.Commit(lines.size());
}

void ZapBlankBlock(std::string_view lines, Run& run) {
  run.output.Commit(DropEmptyLinesInBlock(lines, run.output.Reserve(lines.size())));
}

}  // namespace zev
