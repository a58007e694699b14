#include "operations/char_frequency.h"

#include <cstring>
#include <string>

#include "toolkit/case_map.h"
#include "toolkit/number_text.h"

namespace zev {

namespace {

// A 128-bit product keeps count * 200000 exact for any 64-bit count.
__extension__ typedef unsigned __int128 Wide;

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

}  // namespace

size_t FormatPercentage(uint64_t count, uint64_t total, char* out) {
  // Thousandths of a percent, rounded half up: (100000 c / t) + 1/2.
  Wide thousandths = (Wide{count} * 200000 + total) / (Wide{total} * 2);
  uint64_t whole = static_cast<uint64_t>(thousandths / 1000);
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
  // Four tables, taken in turn, summed at the end: a run of one byte (the
  // spaces) then does not wait on its own previous count.
  uint64_t lanes[4][256] = {};
  TextReader& input = run.input;
  input.Rewind();
  for (std::string_view chunk = input.ReadChunk(); !chunk.empty(); chunk = input.ReadChunk()) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(chunk.data());
    const unsigned char* end = p + chunk.size();
    for (; end - p >= 4; p += 4) {
      ++lanes[0][p[0]];
      ++lanes[1][p[1]];
      ++lanes[2][p[2]];
      ++lanes[3][p[3]];
    }
    for (; p != end; ++p) ++lanes[0][*p];
    total += chunk.size();
  }
  for (int c = 0; c < 256; ++c) counts[c] = lanes[0][c] + lanes[1][c] + lanes[2][c] + lanes[3][c];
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
  for (int c = 33; c <= 128; ++c) {
    if (counts[c] == 0) continue;
    char glyph = static_cast<char>(c);
    WriteRow(output, std::string_view(&glyph, 1), counts[c], total);
  }
  std::string message = " Characters in " + input_upper +
                        " counted. Statistics reported in: " + UpperAsciiName(run.output_name);
  return Finished(message, message);
}

}  // namespace zev
