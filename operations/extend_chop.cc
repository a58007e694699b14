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
// text, so they move with copies of a fixed size: a work line (a carry of at
// most 254 characters, a space and a line of at most 255) holds at most 510
// characters, and a copy of a whole carry buffer from anywhere in it stays
// inside the room.
constexpr size_t kLongestWorkLine = 2 * ShortString::kMaxLength;
constexpr size_t kWorkRoom = kLongestWorkLine + ShortString::kMaxLength + 3;

struct Carry {
  char text[ShortString::kMaxLength + 1];
  size_t length = 0;
};

// Writes one work line brought to `length`, straight into the output
// buffer; a chopped line is followed by an empty line, and its cut-off text
// goes to `carry`. True when a carry is pending. A work line of more than
// 255 characters first gives up heads by the same split, each followed by
// the empty line, until at most 255 are left, so nothing is ever cut off.
// `work_has_room` says that `work` lies in a buffer of kWorkRoom.
bool WriteWorkLine(const char* work, size_t size, size_t length, TextWriter& output, Carry& carry,
                   bool work_has_room) {
  while (size > ShortString::kMaxLength) {
    const SplitPoints at = FindSplitPoints(std::string_view(work, size), length);
    char* out = output.Reserve(ShortString::kMaxLength + 4);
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
    work += at.rest_start;
    size -= at.rest_start;
  }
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

void ExtendChopText(TextReader& input, TextWriter& output, size_t length) {
  Carry carry;
  char work[kWorkRoom];
  bool pending = false;
  while (!input.AtEnd()) {
    std::string_view line = input.ReadLine(ShortString::kMaxLength);
    if (pending) {
      // The carry, a space and the line, all of it.
      std::memcpy(work, carry.text, sizeof(carry.text));
      work[carry.length] = ' ';
      std::memcpy(work + carry.length + 1, line.data(), line.size());
      pending = WriteWorkLine(work, carry.length + 1 + line.size(), length, output, carry, true);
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
}

Outcome ExtendChopLines(Run& run, const OperationArgs& args) {
  run.input.Rewind();
  ExtendChopText(run.input, run.output, static_cast<size_t>(args.number));
  return Finished(" All lines in " + UpperAsciiName(run.output_name) + " are now " +
                      std::string(NumberToText(args.number).View()) + " characters in length.",
                  "");
}

}  // namespace zev
