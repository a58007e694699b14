// The line engine: runs a line rule over the lines of a text, from the
// read position to the end of the text.
//
// A rule comes in forms for each encoding. Its line form makes one output
// line of one input line (cut to 255 characters by the reader, which counts
// the lines it cuts). Its run kernels take, in one pass, the whole regular
// lines at the start of what the reader holds (each ends in the line end of
// the run, holds no 26 and no other CR or LF) and transform them: one
// kernel for runs that write CR LF, one for runs that write a lone LF, each
// optional. The engine chooses the forms for every step, as the reader
// decides the encoding, hands the buffered bytes to the kernel of the run's
// line end and, where the kernel takes nothing, the next line to the line
// form; it sizes what a kernel gets to the room left in the output, so that
// a kernel whose output grows does not empty the buffer at every call.
#ifndef ZEV_TEXT_LINE_ENGINE_H_
#define ZEV_TEXT_LINE_ENGINE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/line_scan.h"
#include "text/text_format.h"
#include "text/text_reader.h"
#include "text/text_writer.h"

namespace zev {

// What a line form returns besides a length: the line gives no output
// line (Z's empty lines), or the run ends at it (C's line longer than 80
// characters).
inline constexpr size_t kNoLine = SIZE_MAX;
inline constexpr size_t kEndRun = SIZE_MAX - 1;

// The forms of a rule for one encoding; `State` is what the run keeps from
// one line to the next.
template <typename State>
struct LineFormsOf {
  // Writes what the rule makes of `line` (at most 255 characters, without
  // its line end) at `out`; returns its length in bytes, or kNoLine, or
  // kEndRun.
  using Line = size_t (*)(std::string_view line, char* out, State& state);
  // Takes whole regular lines at the start of `bytes` and writes for each
  // what the line form writes and the run's line end, at `out`, which has
  // room for `growth` times the bytes. Says how many input bytes of whole
  // lines it took (any prefix of them, 0 included), how many output bytes
  // they made and how many of them it cut to 255 characters; what it wrote
  // past those is not committed, and `state` must be left as the lines
  // taken leave it.
  using Kernel = RunResult (*)(std::string_view bytes, char* out, State& state);

  Line line = nullptr;
  Kernel crlf = nullptr;  // runs of lines that end in CR LF
  Kernel lf = nullptr;    // runs of lines that end in a lone LF
  // How many times its input a kernel writes at most.
  size_t growth = 1;

  Kernel KernelFor(LineEnd end) const { return end == LineEnd::kLf ? lf : crlf; }
};

// The run of whole regular CR LF lines at the start of `bytes`, found by
// RegularRunLength, through `transform(lines, out)`, which writes what the
// line form writes for each line, CR LF after it, and returns the bytes it
// wrote.
template <typename Transform>
RunResult TakeRegularRun(std::string_view bytes, char* out, Transform transform) {
  const size_t taken = RegularRunLength(bytes.data(), bytes.size());
  return {taken, taken == 0 ? 0 : transform(bytes.substr(0, taken), out)};
}

// Such a transform as a kernel for CR LF runs.
template <typename State, size_t (*Transform)(std::string_view lines, char* out)>
RunResult RegularRunKernel(std::string_view bytes, char* out, State&) {
  return TakeRegularRun(bytes, out, Transform);
}

// The fewest input bytes worth a call of a kernel.
inline constexpr size_t kLeastKernelInput = 4096;

// Writes what `forms` make of `line`, and the run's line end; false when
// the rule ended the run. `line_room`: the most a line form writes.
template <typename State>
bool WriteFormLine(const LineFormsOf<State>& forms, std::string_view line, TextWriter& output,
                   size_t line_room, State& state) {
  char* out = output.Reserve(line_room + 2);
  const size_t n = forms.line(line, out, state);
  if (n == kNoLine) return true;
  if (n == kEndRun) return false;
  output.CommitLine(out, n);
  return true;
}

// Runs the rule (its forms for code page 437 text and for UTF-8 text) over
// the lines of `input` up to the end of the text, into `output`, which
// writes the run's line end; false when a line form ended the run (returned
// kEndRun). The lines that a kernel cuts are counted by the reader, as
// those that it cuts itself.
template <typename State>
bool RunLines(TextReader& input, TextWriter& output, const LineFormsOf<State>& code_page_437,
              const LineFormsOf<State>& utf8, size_t line_room, State& state) {
  const LineEnd end = output.line_end();
  while (!input.AtEnd()) {
    // The reader has decided the encoding of every byte it holds, so the
    // forms for the lines it hands out next are chosen here.
    const LineFormsOf<State>& forms = input.Utf8() ? utf8 : code_page_437;
    const auto kernel = forms.KernelFor(end);
    if (kernel == nullptr && input.encoding() != TextEncoding::kUndecided) {
      // The forms stay what they are: line after line to the end.
      do {
        if (!WriteFormLine(forms, input.ReadLine(kLineLimit), output, line_room, state))
          return false;
      } while (!input.AtEnd());
      return true;
    }
    if (kernel != nullptr) {
      // Below a floor of room the output buffer is emptied and the whole
      // of it used.
      size_t room = output.Room();
      if (room / forms.growth < kLeastKernelInput) room = TextWriter::kBufferSize;
      std::string_view bytes = input.Buffered(room / forms.growth);
      if (!bytes.empty()) {
        const RunResult done = kernel(bytes, output.Reserve(bytes.size() * forms.growth), state);
        if (done.taken != 0) {
          output.Commit(done.written);
          input.Skip(done.taken, done.lines_cut);
          continue;
        }
      }
    }
    std::string_view line = input.ReadLine(kLineLimit);
    if (!WriteFormLine(input.Utf8() ? utf8 : code_page_437, line, output, line_room, state))
      return false;
  }
  return true;
}

}  // namespace zev

#endif  // ZEV_TEXT_LINE_ENGINE_H_
