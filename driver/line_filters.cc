/*
 * Connects the text transforms to the line loop in three shapes: one line, a block of whole lines,
 * or a fused form over raw input bytes. Line forms write or pass one line to the output with the
 * run's line end and tell the loop whether to go on. Block forms reserve room, write text that
 * already holds its line ends and commit the byte count. Fused forms never touch the writer: the
 * loop reserves `out` beforehand, then commits and skips by the two counts they return.
 * LineLoopState carries the line counter and the reason for a stop from call to call.
 */
#include "driver/line_filters.h"

#include <cstring>

#include "filters/block_edits.h"
#include "filters/center_line.h"
#include "filters/line_number.h"
#include "filters/simple_transforms.h"
#include "filters/soundex.h"
#include "filters/unicode_transforms.h"
#include "session/outcome.h"
#include "toolkit/case_map.h"
#include "toolkit/utf8.h"

namespace zev {

namespace {

// Room for the longest line a filter writes, and its line end.
constexpr size_t kLineRoom = ShortString::kMaxLength + 2;

// Lets `transform(out)` write one line straight into the output buffer and
// ends it with the run's line end.
template <typename Transform>
LineAction WriteInPlace(TextWriter& output, Transform transform) {
  // The room must be reserved before `transform` runs, since it writes through `out` with no check
  // of its own. It may write up to kMaxLength bytes; the other two bytes are for CR LF.
  char* out = output.Reserve(kLineRoom);
  output.CommitLine(out, transform(out));
  return LineAction::kNext;
}

// `upper` must agree with `map`, because it picks the routine that the map is handed to. Mapping
// is byte for byte, so the result is as long as the line, and callers must cut the line to
// kMaxLength first to stay within the room WriteInPlace reserves.
LineAction MapLine(const ByteMap& map, bool upper, std::string_view line, TextWriter& output) {
  return WriteInPlace(output, [&](char* out) {
    // The lines that reach here one by one are mostly the long ones.
    if (upper) {
      MapUpperInBlock(map, line, out);
    } else {
      MapLowerInBlock(map, line, out);
    }
    return line.size();
  });
}

// Room for the longest line of UTF-8 text a filter writes, and its line end.
constexpr size_t kUnicodeRoom = kUnicodeLineRoom + 2;

// The transform is a template argument, so each use names its function at compile time. It returns
// the bytes written, which can differ from line.size(), as a changed character may take more or
// fewer bytes in UTF-8.
template <size_t (*Transform)(std::string_view, char*)>
LineAction WriteUnicodeLine(std::string_view line, TextWriter& output) {
  char* out = output.Reserve(kUnicodeRoom);
  const size_t n = Transform(line, out);
  output.CommitLine(out, n);
  return LineAction::kNext;
}

template <size_t (*Transform)(std::string_view, char*)>
void WriteUnicodeBlock(std::string_view lines, TextWriter& output) {
  // Reserve runs first, as an argument of the transform, and Commit last, with the count the
  // transform returns. The block brings its own line ends, so none is added here. The room is
  // multiplied because a letter can need more bytes in its other case.
  output.Commit(Transform(lines, output.Reserve(lines.size() * kCaseMapGrowth)));
}

// Ends the run at a line too long to centre; the lines centred so far stay
// in the output. On the command line the report continues the "Working..."
// line in the colours in force.
LineAction StopAtLongLine(LineLoopState& state) {
  // The stop must be stored before kEnd is returned: the line loop moves state.stop out as the
  // outcome of the run as soon as it sees kEnd.
  state.stop = Refused(" Error. Lines longer than 80 characters in this file.",
                       "Error. Input file has lines longer than 80 characters.\n"
                       "You may not use the C option on this file.\n");
  return LineAction::kEnd;
}

}  // namespace

LineAction CapitaliseUnicodeLine(std::string_view line, TextWriter& output, LineLoopState&) {
  return WriteUnicodeLine<CapitaliseText>(line, output);
}
LineAction LowerUnicodeLine(std::string_view line, TextWriter& output, LineLoopState&) {
  return WriteUnicodeLine<LowerText>(line, output);
}
// H and J change only blanks and spaces; the reader has cut the line at
// 255 characters already, so nothing is cut here.
LineAction TrimUnicodeLine(std::string_view line, TextWriter& output, LineLoopState&) {
  // Every byte up to the space counts as blank, so tabs and other control characters go too: "ab",
  // a space and a tab leave n = 2. The cast matters where char is signed, as the bytes of a
  // non-ASCII character would otherwise be negative and be trimmed away. A line of blanks alone
  // ends at n = 0 and is written as an empty line.
  size_t n = line.size();
  while (n != 0 && static_cast<unsigned char>(line[n - 1]) <= ' ') --n;
  output.WriteLine(line.substr(0, n));
  return LineAction::kNext;
}
// Working on bytes is enough for UTF-8 here, since the space byte never occurs inside a multi-byte
// character. The block routine serves for a single line because CommitLine adds the line end
// afterwards.
LineAction CollapseUnicodeLine(std::string_view line, TextWriter& output, LineLoopState&) {
  char* out = output.Reserve(kUnicodeRoom);
  const size_t n = CollapseSpacesInBlock(line, out);
  output.CommitLine(out, n);
  return LineAction::kNext;
}
// The counter lives in the loop's state and not here, because the loop may move between line,
// block and fused forms within one run and the numbers have to run on.
LineAction NumberUnicodeLine(std::string_view line, TextWriter& output, LineLoopState& state) {
  char* out = output.Reserve(kUnicodeRoom);
  const size_t n = PrefixLineNumberText(line, state.line_counter, out);
  output.CommitLine(out, n);
  return LineAction::kNext;
}
LineAction ReverseUnicodeLine(std::string_view line, TextWriter& output, LineLoopState&) {
  return WriteUnicodeLine<ReverseClusters>(line, output);
}
LineAction SoundexUnicodeLine(std::string_view line, TextWriter& output, LineLoopState&) {
  return WriteUnicodeLine<PrefixSoundexText>(line, output);
}
LineAction UpperUnicodeLine(std::string_view line, TextWriter& output, LineLoopState&) {
  return WriteUnicodeLine<UpperText>(line, output);
}
void CapitaliseUnicodeBlock(std::string_view lines, TextWriter& output, LineLoopState&) {
  WriteUnicodeBlock<CapitaliseText>(lines, output);
}
void LowerUnicodeBlock(std::string_view lines, TextWriter& output, LineLoopState&) {
  WriteUnicodeBlock<LowerText>(lines, output);
}
void UpperUnicodeBlock(std::string_view lines, TextWriter& output, LineLoopState&) {
  WriteUnicodeBlock<UpperText>(lines, output);
}

// One byte is one column in this form, so the size is the width. A line of exactly kCenterWidth
// passes; one more byte ends the run.
LineAction CenterLine(std::string_view line, TextWriter& output, LineLoopState& state) {
  if (line.size() > kCenterWidth) return StopAtLongLine(state);
  return WriteInPlace(output, [&](char* out) { return CenterText(line, kCenterWidth, ' ', out); });
}

// The limit applies to display columns, not bytes, so a line with more than kCenterWidth bytes can
// still be centred.
LineAction CenterUnicodeLine(std::string_view line, TextWriter& output, LineLoopState& state) {
  const size_t columns = utf8::DisplayWidth(line);
  if (columns > kCenterWidth) return StopAtLongLine(state);
  // The padding comes on top of the line's own bytes and can reach kCenterWidth for an empty line,
  // hence the extra room.
  char* out = output.Reserve(kUnicodeRoom + kCenterWidth);
  // The check above keeps these subtractions from wrapping below zero. An odd spare column goes to
  // the right: with a width of 80, a line of 75 columns in 77 bytes gets 2 spaces before and 3
  // after, 82 bytes in all.
  const size_t left = (kCenterWidth - columns) / 2;
  const size_t right = kCenterWidth - columns - left;
  std::memset(out, ' ', left);
  std::memcpy(out + left, line.data(), line.size());
  std::memset(out + left + line.size(), ' ', right);
  const size_t n = left + line.size() + right;
  output.CommitLine(out, n);
  return LineAction::kNext;
}

LineAction CapitaliseLine(std::string_view line, TextWriter& output, LineLoopState&) {
  return WriteInPlace(output, [&](char* out) { return CapitaliseWords(line, out); });
}

LineAction TrimLine(std::string_view line, TextWriter& output, LineLoopState&) {
  output.WriteLine(line.substr(0, TrimmedLength(line)));
  return LineAction::kNext;
}

LineAction CollapseLine(std::string_view line, TextWriter& output, LineLoopState&) {
  return WriteInPlace(output, [&](char* out) { return CollapseSpaces(line, out); });
}

// The cut keeps the line within the room MapLine reserves; substr leaves a shorter line as it is.
LineAction LowerLine(std::string_view line, TextWriter& output, LineLoopState&) {
  return MapLine(LowerNationalMap(), false, line.substr(0, ShortString::kMaxLength), output);
}

LineAction NumberLine(std::string_view line, TextWriter& output, LineLoopState& state) {
  return WriteInPlace(output,
                      [&](char* out) { return PrefixLineNumber(line, state.line_counter, out); });
}

LineAction ReverseLine(std::string_view line, TextWriter& output, LineLoopState&) {
  return WriteInPlace(output, [&](char* out) { return ReverseText(line, out); });
}

LineAction SoundexLine(std::string_view line, TextWriter& output, LineLoopState&) {
  return WriteInPlace(output, [&](char* out) { return PrefixSoundex(line, out); });
}

LineAction UpperLine(std::string_view line, TextWriter& output, LineLoopState&) {
  return MapLine(UpperNationalMap(), true, line.substr(0, ShortString::kMaxLength), output);
}

// A line counts as blank only when it has no bytes at all; one that holds just spaces is written
// unchanged.
LineAction ZapBlankLine(std::string_view line, TextWriter& output, LineLoopState&) {
  if (!line.empty()) output.WriteLine(line);
  return LineAction::kNext;
}

// A block is at most the writer's buffer, and no block filter writes more
// bytes than it reads.
void CollapseBlock(std::string_view lines, TextWriter& output, LineLoopState&) {
  output.Commit(CollapseSpacesInBlock(lines, output.Reserve(lines.size())));
}

// Capitals replace letters byte for byte, so the size of the block, line ends included, is also
// the size of the output. The lower and upper case blocks count in the same way.
void CapitaliseBlock(std::string_view lines, TextWriter& output, LineLoopState&) {
  CapitaliseWordsInBlock(lines, output.Reserve(lines.size()));
  output.Commit(lines.size());
}

void LowerBlock(std::string_view lines, TextWriter& output, LineLoopState&) {
  MapLowerInBlock(LowerNationalMap(), lines, output.Reserve(lines.size()));
  output.Commit(lines.size());
}

void NumberBlock(std::string_view lines, TextWriter& output, LineLoopState& state) {
  // ReadRegularLines keeps a block small enough for what it grows to.
  output.Commit(PrefixLineNumbersInBlock(lines, state.line_counter,
                                         output.Reserve(lines.size() * kNumberedGrowth)));
}

// The loop limits a block to the buffer size divided by the option's growth. That growth must be
// at least kSoundexGrowth, or the room asked for here could exceed the buffer.
void SoundexBlock(std::string_view lines, TextWriter& output, LineLoopState&) {
  output.Commit(PrefixSoundexInBlock(lines, output.Reserve(lines.size() * kSoundexGrowth)));
}

void TrimBlock(std::string_view lines, TextWriter& output, LineLoopState&) {
  output.Commit(TrimTrailingInBlock(lines, output.Reserve(lines.size())));
}

void UpperBlock(std::string_view lines, TextWriter& output, LineLoopState&) {
  MapUpperInBlock(UpperNationalMap(), lines, output.Reserve(lines.size()));
  output.Commit(lines.size());
}

void ZapBlankBlock(std::string_view lines, TextWriter& output, LineLoopState&) {
  output.Commit(DropEmptyLinesInBlock(lines, output.Reserve(lines.size())));
}

// The last argument tells whether lines end in a lone LF; false means CR LF. When nothing can be
// taken, the result's `taken` is 0 and the loop falls back to a block or a single line.
FusedResult LowerFused(std::string_view bytes, char* out, LineLoopState&) {
  return MapLowerFused(LowerNationalMap(), bytes, out, false);
}

FusedResult UpperFused(std::string_view bytes, char* out, LineLoopState&) {
  return MapUpperFused(UpperNationalMap(), bytes, out, false);
}

// Of the two flags, the first is true for code page text and false for UTF-8, and the second is
// true for lone LF line ends.
FusedResult ZapBlankFused(std::string_view bytes, char* out, LineLoopState&) {
  return DropEmptyLinesFused(bytes, out, true, false);
}

FusedResult ZapBlankUnicodeFused(std::string_view bytes, char* out, LineLoopState&) {
  return DropEmptyLinesFused(bytes, out, false, false);
}

// Block forms are not used in a run that writes a lone LF, so without a fused form such a run
// would go line by line.
FusedResult LowerLfFused(std::string_view bytes, char* out, LineLoopState&) {
  return MapLowerFused(LowerNationalMap(), bytes, out, true);
}

FusedResult UpperLfFused(std::string_view bytes, char* out, LineLoopState&) {
  return MapUpperFused(UpperNationalMap(), bytes, out, true);
}

FusedResult ZapBlankLfFused(std::string_view bytes, char* out, LineLoopState&) {
  return DropEmptyLinesFused(bytes, out, true, true);
}

FusedResult ZapBlankUnicodeLfFused(std::string_view bytes, char* out, LineLoopState&) {
  return DropEmptyLinesFused(bytes, out, false, true);
}

// The output can be longer than `bytes`, so `out` must have room for the growth of the case
// mapping, which the loop takes from the option's entry.
FusedResult LowerUnicodeFused(std::string_view bytes, char* out, LineLoopState&) {
  return LowerTextFused(bytes, out, false);
}

FusedResult UpperUnicodeFused(std::string_view bytes, char* out, LineLoopState&) {
  return UpperTextFused(bytes, out, false);
}

FusedResult LowerUnicodeLfFused(std::string_view bytes, char* out, LineLoopState&) {
  return LowerTextFused(bytes, out, true);
}

FusedResult UpperUnicodeLfFused(std::string_view bytes, char* out, LineLoopState&) {
  return UpperTextFused(bytes, out, true);
}

FusedResult CapitaliseFused(std::string_view bytes, char* out, LineLoopState&) {
  return CapitaliseWordsFused(bytes, out);
}

FusedResult CollapseFused(std::string_view bytes, char* out, LineLoopState&) {
  return CollapseSpacesFused(bytes, out);
}

FusedResult ReverseFused(std::string_view bytes, char* out, LineLoopState&) {
  return ReverseTextFused(bytes, out);
}

FusedResult ReverseUnicodeFused(std::string_view bytes, char* out, LineLoopState&) {
  return ReverseClustersFused(bytes, out, false);
}

FusedResult ReverseUnicodeLfFused(std::string_view bytes, char* out, LineLoopState&) {
  return ReverseClustersFused(bytes, out, true);
}

FusedResult TrimFused(std::string_view bytes, char* out, LineLoopState&) {
  return TrimTrailingFused(bytes, out);
}

// A fused result cannot say kEnd, so a line that is too wide can stop the run only through
// CenterLine, which the loop reaches once `taken` is 0.
FusedResult CenterFused(std::string_view bytes, char* out, LineLoopState&) {
  FusedResult done;
  done.taken = CenterRegularLines(bytes, out, done.written);
  return done;
}

// The counter must advance just for the lines taken, because the rest of `bytes` is offered again,
// to this form or to NumberLine, and would otherwise skip numbers.
FusedResult NumberFused(std::string_view bytes, char* out, LineLoopState& state) {
  FusedResult done;
  done.taken = PrefixLineNumbersRegular(bytes, state.line_counter, out, done.written);
  return done;
}

// The two counts differ because codes are added: `taken` is input used up, `written` is output
// produced, filled in through the reference during the call.
FusedResult SoundexFused(std::string_view bytes, char* out, LineLoopState&) {
  FusedResult done;
  done.taken = PrefixSoundexRegular(bytes, out, done.written);
  return done;
}

}  // namespace zev
