// The text format every option reads and writes.
//
// A line ends at CR LF, at a lone CR or at a lone LF; the text ends at its
// physical end or at its first byte 26 (Ctrl-Z), and a last line without a
// line end is still a line. A line is handled up to 255 characters (bytes
// in code page 437 text, code points in UTF-8 text); the rest of a longer
// line is skipped. A run writes every line with one line end, CR LF unless
// the input's first line end is a lone LF.
#ifndef ZEV_TEXT_TEXT_FORMAT_H_
#define ZEV_TEXT_TEXT_FORMAT_H_

#include <cstddef>
#include <cstdint>

namespace zev {

// The end-of-text mark: nothing after the first one is part of the text.
inline constexpr char kEndOfFileMark = 26;

// The most characters of a line that are kept.
inline constexpr size_t kLineLimit = 255;

// The line end a run writes after each line.
enum class LineEnd : uint8_t {
  kCrLf,  // CR LF: DOS files, files whose first line ends with a CR, files without a line end
  kLf,    // a lone LF: files whose first line ends so
};

enum class TextEncoding {
  kUndecided,    // no byte of 128 or more has come yet: plain ASCII so far
  kUtf8,         // UTF-8 text
  kCodePage437,  // every other input
};

// What a pass over a run of whole regular lines did (the run kernels of the
// line rules, text/line_engine.h): the input bytes of the whole lines it
// took from the start of what it was given, the output bytes it made of
// them, and how many of those lines it cut to 255 characters.
struct RunResult {
  size_t taken = 0;
  size_t written = 0;
  size_t lines_cut = 0;
};

}  // namespace zev

#endif  // ZEV_TEXT_TEXT_FORMAT_H_
