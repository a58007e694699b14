#include "operations/char_frequency.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "session/screen.h"
#include "simd/dispatch.h"
#include "toolkit/byte_order.h"
#include "toolkit/case_map.h"
#include "toolkit/number_text.h"
#include "toolkit/utf8.h"

namespace zev {

namespace {

// (count * k + add) / divisor for any 64-bit count, exact: the product is
// kept in 128 bits as two halves, and divided a bit at a time (the
// quotient is taken as its low 64 bits). Written out so that every target
// computes it the same way, 32-bit ones too.
uint64_t MulAddDivide(uint64_t count, uint32_t k, uint64_t add, uint64_t divisor) {
  const uint64_t low_part = (count & 0xFFFFFFFFu) * k;
  const uint64_t high_part = (count >> 32) * k;
  uint64_t lo = low_part + (high_part << 32);
  uint64_t hi = (high_part >> 32) + (lo < low_part ? 1 : 0);
  lo += add;
  hi += lo < add ? 1 : 0;
  // Every count below 2^64 / k, any real file's, has a product of 64 bits.
  if (hi == 0) return lo / divisor;
  uint64_t quotient = 0;
  uint64_t rest = 0;
  for (int bit = 127; bit >= 0; --bit) {
    const bool carry = (rest >> 63) != 0;
    const uint64_t next = bit >= 64 ? (hi >> (bit - 64)) & 1 : (lo >> bit) & 1;
    rest = (rest << 1) | next;
    quotient <<= 1;
    // With the carry the remainder is 2^64 more than `rest` holds, so it is
    // at least the divisor, and the subtraction wraps to the true value.
    if (carry || rest >= divisor) {
      rest -= divisor;
      quotient |= 1;
    }
  }
  return quotient;
}

void WriteRow(TextWriter& output, std::string_view label, uint64_t count, uint64_t total) {
  char row[64];
  size_t n = label.size();
  std::memcpy(row, label.data(), n);
  row[n++] = '\t';
  row[n++] = '\t';
  n += FormatNumber(static_cast<int64_t>(count), row + n);
  row[n++] = '\t';
  row[n++] = '\t';
  n += FormatPercentage(count, total, row + n);
  output.WriteLine(std::string_view(row, n));
}

// Byte counts. The bulk of a large input is counted by pairs, two bytes at
// a time as one 16-bit index into a table of 65536 counters: half the
// counter updates, which bound the count, and the pairs of a text are few
// enough that their counters stay in the cache (measured on text: about a
// third faster than counting each byte in tables taken in turn). A small
// input, and the start of any, goes to four byte tables taken in turn (a
// run of one byte then does not wait on its own previous count), so that
// it does not set up the large table. The 32-bit counters are added into
// 64-bit totals before any can overflow.
class ByteCounts {
 public:
  void Count(std::string_view bytes) {
    while (!bytes.empty()) {
      const size_t n = std::min(bytes.size(), kFlushBytes - pending_);
      if (pending_ + total_ < kPairsFrom) {
        const size_t by_bytes = std::min(n, kPairsFrom - (pending_ + total_));
        CountBytes(bytes.data(), by_bytes);
        CountPairs(bytes.data() + by_bytes, n - by_bytes);
      } else {
        CountPairs(bytes.data(), n);
      }
      bytes.remove_prefix(n);
      pending_ += n;
      if (pending_ == kFlushBytes) Flush();
    }
  }
  void Add(unsigned char c, uint64_t n) { totals_[c] += n; }
  // The count of each byte value.
  const uint64_t* Totals() {
    Flush();
    return totals_;
  }

 private:
  static constexpr size_t kLanes = 4;
  // The bytes counted before the pair table is taken.
  static constexpr size_t kPairsFrom = size_t{1} << 20;
  // A counter counts at most half of these: far below 2^32.
  static constexpr size_t kFlushBytes = size_t{1} << 31;

