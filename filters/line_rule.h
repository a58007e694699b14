// A line filter as the line engine (text/line_engine.h) takes it: one
// description of the forms of its rule, which the filter exports and the
// option table names.
//
// For each encoding of the text (code page 437, UTF-8) a rule has a line
// form, which makes one output line of one input line, and may have run
// kernels, which take the whole regular lines at the start of the bytes the
// reader holds in the same pass in which they transform them: one for runs
// that write CR LF, one for runs that write a lone LF. The line end is the
// engine's choice of kernel, not a parameter of one.
#ifndef ZEV_FILTERS_LINE_RULE_H_
#define ZEV_FILTERS_LINE_RULE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "filters/unicode_transforms.h"
#include "session/outcome.h"
#include "text/line_engine.h"
#include "text/text_format.h"

namespace zev {

// What the line loop keeps from one line to the next.
struct LineLoopState {
  int64_t line_counter = 0;  // option N's running number
  Outcome stop;              // the end of a run that a filter stopped
};

// The room a line form has at `out`: the longest line of UTF-8 text,
// centred on 80 columns.
inline constexpr size_t kLineFormRoom = kUnicodeLineRoom + 80;

// The forms of a rule for one encoding (see text/line_engine.h): its line
// form, and its run kernels for runs that write CR LF and a lone LF.
using LineForms = LineFormsOf<LineLoopState>;
using LineForm = LineForms::Line;
using RunKernel = LineForms::Kernel;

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

// A kernel that takes whole regular lines and says what it took and wrote
// as a length and a count, as a kernel.
template <size_t (*Kernel)(std::string_view bytes, char* out, size_t& written)>
RunResult CountedKernelOf(std::string_view bytes, char* out, LineLoopState&) {
  RunResult done;
  done.taken = Kernel(bytes, out, done.written);
  return done;
}

// A kernel of CR LF runs that keeps no state, as a kernel.
template <RunResult (*Kernel)(std::string_view bytes, char* out)>
RunResult CrLfKernelOf(std::string_view bytes, char* out, LineLoopState&) {
  return Kernel(bytes, out);
}

// A kernel for both line ends, `lf_ends` for runs that write a lone LF, as
// the kernel of one of them.
template <RunResult (*Kernel)(std::string_view bytes, char* out, bool lf_ends), bool kLfEnds>
RunResult KernelOf(std::string_view bytes, char* out, LineLoopState&) {
  return Kernel(bytes, out, kLfEnds);
}

// A transform of whole regular CR LF lines as a kernel for CR LF runs.
template <size_t (*Transform)(std::string_view lines, char* out)>
inline constexpr RunKernel kRegularRunKernel = RegularRunKernel<LineLoopState, Transform>;

}  // namespace zev

#endif  // ZEV_FILTERS_LINE_RULE_H_
