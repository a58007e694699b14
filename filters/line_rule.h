// A line filter as the line loop takes it: one description of the forms of
// its rule, which the filter exports and the option table names.
//
// For each encoding of the text (code page 437, UTF-8) a rule has a line
// form, which makes one output line of one input line, and may have a fused
// form, which takes the whole regular lines at the start of the bytes the
// reader holds in the same pass in which it transforms them (see
// filters/regular_lines.h), or else a block form for the runs of regular
// CR LF lines that the reader hands out. The line end the run writes is a
// parameter of the fused form, not a form of its own.
#ifndef ZEV_FILTERS_LINE_RULE_H_
#define ZEV_FILTERS_LINE_RULE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filters/regular_lines.h"
#include "filters/unicode_transforms.h"
#include "session/outcome.h"
#include "text/text_format.h"

namespace zev {

// What the line loop keeps from one line to the next.
struct LineLoopState {
  int64_t line_counter = 0;  // option N's running number
  Outcome stop;              // the end of a run that a filter stopped
};

// What a line form returns besides a length: the line gives no output
// line (Z's empty lines), or the run ends at it, its end in `state.stop`
// (C's line longer than 80 characters).
inline constexpr size_t kNoLine = SIZE_MAX;
inline constexpr size_t kEndRun = SIZE_MAX - 1;
// The room a line form has at `out`: the longest line of UTF-8 text,
// centred on 80 columns.
inline constexpr size_t kLineFormRoom = kUnicodeLineRoom + 80;

// Writes what the rule makes of `line` (at most 255 characters, without
// its line end) at `out`; returns its length in bytes, or kNoLine, or
// kEndRun.
using LineForm = size_t (*)(std::string_view line, char* out, LineLoopState& state);

// Takes the whole regular lines at the start of `bytes` (each ends in CR LF,
// or in a lone LF where `end` is LineEnd::kLf, and holds no 26) and writes
// for each what the line form writes and the line end `end`, at `out`, which
// has room for `growth` times the bytes. Says how many input bytes of whole
// regular lines it took (any prefix of them, 0 included) and how many
// output bytes they made; what it wrote past those is not committed, and
// `state` must be left as the lines taken leave it. The line loop reads the
// line after them with its line form.
using FusedForm = FusedResult (*)(std::string_view bytes, char* out, LineLoopState& state,
                                  LineEnd end);

// Writes for every line of a block of regular CR LF lines
// (TextReader::ReadRegularLines) what the line form writes, and CR LF;
// `out` has room for `growth` times the bytes. Returns the bytes written.
using BlockForm = size_t (*)(std::string_view lines, char* out);

// The forms of a rule for one encoding.
struct LineForms {
  LineForm line = nullptr;
  FusedForm fused = nullptr;
  // Whether `fused` takes runs that write a lone LF too, not only CR LF.
  bool fused_lf = false;
  // For runs of CR LF lines where there is no fused form.
  BlockForm block = nullptr;
  // How many times its input a fused or block form writes at most.
  size_t growth = 1;
};

struct LineRule {
  LineForms code_page_437;
  LineForms utf8;
  const LineForms& For(bool utf8_text) const { return utf8_text ? utf8 : code_page_437; }
};

// A pure line transform as a line form.
template <size_t (*Transform)(std::string_view line, char* out)>
size_t LineFormOf(std::string_view line, char* out, LineLoopState&) {
  return Transform(line, out);
}

// A fused form that takes CR LF runs alone and says what it took and wrote
// as a length and a count, as a fused form.
template <size_t (*Fused)(std::string_view bytes, char* out, size_t& written)>
FusedResult CrLfFusedFormOf(std::string_view bytes, char* out, LineLoopState&, LineEnd) {
  FusedResult done;
  done.taken = Fused(bytes, out, done.written);
  return done;
}

}  // namespace zev

#endif  // ZEV_FILTERS_LINE_RULE_H_
