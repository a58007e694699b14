#include "filters/line_number.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "filters/unicode_transforms.h"
#include "simd/dispatch.h"
#include "text/text_format.h"
#include "toolkit/number_text.h"

namespace zev {

namespace {

// Writes the numbered form of a non-empty `line` to `out`: the `width`
// characters of `digits` (the text of `number`), the filler, the line, all
// cut at 255. Returns the length written.
inline size_t WriteNumbered(const char* digits, size_t width, int64_t number, std::string_view line,
                            char* out) {
  std::memcpy(out, digits, width);
  const size_t filler = number < 10 ? 3 : number < 100 ? 2 : 1;
  std::memset(out + width, ' ', filler);
  const size_t prefix = width + filler;
  const size_t room = ShortString::kMaxLength - prefix;
  const size_t kept = line.size() < room ? line.size() : room;
  CopyChars(out + prefix, line.data(), kept);
  return prefix + kept;
}

// The prefix of the next numbered line, the number and its filler, counted
// up in place rather than formatted again for every line. The last digit
// is kept apart and stored after the others: it changes on every line, and
// a prefix read back from memory right after one of its bytes was stored
// waits for the store.
class NumberPrefix {
 public:
  explicit NumberPrefix(int64_t next) : next_(next) {
    std::memset(text_, ' ', sizeof(text_));
    digits_ = FormatNumber(next, text_);
    last_ = text_[digits_ - 1];
    Measure();
  }
  int64_t next() const { return next_; }
  size_t digits() const { return digits_; }
  // The lines that can be counted on before the last digit passes 9: from
  // 1 (it is 9) to 10 (it is 0).
  size_t LinesBeforeCarry() const { return static_cast<size_t>('9' - last_) + 1; }
  // Writes the prefix to `out`, and up to 16 bytes past it that the line
  // goes over; returns its length.
  size_t StoreTo(char* out) const {
    std::memcpy(out, text_, 16);
    if (length_ > 16) std::memcpy(out + 16, text_ + 16, length_ - 16);
    out[digits_ - 1] = last_;
    return length_;
  }
  // `lines` up, fewer than LinesBeforeCarry().
  void Skip(size_t lines) {
    next_ += static_cast<int64_t>(lines);
    last_ = static_cast<char>(last_ + static_cast<int>(lines));
  }
  // One up: trailing 9s become 0s, then a digit goes up or, where all
  // were 9s, the number is a 1 and one more 0 (a counter has at most 19
  // digits, so there is room). text_[digits_ - 1] is not kept.
  void CountOn() {
    ++next_;
    if (last_ != '9') {
      ++last_;
      return;
    }
    last_ = '0';
    size_t d = digits_ - 1;
    while (d != 0 && text_[d - 1] == '9') text_[--d] = '0';
    if (d != 0) {
      ++text_[d - 1];
      return;
    }
    text_[digits_ - 1] = '0';
    text_[0] = '1';
    ++digits_;
    Measure();
  }

 private:
  // Three spaces after one digit, two after two, one after more.
  void Measure() { length_ = digits_ < 3 ? 4 : digits_ + 1; }

  char text_[32];
  size_t digits_;
  size_t length_;
  char last_;
  int64_t next_;
};

namespace plain {
#include "filters/line_number_lines.inc"
}  // namespace plain

#define ZEV_KERNELS "text/line_blocks.inc"
#define ZEV_KERNELS_2 "filters/line_copy.inc"
#define ZEV_KERNELS_3 "filters/line_number_lines.inc"
#define ZEV_KERNELS_4 "filters/prefix_lines.inc"
#define ZEV_KERNELS_5 "filters/line_number_fused.inc"
#include "simd/per_level.inc"

constexpr auto kNumberRun = ZEV_PER_LEVEL(plain::NumberLineByLine, NumberRun);

}  // namespace

size_t PrefixLineNumber(std::string_view line, int64_t& line_counter, char* out) {
  if (line.empty()) return 0;
  ++line_counter;
  char digits[20];
  return WriteNumbered(digits, FormatNumber(line_counter, digits), line_counter, line, out);
}

ShortString PrefixLineNumber(std::string_view line, int64_t& line_counter) {
  ShortString result;
  result.Resize(PrefixLineNumber(line, line_counter, result.data()));
  return result;
}

RunResult PrefixLineNumbersRun(std::string_view bytes, int64_t& line_counter, char* out) {
  NumberPrefix number(line_counter + 1);
  const char* p = bytes.data();
  const char* e = p + bytes.size();
  RunResult done;
  done.taken = kNumberRun(number, p, e, out, done.written, done.lines_cut);
  line_counter = number.next() - 1;
  return done;
}

namespace {

size_t NumberLine(std::string_view line, char* out, LineLoopState& state) {
  return PrefixLineNumber(line, state.line_counter, out);
}

size_t NumberUtf8Line(std::string_view line, char* out, LineLoopState& state) {
  return PrefixLineNumberText(line, state.line_counter, out);
}

RunResult NumberKernel(std::string_view bytes, char* out, LineLoopState& state) {
  return PrefixLineNumbersRun(bytes, state.line_counter, out);
}

template <bool kLfEnds>
RunResult NumberUtf8Kernel(std::string_view bytes, char* out, LineLoopState& state) {
  return PrefixLineNumbersTextRun(bytes, state.line_counter, out, kLfEnds);
}

}  // namespace

const LineRule kNumberRule = {
    {.line = NumberLine, .crlf = NumberKernel, .growth = kNumberedGrowth},
    {.line = NumberUtf8Line,
     .crlf = NumberUtf8Kernel<false>,
     .lf = NumberUtf8Kernel<true>,
     .growth = kNumberedGrowth},
};

}  // namespace zev