  void CountBytes(const char* p, size_t n) {
    const char* const end = p + n;
    for (; end - p >= 4; p += 4) {
      // Which byte of a word is which does not matter to a count.
      const uint32_t w = LoadLittle32(p);
      ++lanes_[0][w & 0xFF];
      ++lanes_[1][(w >> 8) & 0xFF];
      ++lanes_[2][(w >> 16) & 0xFF];
      ++lanes_[3][w >> 24];
    }
    for (; p != end; ++p) ++lanes_[0][static_cast<unsigned char>(*p)];
  }
  void CountPairs(const char* p, size_t n) {
    if (n < 8) {
      CountBytes(p, n);
      return;
    }
    if (pairs_.empty()) pairs_.assign(size_t{1} << 16, 0);
    uint32_t* const pairs = pairs_.data();
    const char* const end = p + n;
    for (; end - p >= 8; p += 8) {
      const uint64_t w = LoadLittle64(p);
      ++pairs[w & 0xFFFF];
      ++pairs[(w >> 16) & 0xFFFF];
      ++pairs[(w >> 32) & 0xFFFF];
      ++pairs[w >> 48];
    }
    CountBytes(p, static_cast<size_t>(end - p));
  }
  void Flush() {
    for (auto& lane : lanes_) {
      for (int c = 0; c < 256; ++c) totals_[c] += lane[c];
      std::fill(std::begin(lane), std::end(lane), 0u);
    }
    for (size_t pair = 0; pair < pairs_.size(); ++pair) {
      totals_[pair & 0xFF] += pairs_[pair];
      totals_[pair >> 8] += pairs_[pair];
      pairs_[pair] = 0;
    }
    total_ += pending_;
    pending_ = 0;
  }

  uint32_t lanes_[kLanes][256] = {};
  std::vector<uint32_t> pairs_;  // by the pair's first byte | its second << 8
  uint64_t totals_[256] = {};
  size_t pending_ = 0;  // bytes counted since the last Flush
  size_t total_ = 0;    // and before it
};

// The counts of the characters of 128 and above in UTF-8 text, by code
// point: those of two bytes, U+0080 to U+07FF, in a table of their own; the
// longer ones, rare in most texts, in a map.
struct HighCharTally {
  static constexpr char32_t kTwoByteEnd = 0x800;
  uint64_t* const two_byte;
  std::unordered_map<char32_t, uint64_t>* const longer;
};

// Counts the character of 128 or more at `p` that is not a well-formed one
// of two bytes (or an ill-formed piece); returns its bytes. Kept out of the
// loops, which it would slow for the usual two-byte characters.
[[gnu::noinline]] size_t TakeOtherChar(const char* p, const char* e, const HighCharTally& tally) {
  const utf8::Char c = utf8::Decode(p, e);
  if (c.valid) {  // an ill-formed piece is no character to list
    if (c.code < HighCharTally::kTwoByteEnd) {
      ++tally.two_byte[c.code];
    } else {
      ++(*tally.longer)[c.code];
    }
  }
  return c.length;
}

// Counts the character of 128 or more at `p`, adds to `past_first` the
// bytes it takes past its first (the text's characters are its bytes less
// these), and returns its bytes.
inline size_t TakeHighChar(const char* p, const char* e, const HighCharTally& tally,
                           uint64_t& past_first) {
  const unsigned b0 = static_cast<unsigned char>(p[0]);
  if (b0 - 0xC2u <= 0xDFu - 0xC2u && e - p >= 2 &&
      (static_cast<unsigned char>(p[1]) & 0xC0) == 0x80) {
    // Two bytes, the most common kind, decoded in place.
    ++past_first;
    ++tally.two_byte[((b0 & 0x1Fu) << 6) | (static_cast<unsigned char>(p[1]) & 0x3Fu)];
    return 2;
  }
  const size_t length = TakeOtherChar(p, e, tally);
  past_first += length - 1;
  return length;
}

// The plain level's stand-in for a vector type: eight bytes in a word.
struct Words8 {
  static constexpr int kWidth = 8;
  using Reg = uint64_t;
  static Reg Load(const char* p) { return LoadLittle64(p); }
  // Bit i set when the top bit of byte i of the 64 is.
  static uint64_t TopBits64(const Reg (&words)[8]) {
    uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) {
      // The top bit of each byte, gathered into the top byte: byte i of
      // the word gives bit 56 + i.
      bits |= (((words[k] & 0x8080808080808080) >> 7) * 0x0102040810204080 >> 56) << (8 * k);
    }
    return bits;
  }
};

namespace plain {
using V = Words8;
#include "operations/high_chars.inc"
}  // namespace plain

#define ZEV_KERNELS "operations/high_chars.inc"
#include "simd/per_level.inc"

constexpr auto kTallyHighChars = ZEV_PER_LEVEL(plain::TallyHighChars, TallyHighChars);

// The characters of UTF-8 text: those below 128 in the byte tables, the
// printable others by code point, letters under their upper case. A
// character split between two chunks is held until the next one. The
// characters of 128 and above are counted as they stand and folded once
// each at the end, so that no Unicode property is looked up per character.
class UnicodeCounter {
 public:
  // Counts `chunk`; ASCII bytes go to the byte tables.
  void Count(std::string_view chunk, ByteCounts& bytes, uint64_t& total) {
    const char* p = chunk.data();
    const char* const e = p + chunk.size();
    // Taken for UTF-8 text only.
    if (two_byte_.empty()) two_byte_.assign(kTwoByteEnd, 0);
    if (held_ != 0) {
      // Complete the held start of a character, one byte at a time.
      while (p != e && utf8::IsCutSequence(hold_, hold_ + held_)) hold_[held_++] = *p++;
      if (utf8::IsCutSequence(hold_, hold_ + held_)) return;
      CountBytes(hold_, hold_ + held_, bytes, total);
      held_ = 0;
    }
    // What is left at the end may be the start of a character.
    const char* end = e;
    for (const char* q = e - (e - p < 3 ? e - p : 3); q != e; ++q) {
      if (utf8::IsCutSequence(q, e)) {
        end = q;
        break;
      }
    }
    CountBytes(p, end, bytes, total);
    held_ = static_cast<size_t>(e - end);
    std::memcpy(hold_, end, held_);
  }

