#include "filters/block_edits.h"

#include <cstdint>
#include <cstring>

#include "filters/simple_transforms.h"
#include "simd/dispatch.h"

namespace zev {

size_t TrimLeadingInBlock(std::string_view lines, char* out) {
  const char* p = lines.data();
  const char* e = p + lines.size();
  size_t n = 0;
  // The block starts a line, and each pair found is an LF and the start of
  // the next line.
  const char* start = p;
  for (;;) {
    while (start != e && IsBlankInLine(static_cast<unsigned char>(*start))) ++start;
    const char* lf = FindBlankPair(start, e, false);
    const char* keep_end = lf == e ? e : lf + 1;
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

// The plain level: the lines found byte by byte, then the block form.
size_t ReverseLinesInBlock(std::string_view lines, char* out) {
  return ForEachRegularLine(lines, out,
                            [](std::string_view line, char* to) { return ReverseText(line, to); });
}

// The plain level: the regular lines at the start, then the block form.
FusedResult CapitaliseLinesPlain(const char* in, size_t n, char* out) {
  return FuseBlockForm(std::string_view(in, n), out, [](std::string_view lines, char* to) {
    CapitaliseWordsInBlock(lines, to);
    return lines.size();
  });
}
FusedResult ReverseLinesPlain(const char* in, size_t n, char* out) {
  return FuseBlockForm(std::string_view(in, n), out, ReverseLinesInBlock);
}
FusedResult TrimTrailingPlain(const char* in, size_t n, char* out) {
  return FuseBlockForm(std::string_view(in, n), out, TrimTrailingInBlock);
}
FusedResult CollapseSpacesPlain(const char* in, size_t n, char* out) {
  return FuseBlockForm(std::string_view(in, n), out, CollapseSpacesInBlock);
}
FusedResult TrimLeadingPlain(const char* in, size_t n, char* out) {
  return FuseBlockForm(std::string_view(in, n), out, TrimLeadingInBlock);
}

constexpr auto kCapitalise = ZEV_PER_LEVEL(CapitaliseLinesPlain, CapitaliseRegular);
constexpr auto kReverse = ZEV_PER_LEVEL(ReverseLinesPlain, ReverseRegular);
constexpr auto kTrimTrailing = ZEV_PER_LEVEL(TrimTrailingPlain, TrimTrailingRegular);
constexpr auto kCollapseSpaces = ZEV_PER_LEVEL(CollapseSpacesPlain, CollapseSpacesRegular);
constexpr auto kTrimLeading = ZEV_PER_LEVEL(TrimLeadingPlain, TrimLeadingRegular);

}  // namespace

FusedResult CapitaliseWordsFused(std::string_view bytes, char* out) {
  return kCapitalise(bytes.data(), bytes.size(), out);
}

FusedResult ReverseTextFused(std::string_view bytes, char* out) {
  return kReverse(bytes.data(), bytes.size(), out);
}

FusedResult TrimTrailingFused(std::string_view bytes, char* out) {
  return kTrimTrailing(bytes.data(), bytes.size(), out);
}

FusedResult CollapseSpacesFused(std::string_view bytes, char* out) {
  return kCollapseSpaces(bytes.data(), bytes.size(), out);
}

FusedResult TrimLeadingFused(std::string_view bytes, char* out) {
  return kTrimLeading(bytes.data(), bytes.size(), out);
}

}  // namespace zev
