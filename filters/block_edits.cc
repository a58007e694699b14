/*
 * Applies the edits of F, R, H, J and P to whole runs of lines at once. Each public run function
 * calls through a constant that pairs a plain form with a vector kernel. The plain forms let
 * TakeRegularRun find the regular lines at the start and pass them to a transform that reports the
 * bytes it wrote.
 */
#include "filters/block_edits.h"

#include <cstdint>
#include <cstring>

#include "filters/simple_transforms.h"
#include "simd/dispatch.h"

namespace zev {

size_t TrimLeadingInRun(std::string_view lines, char* out) {
  const char* p = lines.data();
  const char* e = p + lines.size();
  size_t n = 0;
  // The block starts a line, and each pair found is an LF and the start of
  // the next line.
  const char* start = p;
  for (;;) {
    while (start != e && IsBlankInLine(static_cast<unsigned char>(*start))) ++start;
    // Lines that start without a blank need no edit, so they are copied together with the line
    // before them. With "  ab", "cd" and " e", the first copy takes "ab" and "cd" with their line
    // ends (8 bytes), the second "e" (3): 11 bytes from 14.
    const char* lf = FindBlankPair(start, e, false);
    const char* keep_end = lf == e ? e : lf + 1;
    // memcpy needs separate buffers, so `out` must not overlap `lines`.
    std::memcpy(out + n, start, static_cast<size_t>(keep_end - start));
    n += static_cast<size_t>(keep_end - start);
    if (lf == e) return n;
    start = keep_end;
  }
}

namespace {

#define ZEV_KERNELS "text/line_blocks.inc"
#define ZEV_KERNELS_2 "filters/block_edits.inc"
#include "simd/per_level.inc"

// The plain level: the lines found byte by byte, then the run transform.
size_t ReverseTextInRun(std::string_view lines, char* out) {
  return ForEachLineOfRun(lines, out,
                          [](std::string_view line, char* to) { return ReverseText(line, to); });
}

// The plain level: the regular lines at the start, then the run transform.
RunResult CapitaliseWordsRunPlain(const char* in, size_t n, char* out) {
  return TakeRegularRun(std::string_view(in, n), out, [](std::string_view lines, char* to) {
    CapitaliseWordsInRun(lines, to);
    // Capitalising changes letters but not their number, so the size written is the size read.
    return lines.size();
  });
}
RunResult ReverseTextRunPlain(const char* in, size_t n, char* out) {
  return TakeRegularRun(std::string_view(in, n), out, ReverseTextInRun);
}
RunResult TrimTrailingRunPlain(const char* in, size_t n, char* out) {
  return TakeRegularRun(std::string_view(in, n), out, TrimTrailingInRun);
}
RunResult CollapseSpacesRunPlain(const char* in, size_t n, char* out) {
  return TakeRegularRun(std::string_view(in, n), out, CollapseSpacesInRun);
}
RunResult TrimLeadingRunPlain(const char* in, size_t n, char* out) {
  return TakeRegularRun(std::string_view(in, n), out, TrimLeadingInRun);
}

// Both forms of a pair must follow the same rule, but they may stop at different places: a line of
// 300 characters ending in CR LF is left by the plain form and cut to 255 by the vector one.
constexpr auto kCapitalise = ZEV_PER_LEVEL(CapitaliseWordsRunPlain, CapitaliseWordsRun);
constexpr auto kReverse = ZEV_PER_LEVEL(ReverseTextRunPlain, ReverseTextRun);
constexpr auto kTrimTrailing = ZEV_PER_LEVEL(TrimTrailingRunPlain, TrimTrailingRun);
constexpr auto kCollapseSpaces = ZEV_PER_LEVEL(CollapseSpacesRunPlain, CollapseSpacesRun);
constexpr auto kTrimLeading = ZEV_PER_LEVEL(TrimLeadingRunPlain, TrimLeadingRun);

}  // namespace

RunResult CapitaliseWordsRun(std::string_view bytes, char* out) {
  return kCapitalise(bytes.data(), bytes.size(), out);
}

RunResult ReverseTextRun(std::string_view bytes, char* out) {
  return kReverse(bytes.data(), bytes.size(), out);
}

RunResult TrimTrailingRun(std::string_view bytes, char* out) {
  return kTrimTrailing(bytes.data(), bytes.size(), out);
}

RunResult CollapseSpacesRun(std::string_view bytes, char* out) {
  return kCollapseSpaces(bytes.data(), bytes.size(), out);
}

RunResult TrimLeadingRun(std::string_view bytes, char* out) {
  return kTrimLeading(bytes.data(), bytes.size(), out);
}

}  // namespace zev