  // At the end of the text: a held piece is an ill-formed character; each
  // character counted goes under its upper case, to the byte tables when
  // that is below 128, to the rows when it is printable.
  void Finish(ByteCounts& bytes, uint64_t& total) {
    if (held_ != 0) ++total;
    held_ = 0;
    auto fold = [&](char32_t code, uint64_t count) {
      const char32_t folded = utf8::IsLetter(code) ? utf8::SimpleUpper(code) : code;
      if (folded < 0x80) {
        bytes.Add(static_cast<unsigned char>(folded), count);
      } else if (utf8::IsPrintable(folded)) {
        others_[folded] += count;
      }
    };
    for (char32_t code = 0x80; code < two_byte_.size(); ++code) {
      if (two_byte_[code] != 0) fold(code, two_byte_[code]);
    }
    for (const auto& [code, count] : longer_) fold(code, count);
  }

  // The printable characters of 128 and above that occurred, in code point
  // order, with their counts.
  std::vector<std::pair<char32_t, uint64_t>> Rows() const {
    std::vector<std::pair<char32_t, uint64_t>> rows(others_.begin(), others_.end());
    std::sort(rows.begin(), rows.end());
    return rows;
  }

 private:
  static constexpr char32_t kTwoByteEnd = HighCharTally::kTwoByteEnd;

