// The whole program, run in this process as a user runs it: the first byte
// chooses the option (and the command line or the menu), the bytes after it
// give the reply to A's and E's number prompt and the input file. What can be
// checked without a model of each option is checked: the exit code is one
// the program documents for such a run, a run that failed never says done,
// and the output is well formed (its line ends, the length of its lines, the
// order of W's and Q's lines, the counts of T and D against a plain count of
// the input).
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "driver/driver.h"
#include "fuzz/check.h"
#include "fuzz/memory_file.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "tests/models.h"

namespace {

using zev::fuzz::MemoryFile;

constexpr char kLetters[] = "ABCDEFGHIJLNPQRSTUWZ";
constexpr size_t kMaxReply = 32;

// ---- Plain rules of the input, written here from the text-file rules ----

// The text: everything before the first end-of-file mark.
std::string_view TextOf(std::string_view bytes) {
  size_t mark = bytes.find('\x1a');
  return mark == std::string_view::npos ? bytes : bytes.substr(0, mark);
}

// Lines as a reader sees them: each ends at CR LF, a lone CR or a lone LF;
// a last piece without a line end is a line too.
std::vector<std::string_view> ReadLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.push_back(text.substr(start, i - start));
    i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// UTF-8 text, as the window from the first byte of 128 or more decides.
bool IsUtf8(std::string_view s) { return zev::test::Utf8DecisionModel(s); }

bool HasHighByte(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Characters of a line: well-formed UTF-8 characters and ill-formed pieces.
// For UTF-8 text that is its characters; for any other text at most its
// bytes.
size_t CharactersOf(std::string_view line) {
  size_t n = 0;
  for (size_t at = 0; at < line.size(); at += zev::test::Utf8PieceAt(line, at)) ++n;
  return n;
}

// The first `limit` characters of a UTF-8 line.
std::string_view FirstCharacters(std::string_view line, size_t limit) {
  size_t at = 0;
  for (size_t seen = 0; at < line.size() && seen < limit; ++seen) {
    at += zev::test::Utf8PieceAt(line, at);
  }
  return line.substr(0, at);
}

// Words as T counts them: runs of characters outside its delimiter set
// (codes 0-32 and ! " ( ) . : ; ? [ ] { }).
bool IsTotalsDelimiter(unsigned char c) {
  return c <= 32 ||
         std::string_view("!\"().:;?[]{}").find(static_cast<char>(c)) != std::string_view::npos;
}

uint64_t WordsIn(std::string_view line) {
  uint64_t words = 0;
  bool in_word = false;
  for (char c : line) {
    bool delimiter = IsTotalsDelimiter(static_cast<unsigned char>(c));
    if (!delimiter && !in_word) ++words;
    in_word = !delimiter;
  }
  return words;
}

// How the input may be read: byte by byte (a code page 437 run), or, when it
// is UTF-8 text, by characters or bytes, with or without a byte-order mark
// at its start. A check holds when the output fits one of these readings.
struct Reading {
  std::string_view text;
  bool by_characters;
};

std::vector<Reading> ReadingsOf(std::string_view bytes) {
  std::string_view text = TextOf(bytes);
  std::vector<Reading> readings = {{text, false}};
  if (HasHighByte(text) && IsUtf8(bytes)) {
    readings.push_back({text, true});
    if (StartsWith(text, kBom)) {
      readings.push_back({text.substr(kBom.size()), false});
      readings.push_back({text.substr(kBom.size()), true});
    }
  }
  return readings;
}

std::string_view Cut(const Reading& reading, std::string_view line, size_t limit) {
  return reading.by_characters ? FirstCharacters(line, limit)
                               : line.substr(0, std::min(limit, line.size()));
}

// ---- The output ----

// The output's lines: each ends with CR LF or, for an input whose first line
// end is a lone LF, possibly with a lone LF throughout. A line never holds
// an LF of its own. False when the output is not made of such lines.
bool SplitOutput(std::string_view out, std::string_view input_text,
                 std::vector<std::string_view>* lines) {
  lines->clear();
  if (out.empty()) return true;
  if (out.back() != '\n') return false;
  size_t first_end = input_text.find_first_of("\r\n");
  const bool lf_input = first_end != std::string_view::npos && input_text[first_end] == '\n';
  const bool crlf = out.size() >= 2 && out[out.size() - 2] == '\r';
  if (!crlf && !lf_input) return false;
  size_t start = 0;
  while (start < out.size()) {
    size_t lf = out.find('\n', start);
    if (lf == std::string_view::npos) return false;
    size_t end = lf;
    if (crlf) {
      if (lf == start || out[lf - 1] != '\r') return false;
      end = lf - 1;
    }
    lines->push_back(out.substr(start, end - start));
    start = lf + 1;
  }
  return true;
}

bool SaysDone(std::string_view screen) {
  return screen.find("done") != std::string_view::npos ||
         screen.find("Done") != std::string_view::npos;
}

// A reply of plain decimal digits (blanks around them allowed), or -1.
long DecimalReply(std::string_view reply) {
  size_t a = reply.find_first_not_of(' ');
  size_t b = reply.find_last_not_of(' ');
  if (a == std::string_view::npos) return -1;
  std::string_view digits = reply.substr(a, b - a + 1);
  if (digits.empty() || digits.size() > 6) return -1;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The number after `label` on its line of a report, or -1.
long long NumberAfter(std::string_view report, std::string_view label) {
  size_t at = report.find(label);
  if (at == std::string_view::npos) return -1;
  long long value = 0;
  size_t i = at + label.size();
  if (i >= report.size() || report[i] < '0' || report[i] > '9') return -1;
  for (; i < report.size() && report[i] >= '0' && report[i] <= '9'; ++i)
    value = value * 10 + (report[i] - '0');
  return value;
}

void CheckLines(char option, const std::vector<std::string_view>& lines, std::string_view text,
                std::string_view reply) {
  const bool ascii = !HasHighByte(text);
  size_t limit = 255;
  switch (option) {
    case 'I':
      limit = 254;
      break;
    case 'Q':
    case 'W':
      limit = 85;
      break;
    case 'C':
      if (ascii) limit = 80;
      break;
    case 'E':
      if (ascii) {
        long length = DecimalReply(reply);
        if (length >= 1 && length <= 254) limit = static_cast<size_t>(length);
      }
      break;
    default:
      break;
  }
  for (std::string_view line : lines) {
    ZEV_CHECK(CharactersOf(line) <= limit);
    // Only I keeps a CR that is no line end; every other line has none.
    if (option != 'I') ZEV_CHECK(line.find('\r') == std::string_view::npos);
  }
}

void CheckSorted(char option, std::vector<std::string_view> lines) {
  for (size_t k = 1; k < lines.size(); ++k) {
    if (option == 'W') {
      ZEV_CHECK(lines[k - 1] < lines[k]);  // distinct words, byte order
    } else {
      ZEV_CHECK(lines[k - 1] <= lines[k]);
    }
  }
}

void CheckSortedCount(const std::vector<std::string_view>& lines, std::string_view input) {
  bool fits = false;
  for (const Reading& reading : ReadingsOf(input)) {
    size_t non_empty = 0;
    for (std::string_view line : ReadLines(reading.text))
      non_empty += !Cut(reading, line, 255).empty();
    fits = fits || non_empty == lines.size();
  }
  ZEV_CHECK(fits);
}

void CheckTotals(std::string_view report, std::string_view input) {
  long long lines = NumberAfter(report, "Number of lines: ");
  long long words = NumberAfter(report, "Number of words: ");
  bool fits = false;
  for (const Reading& reading : ReadingsOf(input)) {
    std::vector<std::string_view> read = ReadLines(reading.text);
    uint64_t counted = 0;
    for (std::string_view line : read) counted += WordsIn(Cut(reading, line, 255));
    fits = fits || (lines == static_cast<long long>(read.size()) &&
                    words == static_cast<long long>(counted));
  }
  ZEV_CHECK(fits);
}

void CheckFrequencies(std::string_view report, std::string_view input) {
  long long total = NumberAfter(report, "# of Characters read: ");
  bool fits = false;
  for (const Reading& reading : ReadingsOf(input)) {
    long long counted = static_cast<long long>(reading.by_characters ? CharactersOf(reading.text)
                                                                     : reading.text.size());
    fits = fits || total == counted;
  }
  ZEV_CHECK(fits);
}

// ---- The run ----

struct Files {
  MemoryFile input, output, keys, screen;
};

// A short name for a memory file, short enough for the menu's 12
// characters: /dev/fd/N.
std::string ShortName(const MemoryFile& file) {
  const std::string& name = file.name();
  return "/dev/fd/" + name.substr(name.rfind('/') + 1);
}

// Descriptor `target` refers to `file` from its start while the guard lives.
class Redirect {
 public:
  Redirect(int target, const MemoryFile& file) : target_(target), saved_(::dup(target)) {
    int fd = ::open(file.name().c_str(), O_RDWR);
    if (fd < 0 || saved_ < 0 || ::dup2(fd, target) < 0) std::abort();
    ::close(fd);
  }
  ~Redirect() {
    ::dup2(saved_, target_);
    ::close(saved_);
  }

 private:
  int target_;
  int saved_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Files* files = new Files;
  if (size == 0) return 0;
  const char option = kLetters[data[0] % 20];
  const bool menu = (data[0] / 20) % 2 == 1;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string reply;
  if (option == 'A' || option == 'E') {
    size_t end = rest.find('\n');
    size_t n =
        std::min(end == std::string_view::npos ? kMaxReply : end, std::min(kMaxReply, rest.size()));
    reply = std::string(rest.substr(0, n));
    rest.remove_prefix(n == end ? n + 1 : n);
    // Typed answers hold no control characters; a piped reply loses them.
    std::string kept;
    for (char c : reply) {
      if (static_cast<unsigned char>(c) >= 32) kept += c;
    }
    reply = kept;
  }
  const std::string input(rest);

  files->input.Fill(input);
  files->output.Fill("previous contents");
  std::string keys;
  const std::string input_name = ShortName(files->input);
  const std::string output_name = ShortName(files->output);
  if (menu) keys = input_name + "\n" + output_name + "\n" + option + "\n";
  if (!reply.empty() || option == 'A' || option == 'E') keys += reply + "\n";
  files->keys.Fill(keys);
  files->screen.Fill("");

  std::string letter(1, option);
  std::vector<std::string> args = {"zev"};
  if (!menu) {
    args.push_back(letter);
    args.push_back(input_name);
    args.push_back(output_name);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int exit_code;
  {
    Redirect in(STDIN_FILENO, files->keys);
    Redirect out(STDOUT_FILENO, files->screen);
    zev::console::Start();
    zev::keyboard::Restart();
    exit_code = zev::RunProgram(static_cast<int>(argv.size() - 1), argv.data());
    zev::console::Finish();
  }
  const std::string screen = files->screen.Contents();
  const std::string output = files->output.Contents();

  // Documented ends of such a run: done (0), or a failure the program
  // reports in its own words (1): C's long line, Q's and W's limits, a reply
  // that never came.
  ZEV_CHECK(exit_code == 0 || exit_code == 1);
  if (exit_code != 0) {
    ZEV_CHECK(!SaysDone(screen));
    return 0;
  }
  const std::string_view text = TextOf(input);
  if (text.empty()) {
    // No line reaches an option: the output is created empty.
    ZEV_CHECK(output.empty());
    return 0;
  }
  if (option == 'B' || option == 'G') return 0;  // byte conversions, with rules of their own
  std::string_view body = output;
  // A UTF-8 text's byte-order mark is written in front of the lines.
  if (StartsWith(body, kBom) && StartsWith(text, kBom) && IsUtf8(text))
    body.remove_prefix(kBom.size());
  if (body.empty()) {
    // Nothing but a byte-order mark: read as UTF-8 text, no line reached
    // an option.
    bool empty_reading = false;
    for (const Reading& reading : ReadingsOf(input))
      empty_reading = empty_reading || reading.text.empty();
    if (empty_reading) return 0;
  }
  std::vector<std::string_view> lines;
  ZEV_CHECK(SplitOutput(body, text, &lines));
  CheckLines(option, lines, text, reply);
  if (option == 'Q' || option == 'W') CheckSorted(option, lines);
  if (option == 'Q') CheckSortedCount(lines, input);
  if (option == 'T') CheckTotals(output, input);
  if (option == 'D') CheckFrequencies(output, input);
  return 0;
}
