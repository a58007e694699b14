#include "driver/line_filters.h"

#include <cstring>

#include "filters/center_line.h"
#include "filters/line_number.h"
#include "filters/simple_transforms.h"
#include "filters/soundex.h"
#include "filters/unicode_transforms.h"
#include "platform/console.h"
#include "session/screen.h"
#include "toolkit/case_map.h"
#include "toolkit/utf8.h"

namespace zev {

namespace {

// Room for the longest line a filter writes, and its line end.
constexpr size_t kLineRoom = ShortString::kMaxLength + 2;

// Lets `transform(out)` write one line straight into the output buffer and
// ends it with the run's line end.
template <typename Transform>
LineAction WriteInPlace(Run& run, Transform transform) {
  char* out = run.output.Reserve(kLineRoom);
  run.output.CommitLine(out, transform(out));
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

// Room for the longest line of UTF-8 text a filter writes, and its line end.
constexpr size_t kUnicodeRoom = kUnicodeLineRoom + 2;

template <size_t (*Transform)(std::string_view, char*)>
LineAction WriteUnicodeLine(std::string_view line, Run& run) {
  char* out = run.output.Reserve(kUnicodeRoom);
  const size_t n = Transform(line, out);
  run.output.CommitLine(out, n);
  return LineAction::kNext;
}

template <size_t (*Transform)(std::string_view, char*)>
void WriteUnicodeBlock(std::string_view lines, Run& run) {
  run.output.Commit(Transform(lines, run.output.Reserve(lines.size() * kCaseMapGrowth)));
}

// Ends the run at a line too long to centre.
LineAction StopAtLongLine(Run& run) {
  ReportLineTooLong(run);
  // The lines centred so far stay in the output.
  run.input.Close();
  run.output.Close();
  run.exit_code = kExitReportedFailure;
  return LineAction::kEnd;
}

}  // namespace

LineAction CapitaliseUnicodeLine(std::string_view line, Run& run) {
  return WriteUnicodeLine<CapitaliseText>(line, run);
}
LineAction LowerUnicodeLine(std::string_view line, Run& run) {
  return WriteUnicodeLine<LowerText>(line, run);
}
// H and J change only blanks and spaces; the reader has cut the line at
// 255 characters already, so nothing is cut here.
LineAction TrimUnicodeLine(std::string_view line, Run& run) {
  size_t n = line.size();
  while (n != 0 && static_cast<unsigned char>(line[n - 1]) <= ' ') --n;
  run.output.WriteLine(line.substr(0, n));
  return LineAction::kNext;
}
LineAction CollapseUnicodeLine(std::string_view line, Run& run) {
  char* out = run.output.Reserve(kUnicodeRoom);
  const size_t n = CollapseSpacesInBlock(line, out);
  run.output.CommitLine(out, n);
  return LineAction::kNext;
}
LineAction NumberUnicodeLine(std::string_view line, Run& run) {
  char* out = run.output.Reserve(kUnicodeRoom);
  const size_t n = PrefixLineNumberText(line, run.line_counter, out);
  run.output.CommitLine(out, n);
  return LineAction::kNext;
}
LineAction ReverseUnicodeLine(std::string_view line, Run& run) {
  return WriteUnicodeLine<ReverseClusters>(line, run);
}
LineAction SoundexUnicodeLine(std::string_view line, Run& run) {
  return WriteUnicodeLine<PrefixSoundexText>(line, run);
}
LineAction UpperUnicodeLine(std::string_view line, Run& run) {
  return WriteUnicodeLine<UpperText>(line, run);
}
void CapitaliseUnicodeBlock(std::string_view lines, Run& run) {
  WriteUnicodeBlock<CapitaliseText>(lines, run);
}
void LowerUnicodeBlock(std::string_view lines, Run& run) { WriteUnicodeBlock<LowerText>(lines, run); }
void UpperUnicodeBlock(std::string_view lines, Run& run) { WriteUnicodeBlock<UpperText>(lines, run); }

LineAction CenterLine(std::string_view line, Run& run) {
  if (line.size() > kCenterWidth) return StopAtLongLine(run);
  return WriteInPlace(run, [&](char* out) { return CenterText(line, kCenterWidth, ' ', out); });
}

LineAction CenterUnicodeLine(std::string_view line, Run& run) {
  const size_t columns = utf8::DisplayWidth(line);
  if (columns > kCenterWidth) return StopAtLongLine(run);
  char* out = run.output.Reserve(kUnicodeRoom + kCenterWidth);
  const size_t left = (kCenterWidth - columns) / 2;
  const size_t right = kCenterWidth - columns - left;
  std::memset(out, ' ', left);
  std::memcpy(out + left, line.data(), line.size());
  std::memset(out + left + line.size(), ' ', right);
  const size_t n = left + line.size() + right;
  run.output.CommitLine(out, n);
  return LineAction::kNext;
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
