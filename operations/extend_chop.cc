#include "operations/extend_chop.h"

#include <cstring>
#include <string>

#include "driver/number_prompt.h"
#include "driver/screen.h"
#include "toolkit/case_map.h"
#include "toolkit/number_text.h"

namespace zev {

SplitText SplitAtWordBoundary(std::string_view text, size_t width, bool fill_head) {
  // Positions are 1-based: text[p - 1] is the character at p, 0 is before
  // the first.
  const size_t length = text.size();
  size_t p = length;
  if (length > width) {
    p = width;
    while (p <= length && text[p - 1] != ' ') ++p;
    if (p > length) p = length;
    while (p > 0 && text[p - 1] == ' ') --p;
    if (p > width) {
      // The word at the width runs past it: break before it if anything
      // but spaces precedes it, else cut it hard.
      while (p > 0 && text[p - 1] != ' ') --p;
      if (p == 0) {
        p = width;
      } else {
        while (p > 0 && text[p - 1] == ' ') --p;
      }
    }
  }
  SplitText split;
  split.head.Assign(text.substr(0, p));
  size_t rest = p;
  while (rest < length && text[rest] == ' ') ++rest;
  split.rest.Assign(text.substr(rest));
  if (fill_head && split.head.size() < width) {
    size_t have = split.head.size();
    size_t want = width < ShortString::kMaxLength ? width : ShortString::kMaxLength;
    std::memset(split.head.data() + have, ' ', want - have);
    split.head.Resize(want);
  }
  return split;
}

namespace {

// Writes one work line brought to `length`; a chopped line is followed by an
// empty line, and its cut-off text goes to `carry`. True when a carry is
// pending.
bool WriteWorkLine(std::string_view work, size_t length, TextWriter& output, ShortString& carry) {
  if (work.size() > length) {
    SplitText split = SplitAtWordBoundary(work, length, false);
    output.WriteLine(split.head);
    if (split.rest.empty()) return false;
    output.WriteLine({});
    carry = split.rest;
    return true;
  }
  if (work.size() == length) {
    output.WriteLine(work);
    return false;
  }
  ShortString extended(work);
  std::memset(extended.data() + work.size(), ' ', length - work.size());
  extended.Resize(length);
  output.WriteLine(extended);
  return false;
}

}  // namespace

int ExtendChopLines(Run& run) {
  std::optional<int32_t> target =
      AskNumberInRange(run, "Enter desired length for lines in output file (1-254): ", 1, 254);
  if (!target) {
    run.input.Close();
    run.output.Close();
    return ReportKeyboardInputEnded(run);
  }
  const size_t length = static_cast<size_t>(*target);
  TextReader& input = run.input;
  TextWriter& output = run.output;
  input.Rewind();
  ShortString carry;
  ShortString work;
  bool pending = false;
  while (!input.AtEnd()) {
    std::string_view line = input.ReadLine(ShortString::kMaxLength);
    if (pending) {
      work = carry;
      work.Append(' ');
      work.Append(line);
      pending = WriteWorkLine(work, length, output, carry);
    } else {
      pending = WriteWorkLine(line, length, output, carry);
    }
  }
  // The text still carried is a work line of its own, without a joining
  // space; each chop of it leaves a shorter carry, so this ends.
  while (pending) {
    work = carry;
    pending = WriteWorkLine(work, length, output, carry);
  }
  input.Close();
  output.Close();
  if (run.Interactive()) {
    ShowStatus(" All lines in " + UpperAsciiName(run.output_name) + " are now " +
               std::string(NumberToText(*target).View()) + " characters in length.");
  }
  return kExitSuccess;
}

}  // namespace zev
