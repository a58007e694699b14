#include "operations/extend_chop.h"

#include <cstring>
#include <string>

#include "toolkit/case_map.h"
#include "toolkit/number_text.h"

namespace zev {

SplitPoints FindSplitPoints(std::string_view text, size_t width) {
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
  size_t rest = p;
  while (rest < length && text[rest] == ' ') ++rest;
  return {p, rest};
}

SplitText SplitAtWordBoundary(std::string_view text, size_t width, bool fill_head) {
  const SplitPoints at = FindSplitPoints(text, width);
  SplitText split;
  split.head.Assign(text.substr(0, at.head_length));
  split.rest.Assign(text.substr(at.rest_start));
  if (fill_head && split.head.size() < width) {
    size_t have = split.head.size();
    size_t want = width < ShortString::kMaxLength ? width : ShortString::kMaxLength;
    std::memset(split.head.data() + have, ' ', want - have);
    split.head.Resize(want);
  }
  return split;
}

namespace {

// The work line and the carry live in plain buffers with room behind their
// text, so they move with copies of a fixed size.
constexpr size_t kWorkRoom = 2 * (ShortString::kMaxLength + 1);

struct Carry {
  char text[ShortString::kMaxLength + 1];
  size_t length = 0;
};

// Writes one work line (at most 255 characters, in a buffer of kWorkRoom)
// brought to `length`, straight into the output buffer; a chopped line is
// followed by an empty line, and its cut-off text goes to `carry`. True
// when a carry is pending.
bool WriteWorkLine(const char* work, size_t size, size_t length, TextWriter& output, Carry& carry,
                   bool work_has_room) {
  // The longest write: a head of up to 254 characters, CR LF, CR LF.
  char* out = output.Reserve(ShortString::kMaxLength + 4);
  if (size > length) {
    const SplitPoints at = FindSplitPoints(std::string_view(work, size), length);
    std::memcpy(out, work, at.head_length);
    out[at.head_length] = '\r';
    out[at.head_length + 1] = '\n';
    if (at.rest_start == size) {
      output.Commit(at.head_length + 2);
      return false;
    }
    out[at.head_length + 2] = '\r';
    out[at.head_length + 3] = '\n';
    output.Commit(at.head_length + 4);
    carry.length = size - at.rest_start;
    if (work_has_room) {
      std::memcpy(carry.text, work + at.rest_start, sizeof(carry.text));
    } else {
      std::memcpy(carry.text, work + at.rest_start, carry.length);
    }
    return true;
  }
  if (size != 0) std::memcpy(out, work, size);
  std::memset(out + size, ' ', length - size);
  out[length] = '\r';
  out[length + 1] = '\n';
  output.Commit(length + 2);
  return false;
}

}  // namespace

Outcome ExtendChopLines(Run& run, const OperationArgs& args) {
  const size_t length = static_cast<size_t>(args.number);
  TextReader& input = run.input;
  TextWriter& output = run.output;
  input.Rewind();
  Carry carry;
  char work[kWorkRoom];
  bool pending = false;
  while (!input.AtEnd()) {
    std::string_view line = input.ReadLine(ShortString::kMaxLength);
    if (pending) {
      // The carry, a space and the line, cut at 255.
      std::memcpy(work, carry.text, sizeof(carry.text));
      work[carry.length] = ' ';
      size_t size = carry.length + 1;
      const size_t take = line.size() < ShortString::kMaxLength - size ? line.size()
                                                                      : ShortString::kMaxLength - size;
      std::memcpy(work + size, line.data(), take);
      size += take;
      pending = WriteWorkLine(work, size, length, output, carry, true);
    } else {
      pending = WriteWorkLine(line.data(), line.size(), length, output, carry, false);
    }
  }
  // The text still carried is a work line of its own, without a joining
  // space; each chop of it leaves a shorter carry, so this ends.
  while (pending) {
    std::memcpy(work, carry.text, sizeof(carry.text));
    pending = WriteWorkLine(work, carry.length, length, output, carry, true);
  }
  return Finished(" All lines in " + UpperAsciiName(run.output_name) + " are now " +
                      std::string(NumberToText(args.number).View()) + " characters in length.",
                  "");
}

}  // namespace zev
