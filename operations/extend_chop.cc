#include "operations/extend_chop.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "session/screen.h"
#include "simd/dispatch.h"
#include "toolkit/byte_order.h"
#include "toolkit/case_map.h"
#include "toolkit/number_text.h"
#include "toolkit/utf8.h"

namespace zev {

namespace {

// FindSplitPoints for a text of more than `width` characters that are all
// one byte, or for a text whose every character is a cluster of one
// column (`width` is then the byte offset of the character that follows
// the first `width`): the searches look for spaces, which are one byte
// each, so they may step over the other characters a byte at a time.
SplitPoints SplitAtWidth(std::string_view text, size_t width) {
  // Positions are 1-based: text[p - 1] is the character at p, 0 is before
  // the first.
  const size_t length = text.size();
  size_t p = width;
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
  size_t rest = p;
  while (rest < length && text[rest] == ' ') ++rest;
  return {p, rest};
}

}  // namespace

SplitPoints FindSplitPoints(std::string_view text, size_t width) {
  if (text.size() <= width) return {text.size(), text.size()};
  return SplitAtWidth(text, width);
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
    char* next = output.CommitLine(out, at.head_length);
    if (at.rest_start == size) return false;
    output.CommitLine(next, 0);
    work += at.rest_start;
    size -= at.rest_start;
  }
  // The longest write: a head of up to 254 characters, two line ends.
  char* out = output.Reserve(ShortString::kMaxLength + 4);
  if (size > length) {
    const SplitPoints at = FindSplitPoints(std::string_view(work, size), length);
    std::memcpy(out, work, at.head_length);
    char* next = output.CommitLine(out, at.head_length);
    if (at.rest_start == size) return false;
    output.CommitLine(next, 0);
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
  output.CommitLine(out, length);
  return false;
}

// UTF-8 text is measured in display columns and broken between grapheme
// clusters: the same rule as FindSplitPoints, with a cluster in the place
// of a character and its columns in the place of 1. A lone space is a
// cluster of its own; a space that a mark follows is not a space.
struct ClusterFit {
  bool fits;           // the whole text is at most the width
  size_t columns;      // its columns, when it fits
  SplitPoints points;  // where it breaks, when it does not
};

// Measures `text` against `width` columns and, when it is wider, finds the
// break: after the last cluster within the width that is not a space and
// that a space follows. A word that starts the text and is wider than the
// width is cut after its last cluster that fits, or after its first when
// even that does not; a text that starts with spaces and then such a word
// has an empty head. The clusters are read up to the first one past the
// width that is not a space. A text whose characters are all clusters of
// one column breaks by the byte rule; in others, such characters are taken
// eight bytes at a time and the rest a cluster at a time.
ClusterFit FitClusters(std::string_view text, size_t width, const utf8::ClusterStepper& stepper) {
  // A text not much longer in bytes than the width (most of those that
  // fit): its columns by blocks, counted only up to the width.
  if (text.size() <= width + width / 4) {
    const size_t columns = utf8::DisplayWidth(text, width);
    if (columns <= width) return {true, columns, {}};
  }
  const utf8::ClusterStepper::OneColumnText plain = stepper.MeasureOneColumn(text, width, true);
  if (plain.one_column) {
    if (plain.columns <= width) return {true, plain.columns, {}};
    return {false, 0, SplitAtWidth(text, plain.offset)};
  }
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* p = begin;
  const char* head = nullptr;       // the break found so far
  const char* fit_end = nullptr;    // the end of the last cluster within the width
  const char* first_end = nullptr;  // the end of the first cluster
  bool first_space = false;
  bool word_fits = false;  // the cluster before is within the width and not a space
  size_t column = 0;
  const char* limit = end;  // the end of the clusters read
  while (p != end) {
    if (end - p > 8 && column < width && p != begin) {
      // The clusters of one column among the next eight bytes, if they
      // fit within the width: a break before the last space that follows
      // a word.
      utf8::ClusterStepper::OneColumnRun run = stepper.OneColumnClusters(p, end);
      size_t columns = static_cast<size_t>(((run.starts >> 7) * 0x0101010101010101ull) >> 56);
      if (columns > width - column) {
        // As many as fit: the run ends where the first that does not starts.
        uint64_t past = run.starts;
        for (size_t i = column; i < width; ++i) past &= past - 1;
        run.bytes = static_cast<size_t>(__builtin_ctzll(past)) / 8;
        columns = width - column;
      }
      if (columns >= 2) {
        const uint64_t word = LoadLittle64(p) ^ 0x2020202020202020ull;
        const uint64_t others = (((word & 0x7F7F7F7F7F7F7F7Full) + 0x7F7F7F7F7F7F7F7Full) | word) &
                                0x8080808080808080ull;
        const uint64_t kept = run.bytes == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * run.bytes)) - 1;
        const uint64_t spaces = ~others & 0x8080808080808080ull & kept;
        const uint64_t breaks = spaces & ((others << 8) | (word_fits ? 0x80u : 0u));
        if (breaks != 0) head = p + (63 - __builtin_clzll(breaks)) / 8;
        word_fits = ((others >> (8 * run.bytes - 1)) & 1) != 0;
        column += columns;
        p += run.bytes;
        fit_end = p;
        continue;
      }
    }
    const unsigned char b = static_cast<unsigned char>(*p);
    const char* next;
    size_t columns;
    if (b < 0x80 && (p + 1 == end || static_cast<unsigned char>(p[1]) < 0x80)) {
      next = p + 1;
      columns = column + 1;
    } else {
      const utf8::ClusterSpan span = stepper.Next(p, end);
      next = span.end;
      columns = column + span.width;
    }
    const bool space = b == ' ' && next == p + 1;
    if (p == begin) {
      first_end = next;
      first_space = space;
    }
    if (space) {
      if (word_fits) head = p;
    } else if (columns > width) {
      limit = next;
      break;
    }
    if (columns <= width) fit_end = next;
    word_fits = !space && columns <= width;
    column = columns;
    p = next;
  }
  if (p == end && column <= width) return {true, column, {}};
  if (head == nullptr) head = first_space ? begin : fit_end != nullptr ? fit_end : first_end;
  // The spaces after the break, among the clusters read, belong to neither
  // part.
  const char* rest = head;
  while (rest != limit && *rest == ' ' &&
         (rest + 1 == end || stepper.Next(rest, end).end == rest + 1)) {
    ++rest;
  }
  return {false, 0, {static_cast<size_t>(head - begin), static_cast<size_t>(rest - begin)}};
}

