#include "filters/center_line.h"

#include <bit>
#include <cstdint>

#include "session/outcome.h"
#include "simd/dispatch.h"
#include "text/text_format.h"
#include "toolkit/utf8.h"

namespace zev {

namespace {

// Centres the whole regular lines of at most 80 characters at the start of
// [begin, e) as CenterText does, 82 bytes each with the CR LF, one byte at
// a time, and stops at the first line that is longer or not regular;
// returns the input bytes of the lines done and sets `written`.
size_t CenterLinesRunPlain(const char* begin, const char* e, char* out, size_t& written) {
  const char* p = begin;
  char* const start = out;
  while (p != e) {
    const char* stop = p;
    while (stop != e && *stop != '\r' && *stop != '\n' && *stop != kEndOfFileMark) ++stop;
    const size_t length = static_cast<size_t>(stop - p);
    if (e - stop < 2 || stop[0] != '\r' || stop[1] != '\n' || length > kCenterWidth) break;
    CenterText(std::string_view(p, length), kCenterWidth, ' ', out);
    out[kCenterWidth] = '\r';
    out[kCenterWidth + 1] = '\n';
    out += kCenterWidth + 2;
    p = stop + 2;
  }
  written = static_cast<size_t>(out - start);
  return static_cast<size_t>(p - begin);
}

#define ZEV_KERNELS "text/line_blocks.inc"
#define ZEV_KERNELS_2 "filters/center_lines.inc"
#include "simd/per_level.inc"

constexpr auto kCenterLinesRun = ZEV_PER_LEVEL(CenterLinesRunPlain, CenterLinesRun);

}  // namespace

ShortString CenterText(std::string_view text, size_t width, char pad) {
  ShortString result;
  result.Resize(CenterText(text, width, pad, result.data()));
  return result;
}

size_t CenterLinesRun(std::string_view bytes, char* out, size_t& written) {
  const char* begin = bytes.data();
  const char* e = begin + bytes.size();
  return kCenterLinesRun(begin, e, out, written);
}

namespace {

// Ends the run at a line too long to centre; the lines centred so far stay
// in the output. On the command line the report continues the "Working..."
// line in the colours in force.
size_t StopAtLongLine(LineLoopState& state) {
  state.stop = Refused(" Error. Lines longer than 80 characters in this file.",
                       "Error. Input file has lines longer than 80 characters.\n"
                       "You may not use the C option on this file.\n");
  return kEndRun;
}

size_t CenterLine(std::string_view line, char* out, LineLoopState& state) {
  if (line.size() > kCenterWidth) return StopAtLongLine(state);
  return CenterText(line, kCenterWidth, ' ', out);
}

// A line of UTF-8 text is as long as the display columns it takes.
size_t CenterUtf8Line(std::string_view line, char* out, LineLoopState& state) {
  const size_t columns = utf8::DisplayWidth(line, kCenterWidth);
  if (columns > kCenterWidth) return StopAtLongLine(state);
  const size_t left = (kCenterWidth - columns) / 2;
  const size_t right = kCenterWidth - columns - left;
  if (line.size() <= kLineFormRoom - kCenterWidth - kCenterWidth / 2) {
    // Where the room allows, the spaces go in as 80 each side, the same
    // stores for every line, the line over them.
    std::memset(out, ' ', kCenterWidth);
    std::memcpy(out + left, line.data(), line.size());
    std::memset(out + left + line.size(), ' ', kCenterWidth);
  } else {
    std::memset(out, ' ', left);
    std::memcpy(out + left, line.data(), line.size());
    std::memset(out + left + line.size(), ' ', right);
  }
  return left + line.size() + right;
}

}  // namespace

const LineRule kCenterRule = {
    // The run kernel takes no line longer than 80 characters: such a line
    // goes to the line form, which stops the run.
    {.line = CenterLine, .crlf = CountedKernelOf<CenterLinesRun>, .growth = kCenterGrowth},
    {.line = CenterUtf8Line},
};

}  // namespace zev
