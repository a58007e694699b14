#include "operations/extend_chop.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "session/screen.h"
#include "simd/dispatch.h"
#include "toolkit/case_map.h"
#include "toolkit/number_text.h"
#include "toolkit/utf8.h"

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
// of a character and its columns in the place of 1.
struct Cluster {
  size_t end_byte;    // the byte after the cluster
  size_t end_column;  // the columns up to and including it
  bool space;         // a lone space
};

// The clusters of `text`, up to the first one that is not a space after
// the first that ends past `width` columns: all that a split needs.
void FindClusters(std::string_view text, size_t width, std::vector<Cluster>& clusters) {
  clusters.clear();
  utf8::GraphemeBreaker breaker;
  utf8::ClusterWidthMeter meter;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  size_t column = 0;        // the columns before the cluster being measured
  bool after_ascii = true;  // the character before was ASCII (or there is none)
  for (const char* p = begin; p != end;) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b < 0x80 && after_ascii && (p + 1 == end || static_cast<unsigned char>(p[1]) < 0x80)) {
      // An ASCII character between ASCII characters is a cluster of one
      // column on its own.
      if (!clusters.empty()) column = clusters.back().end_column;
      ++p;
      clusters.push_back({static_cast<size_t>(p - begin), column + 1, b == ' '});
      if (column + 1 > width && b != ' ') return;
      continue;
    }
    if (after_ascii) breaker = utf8::GraphemeBreaker();
    const utf8::Char c = utf8::Decode(p, end);
    if (breaker.Starts(c) || clusters.empty()) {
      if (!clusters.empty()) column = clusters.back().end_column;
      clusters.push_back({0, column, c.code == ' '});
      meter.Start(c);
    } else {
      clusters.back().space = false;
      meter.Add(c);
    }
    p += c.length;
    clusters.back().end_byte = static_cast<size_t>(p - begin);
    clusters.back().end_column = column + meter.width();
    after_ascii = c.code < 0x80 && c.valid;
    // A cluster goes on while its marks come, so the stop waits for the
    // next cluster to start: one past the width that is not a space.
    if (clusters.size() >= 2) {
      const Cluster& before = clusters[clusters.size() - 2];
      if (before.end_column > width && !before.space) {
        clusters.pop_back();
        return;
      }
    }
  }
}

// Where a text of more than `width` columns breaks. A word that starts the
// text and is wider than the width is cut after its last cluster that fits,
// or after its first when even that does not.
SplitPoints FindClusterSplit(const std::vector<Cluster>& clusters, size_t width) {
  const size_t n = clusters.size();
  size_t head = 0;  // clusters in the head
  for (size_t i = 0; i < n && clusters[i].end_column <= width; ++i) {
    if (!clusters[i].space && (i + 1 == n || clusters[i + 1].space)) head = i + 1;
  }
  if (head == 0 && n != 0 && !clusters[0].space) {
    head = 1;
    while (head < n && clusters[head].end_column <= width) ++head;
  }
  size_t rest = head;
  while (rest < n && clusters[rest].space) ++rest;
  return {head == 0 ? 0 : clusters[head - 1].end_byte, rest == 0 ? 0 : clusters[rest - 1].end_byte};
}

void WriteHead(std::string_view head, bool chopped, TextWriter& output) {
  output.WriteLine(head);
  if (chopped) output.WriteLine({});
}

// One work line of UTF-8 text brought to `length` columns, by the rules of
// WriteWorkLine, the 255-character bound counted in characters. Returns
// whether a carry is pending; the carry is left in `carry`.
bool WriteUnicodeWorkLine(std::string_view work, size_t length, TextWriter& output,
                          std::string& carry, std::vector<Cluster>& clusters) {
  while (work.size() > ShortString::kMaxLength &&
         utf8::CountChars(work) > ShortString::kMaxLength) {
    FindClusters(work, length, clusters);
    const SplitPoints at = FindClusterSplit(clusters, length);
    WriteHead(work.substr(0, at.head_length), at.rest_start != work.size(), output);
    if (at.rest_start == work.size()) return false;
    work.remove_prefix(at.rest_start);
  }
  FindClusters(work, length, clusters);
  const size_t width = clusters.empty() ? 0 : clusters.back().end_column;
  // Clusters stop a little past the length, so `width` is the whole
  // width only when it fits.
  if (width > length) {
    const SplitPoints at = FindClusterSplit(clusters, length);
    const bool chopped = at.rest_start != work.size();
    WriteHead(work.substr(0, at.head_length), chopped, output);
    if (chopped) carry.assign(work.substr(at.rest_start));
    return chopped;
  }
  char* out = output.Reserve(work.size() + length + 2);
  std::memcpy(out, work.data(), work.size());
  std::memset(out + work.size(), ' ', length - width);
  output.CommitLine(out, work.size() + length - width);
  return false;
}

// The rest of a run on UTF-8 text, from `line` (just read) on.
void ExtendChopUnicodeText(TextReader& input, TextWriter& output, size_t length,
                           std::string_view line, std::string carry, bool pending) {
  std::vector<Cluster> clusters;
  std::string work;
  for (;;) {
    if (pending) {
      work.assign(carry);
      work += ' ';
      work.append(line);
      pending = WriteUnicodeWorkLine(work, length, output, carry, clusters);
    } else {
      pending = WriteUnicodeWorkLine(line, length, output, carry, clusters);
    }
    if (input.AtEnd()) break;
    line = input.ReadLine(ShortString::kMaxLength);
  }
  while (pending) {
    work.assign(carry);
    pending = WriteUnicodeWorkLine(work, length, output, carry, clusters);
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