void WriteHead(std::string_view head, bool chopped, TextWriter& output) {
  output.WriteLine(head);
  if (chopped) output.WriteLine({});
}

// One work line of UTF-8 text brought to `length` columns, by the rules of
// WriteWorkLine, the 255-character bound counted in characters. Returns
// whether a carry is pending; the carry is left in `carry`.
bool WriteUnicodeWorkLine(std::string_view work, size_t length, TextWriter& output,
                          std::string& carry, const utf8::ClusterStepper& stepper) {
  // More bytes than characters allowed, and more characters.
  while (work.size() > ShortString::kMaxLength &&
         utf8::PrefixBytes(work, ShortString::kMaxLength) < work.size()) {
    const ClusterFit fit = FitClusters(work, length, stepper);
    SplitPoints at = fit.points;
    if (fit.fits) {
      // Narrow enough (marks take no columns), but too many characters:
      // all of it is head, without the spaces at its end.
      at = {work.find_last_not_of(' ') + 1, work.size()};
    }
    WriteHead(work.substr(0, at.head_length), at.rest_start != work.size(), output);
    if (at.rest_start == work.size()) return false;
    work.remove_prefix(at.rest_start);
  }
  const ClusterFit fit = FitClusters(work, length, stepper);
  if (!fit.fits) {
    const SplitPoints at = fit.points;
    const bool chopped = at.rest_start != work.size();
    WriteHead(work.substr(0, at.head_length), chopped, output);
    if (chopped) carry.assign(work.substr(at.rest_start));
    return chopped;
  }
  char* out = output.Reserve(work.size() + length + 2);
  std::memcpy(out, work.data(), work.size());
  std::memset(out + work.size(), ' ', length - fit.columns);
  output.CommitLine(out, work.size() + length - fit.columns);
  return false;
}