  // The ASCII bytes go to the byte tables with the others, which are
  // never listed from there (an ill-formed piece takes no byte below 128);
  // then the characters of 128 and above are found, 64 bytes at a time, and
  // decoded.
  void CountBytes(const char* p, const char* e, ByteCounts& bytes, uint64_t& total) {
    bytes.Count(std::string_view(p, static_cast<size_t>(e - p)));
    total += static_cast<size_t>(e - p);
    const HighCharTally tally{two_byte_.data(), &longer_};
    uint64_t past_first = 0;
    for (p = kTallyHighChars(p, e, tally, past_first); p < e;) {
      if (static_cast<unsigned char>(*p) < 0x80) {
        ++p;
        continue;
      }
      p += TakeHighChar(p, e, tally, past_first);
    }
    total -= past_first;
  }

  std::vector<uint64_t> two_byte_;
  std::unordered_map<char32_t, uint64_t> longer_;
  std::unordered_map<char32_t, uint64_t> others_;
  char hold_[utf8::kMaxCharBytes] = {};
  size_t held_ = 0;
};

}  // namespace

size_t FormatPercentage(uint64_t count, uint64_t total, char* out) {
  // Thousandths of a percent, rounded half up: (100000 c / t) + 1/2, that
  // is (200000 c + t) / 2t in whole numbers, the same as
  // (100000 c + t / 2) / t.
  const uint64_t thousandths = MulAddDivide(count, 100000, total / 2, total);
  uint64_t whole = thousandths / 1000;
  unsigned fraction = static_cast<unsigned>(thousandths % 1000);
  size_t n = FormatNumber(static_cast<int64_t>(whole), out);
  out[n++] = '.';
  out[n++] = static_cast<char>('0' + fraction / 100);
  out[n++] = static_cast<char>('0' + fraction / 10 % 10);
  out[n++] = static_cast<char>('0' + fraction % 10);
  return n;
}

Outcome ReportCharFrequency(Run& run, const OperationArgs&) {
  // Raw byte counts; the letters are folded when the rows are made, which
  // is the same as counting each byte under its upper-case code.
  uint64_t counts[256] = {};
  uint64_t total = 0;
  ByteCounts bytes;
  TextReader& input = run.input;
  input.Rewind();
  UnicodeCounter unicode;
  for (std::string_view chunk = input.ReadChunk(); !chunk.empty(); chunk = input.ReadChunk()) {
    // Chunks before the first byte of 128 or more are plain ASCII, which
    // both ways count alike.
    if (input.Utf8()) {
      unicode.Count(chunk, bytes, total);
      continue;
    }
    bytes.Count(chunk);
    total += chunk.size();
  }
  unicode.Finish(bytes, total);
  std::copy_n(bytes.Totals(), 256, counts);
  for (int c = 'a'; c <= 'z'; ++c) {
    counts[static_cast<unsigned char>(UpperAsciiChar(static_cast<char>(c)))] += counts[c];
    counts[c] = 0;
  }

  TextWriter& output = run.output;
  std::string input_upper = UpperAsciiName(run.input_name);
  output.WriteLine("Character frequency for file: " + input_upper);
  output.WriteLine("# of Characters read: " +
                   std::string(NumberToText(static_cast<int64_t>(total)).View()));
  output.WriteLine("");
  output.WriteLine("Character    Frequency        % of file");
  output.WriteLine("");
  constexpr unsigned char kSpace = ' ';
  if (counts[kSpace] != 0) WriteRow(output, "Space:", counts[kSpace], total);
  // UTF-8 text has no code 128: its rows after 127 are the characters.
  const int last_code = input.Utf8() ? 127 : 128;
  for (int c = 33; c <= last_code; ++c) {
    if (counts[c] == 0) continue;
    char glyph = static_cast<char>(c);
    WriteRow(output, std::string_view(&glyph, 1), counts[c], total);
  }
  if (input.Utf8()) {
    for (const auto& [code, count] : unicode.Rows()) {
      char glyph[utf8::kMaxCharBytes];
      WriteRow(output, std::string_view(glyph, utf8::Encode(code, glyph)), count, total);
    }
  }
  std::string message = " Characters in " + NameInMessage(run.input_name) +
                        " counted. Statistics reported in: " + NameInMessage(run.output_name);
  return Finished(message, message);
}

}  // namespace zev