// The rest of a run on UTF-8 text, from `line` (just read) on.
void ExtendChopUnicodeText(TextReader& input, TextWriter& output, size_t length,
                           std::string_view line, std::string carry, bool pending) {
  const utf8::ClusterStepper stepper;
  std::string work;
  for (;;) {
    if (pending) {
      work.assign(carry);
      work += ' ';
      work.append(line);
      pending = WriteUnicodeWorkLine(work, length, output, carry, stepper);
    } else {
      pending = WriteUnicodeWorkLine(line, length, output, carry, stepper);
    }
    if (input.AtEnd()) break;
    line = input.ReadLine(ShortString::kMaxLength);
  }
  while (pending) {
    work.assign(carry);
    pending = WriteUnicodeWorkLine(work, length, output, carry, stepper);
  }
}

// The vector forms keep their work lines in one large area, with room for
// whole-block reads in front of the text and behind it: the carry stays where
// the split left it and the next line is put behind it, so nothing is moved
// but the line itself (and the carry when the area is used up).
struct WorkArea {
  static constexpr size_t kRoom = 64;
  // The most bytes of a block of regular lines taken at once: the lines of
  // one fill the area behind the longest carry.
  static constexpr size_t kBlock = 16 * 1024;
  static constexpr size_t kSize = kBlock + ShortString::kMaxLength + 1;

  WorkArea()
      : bytes(new char[kRoom + kSize + kLongestWorkLine + kRoom]()),
        ends(new uint32_t[kBlock / 2]) {}
  char* text() { return bytes.get() + kRoom; }

  // The next work line: the line itself, or the carry, a space and the line.
  const char* Append(std::string_view line, size_t& size) {
    if (!pending) carry_length = 0;
    size_t at = carry_start + carry_length;
    if (at + 1 + line.size() > kSize) {
      std::memmove(text(), text() + carry_start, carry_length);
      carry_start = 0;
      at = carry_length;
    }
    if (pending) text()[at++] = ' ';
    if (!line.empty()) std::memcpy(text() + at, line.data(), line.size());
    size = at + line.size() - carry_start;
    return text() + carry_start;
  }

  std::unique_ptr<char[]> bytes;
  std::unique_ptr<uint32_t[]> ends;  // where each line of a block ends in the area
  size_t carry_start = 0;
  size_t carry_length = 0;
  bool pending = false;
};

#define ZEV_KERNELS "text/line_blocks.inc"
#define ZEV_KERNELS_2 "operations/crlf_lines.inc"
#define ZEV_KERNELS_3 "operations/extend_chop_lines.inc"
#include "simd/per_level.inc"

// The plain level: line by line, the whole text (so always true).
bool ExtendChopLineByLine(TextReader& input, TextWriter& output, size_t length, WorkArea&,
                          std::string_view&) {
  Carry carry;
  char work[kWorkRoom];
  bool pending = false;
  while (!input.AtEnd()) {
    std::string_view line = input.ReadLine(ShortString::kMaxLength);
    if (input.Utf8()) {
      // The lines so far were plain ASCII, which both ways treat alike.
      ExtendChopUnicodeText(input, output, length, line, std::string(carry.text, carry.length),
                            pending);
      return true;
    }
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
  return true;
}

// The vector forms up to the end of the input or up to the first line of
// UTF-8 text (false, that line in `line`).
constexpr auto kExtendChopBytes = ZEV_PER_LEVEL(ExtendChopLineByLine, ExtendChopBytes);

}  // namespace

void ExtendChopText(TextReader& input, TextWriter& output, size_t length) {
  WorkArea area;
  std::string_view line;
  if (kExtendChopBytes(input, output, length, area, line)) return;
  ExtendChopUnicodeText(
      input, output, length, line,
      std::string(area.text() + area.carry_start, area.pending ? area.carry_length : 0),
      area.pending);
}

Outcome ExtendChopLines(Run& run, const OperationArgs& args) {
  run.input.Rewind();
  ExtendChopText(run.input, run.output, static_cast<size_t>(args.number));
  return Finished(" All lines in " + NameInMessage(run.output_name) + " are now " +
                      std::string(NumberToText(args.number).View()) + " characters in length.",
                  "");
}

}  // namespace zev
