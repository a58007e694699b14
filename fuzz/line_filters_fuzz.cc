// Every line filter on random lines: each pure transform against a plain
// model of its rule (or, where no model is simpler than the code, against
// its invariants), the buffer form against the ShortString form, and the
// rules of the option table writing through the real output buffer against
// the models.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "filters/center_line.h"
#include "filters/line_number.h"
#include "filters/simple_transforms.h"
#include "filters/soundex.h"
#include "filters/unicode_transforms.h"
#include "fuzz/check.h"
#include "fuzz/memory_file.h"
#include "tests/models.h"
#include "toolkit/case_map.h"
#include "toolkit/utf8.h"
#include "toolkit/words.h"

namespace {

using zev::ShortString;
using zev::test::CapitaliseModel;
using zev::test::CollapseModel;
using zev::test::NumberModel;
using zev::test::SoundexModel;

std::string TrimModel(std::string_view line) { return zev::test::TrimEndModel(line); }
std::string MapModel(std::string_view line, bool upper) {
  return upper ? zev::test::UpperModel(line) : zev::test::LowerModel(line);
}

std::string Cut(std::string_view s, size_t n = 255) { return std::string(s.substr(0, n)); }

// Replacement that shortens: first occurrence from the start, again and
// again. Otherwise: one left-to-right pass over the original.
std::string ReplaceModel(std::string text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return Cut(text);
  if (replacement.size() < pattern.size()) {
    for (size_t p = text.find(pattern); p != std::string::npos; p = text.find(pattern)) {
      text.replace(p, pattern.size(), replacement);
    }
    return Cut(text);
  }
  std::string out;
  size_t from = 0;
  for (size_t p = text.find(pattern); p != std::string::npos; p = text.find(pattern, from)) {
    out.append(text, from, p - from);
    out.append(replacement);
    from = p + pattern.size();
  }
  out.append(text, from);
  return Cut(out);
}

std::string CenterModel(std::string_view text, size_t width, char pad) {
  width = std::min<size_t>(width, 255);
  std::string t = Cut(text, width);
  size_t left = (width - t.size()) / 2;
  return std::string(left, pad) + t + std::string(width - t.size() - left, pad);
}

void CheckSoundex(std::string_view line) {
  char buffer[256];
  size_t n = zev::PrefixSoundex(line, buffer);
  std::string out(buffer, n);
  ZEV_CHECK(out == std::string(zev::PrefixSoundex(line).View()));
  ZEV_CHECK(out == SoundexModel(line));
}

void CheckPureTransforms(std::string_view line, FuzzedDataProvider& in) {
  char buffer[256];
  std::string cut = Cut(line);

  // No line holds a line feed (F's run transform reads one as a word start).
  std::string no_lf(line);
  no_lf.erase(std::remove(no_lf.begin(), no_lf.end(), '\n'), no_lf.end());
  size_t n = zev::CapitaliseWords(no_lf, buffer);
  ZEV_CHECK(std::string(buffer, n) == CapitaliseModel(no_lf));
  ZEV_CHECK(std::string(zev::CapitaliseWords(no_lf).View()) == CapitaliseModel(no_lf));

  n = zev::ReverseText(line, buffer);
  std::string reversed(cut.rbegin(), cut.rend());
  ZEV_CHECK(std::string(buffer, n) == reversed);
  ZEV_CHECK(std::string(zev::ReverseText(line).View()) == reversed);

  ZEV_CHECK(zev::TrimmedLength(line) == TrimModel(line).size());
  ZEV_CHECK(std::string(zev::TrimTrailing(line).View()) == TrimModel(line));

  n = zev::CollapseSpaces(line, buffer);
  std::string collapsed = CollapseModel(line);
  ZEV_CHECK(std::string(buffer, n) == collapsed);
  ZEV_CHECK(std::string(zev::CollapseSpaces(line).View()) == collapsed);
  ZEV_CHECK(std::string(zev::ReplaceAll(cut, "  ", " ").View()) == collapsed);

  std::string pattern = in.ConsumeRandomLengthString(4);
  std::string replacement = in.ConsumeRandomLengthString(6);
  std::string replaced(zev::ReplaceAll(cut, pattern, replacement).View());
  ZEV_CHECK(replaced == ReplaceModel(cut, pattern, replacement));
  if (!pattern.empty() && replacement.size() < pattern.size()) {
    ZEV_CHECK(replaced.find(pattern) == std::string::npos);
  }

  int64_t start = in.ConsumeBool() ? in.ConsumeIntegralInRange<int64_t>(0, 200)
                                   : in.ConsumeIntegralInRange<int64_t>(0, INT64_MAX - 1);
  int64_t counter = start, model_counter = start;
  n = zev::PrefixLineNumber(line, counter, buffer);
  ZEV_CHECK(std::string(buffer, n) == NumberModel(line, model_counter));
  ZEV_CHECK(counter == model_counter);
  counter = start;
  ZEV_CHECK(std::string(zev::PrefixLineNumber(line, counter).View()) == NumberModel(line, start));

  size_t width = in.ConsumeIntegralInRange<size_t>(0, 300);
  char pad = in.ConsumeIntegral<char>();
  n = zev::CenterText(line, width, pad, buffer);
  ZEV_CHECK(std::string(buffer, n) == CenterModel(line, width, pad));
  ZEV_CHECK(std::string(zev::CenterText(line, width, pad).View()) == CenterModel(line, width, pad));

  for (bool upper : {false, true}) {
    std::string mapped = MapModel(line, upper);
    ShortString s = upper ? zev::UpperNational(line) : zev::LowerNational(line);
    ZEV_CHECK(std::string(s.View()) == mapped);
    for (size_t k = 0; k < mapped.size(); ++k) {
      unsigned char c = static_cast<unsigned char>(cut[k]);
      if (c < 128) {
        ZEV_CHECK(mapped[k] == (upper ? zev::UpperAsciiChar(cut[k]) : zev::LowerAsciiChar(cut[k])));
      }
    }
  }

  CheckSoundex(line);
}

// The rules of the option table through the line engine, writing through
// the real output buffer: what reaches the file must be the model of every
// line, and the lines cut are counted. A rule is checked on UTF-8 text where it has a model
// for it.
void CheckRules(std::string_view text) {
  static zev::fuzz::MemoryFile file;
  using Model = std::string (*)(std::string_view line, int64_t & counter);
  struct Checked {
    const zev::LineRule* rule;
    Model model;       // for code page 437 text
    Model utf8_model;  // for UTF-8 text, or nullptr
  };
  const Model reversed = [](std::string_view l, int64_t&) {
    std::string c = Cut(l);
    return std::string(c.rbegin(), c.rend());
  };
  // R by clusters.
  const Model clusters_reversed = [](std::string_view l, int64_t&) {
    std::string out;
    for (std::string_view rest = l; !rest.empty();) {
      const size_t k = zev::utf8::ClusterBytes(rest);
      out.insert(0, rest.substr(0, k));
      rest.remove_prefix(k);
    }
    return out;
  };
  const Model unchanged = [](std::string_view l, int64_t&) { return std::string(l); };
  const Checked kRules[] = {
      {&zev::kCapitaliseRule, [](std::string_view l, int64_t&) { return CapitaliseModel(l); },
       nullptr},
      {&zev::kTrimRule, [](std::string_view l, int64_t&) { return TrimModel(l); }, nullptr},
      {&zev::kCollapseRule, [](std::string_view l, int64_t&) { return CollapseModel(l); }, nullptr},
      {&zev::kLowerRule, [](std::string_view l, int64_t&) { return MapModel(l, false); },
       [](std::string_view l, int64_t&) { return zev::test::Utf8CaseModel(l, false); }},
      {&zev::kUpperRule, [](std::string_view l, int64_t&) { return MapModel(l, true); },
       [](std::string_view l, int64_t&) { return zev::test::Utf8CaseModel(l, true); }},
      {&zev::kNumberRule, NumberModel, nullptr},
      {&zev::kReverseRule, reversed, clusters_reversed},
      {&zev::kSoundexRule, [](std::string_view l, int64_t&) { return SoundexModel(l); }, nullptr},
      {&zev::kCenterRule, [](std::string_view l, int64_t&) { return CenterModel(l, 80, ' '); },
       nullptr},
      {&zev::kZapBlankRule, unchanged, unchanged},
  };
  // The forms a run takes: line by line only, or with the kernels too, in a
  // run that writes CR LF or a lone LF.
  enum Run { kLines, kCrLfRun, kLfRun };
  for (const Checked& checked : kRules) {
    for (Run run : {kLines, kCrLfRun, kLfRun}) {
      const bool lf_run = run == kLfRun;
      const std::string line_end = lf_run ? "\n" : "\r\n";
      zev::TextWriter output;
      zev::LineLoopState state;
      output.Create(file.name());
      output.SetLineEnd(lf_run ? zev::LineEnd::kLf : zev::LineEnd::kCrLf);
      zev::TextReader reader;
      reader.OpenMemory(text);
      reader.CountCutLines();
      zev::LineForms code_page_437 = checked.rule->code_page_437;
      zev::LineForms utf8 = checked.rule->utf8;
      if (run == kLines) code_page_437.crlf = code_page_437.lf = utf8.crlf = utf8.lf = nullptr;
      const bool whole =
          zev::RunLines(reader, output, code_page_437, utf8, zev::kLineFormRoom, state);
      output.Close();
      const bool utf8_text = reader.Utf8();
      const Model model = utf8_text ? checked.utf8_model : checked.model;
      if (model == nullptr) continue;
      // Every line of the text, cut to 255 characters, through the model;
      // C stops at the first line longer than 80.
      std::string expected;
      int64_t counter = 0;
      uint64_t long_lines = 0;
      bool stopped = false;
      const bool zap = checked.rule == &zev::kZapBlankRule;
      const bool center = checked.rule == &zev::kCenterRule;
      std::string_view body = text;
      if (utf8_text && body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
      for (const std::string& whole : zev::test::LinesModel(body, SIZE_MAX)) {
        size_t chars = 0;
        for (unsigned char c : whole) chars += !utf8_text || (c & 0xC0) != 0x80;
        long_lines += chars > 255;
        const std::string line = utf8_text ? zev::test::Utf8Cut255(whole) : Cut(whole);
        if (center && line.size() > 80) {
          stopped = true;
          break;
        }
        const std::string made = model(line, counter);
        if (!zap || !line.empty()) expected += made + line_end;
      }
      ZEV_CHECK(whole != stopped);
      ZEV_CHECK(file.Contents() == expected);
      if (stopped) continue;
      ZEV_CHECK(state.line_counter == counter);
      ZEV_CHECK(reader.LongLines() == long_lines);
    }
  }
}

// The filters for UTF-8 text on any bytes: well-formed text gives
// well-formed output, every output stays in its room and within 255
// characters, the case mappings keep the number of characters and R keeps
// the bytes of the line.
void CheckUnicodeTransforms(std::string_view text) {
  const std::string_view line = text.substr(0, zev::utf8::PrefixBytes(text, 255));
  const bool well_formed = zev::test::IsWellFormedUtf8(line);
  static char out[2 * 4 * 300 + zev::kUnicodeLineRoom];
  using Transform = size_t (*)(std::string_view, char*);
  const Transform maps[] = {zev::UpperText, zev::LowerText, zev::CapitaliseText};
  for (Transform transform : maps) {
    const size_t n = transform(text, out);
    ZEV_CHECK(n <= text.size() * zev::kCaseMapGrowth);
    const std::string_view result(out, n);
    ZEV_CHECK(zev::utf8::CountChars(result) == zev::utf8::CountChars(text));
    if (zev::test::IsWellFormedUtf8(text)) ZEV_CHECK(zev::test::IsWellFormedUtf8(result));
  }
  // The fast forms against the plain definitions: each character mapped on
  // its own; the clusters, found one after the other, in reverse order.
  for (bool upper : {true, false}) {
    std::string model;
    for (const char* p = text.data(); p != text.data() + text.size();) {
      const zev::utf8::Char c = zev::utf8::Decode(p, text.data() + text.size());
      char bytes[4];
      if (c.valid) {
        model.append(bytes, zev::utf8::Encode(upper ? zev::utf8::SimpleUpper(c.code)
                                                    : zev::utf8::SimpleLower(c.code),
                                              bytes));
      } else {
        model.append(p, c.length);
      }
      p += c.length;
    }
    const size_t m = upper ? zev::UpperText(text, out) : zev::LowerText(text, out);
    ZEV_CHECK(std::string_view(out, m) == model);
  }
  // F: each character on its own, a space or line feed making the next
  // letter start a word.
  std::string capitalised;
  bool pending = true;
  for (const char* p = text.data(); p != text.data() + text.size();) {
    const zev::utf8::Char c = zev::utf8::Decode(p, text.data() + text.size());
    char bytes[4];
    if (!c.valid) {
      capitalised.append(p, c.length);
    } else if (c.code == ' ' || c.code == '\n') {
      capitalised += static_cast<char>(c.code);
      pending = true;
    } else if (zev::utf8::IsLetter(c.code)) {
      capitalised.append(bytes, zev::utf8::Encode(pending ? zev::utf8::SimpleUpper(c.code)
                                                          : zev::utf8::SimpleLower(c.code),
                                                  bytes));
      pending = false;
    } else {
      capitalised.append(bytes, zev::utf8::Encode(zev::utf8::SimpleLower(c.code), bytes));
    }
    p += c.length;
  }
  ZEV_CHECK(std::string_view(out, zev::CapitaliseText(text, out)) == capitalised);
  std::string reversed;
  for (std::string_view rest = line; !rest.empty();) {
    const size_t k = zev::utf8::ClusterBytes(rest);
    reversed.insert(0, rest.substr(0, k));
    rest.remove_prefix(k);
  }
  size_t n = zev::ReverseClusters(line, out);
  ZEV_CHECK(std::string_view(out, n) == reversed);
  if (well_formed) ZEV_CHECK(zev::test::IsWellFormedUtf8(std::string_view(out, n)));
  std::string sorted_in(line), sorted_out(out, n);
  std::sort(sorted_in.begin(), sorted_in.end());
  std::sort(sorted_out.begin(), sorted_out.end());
  ZEV_CHECK(sorted_in == sorted_out);
  n = zev::PrefixSoundexText(line, out);
  ZEV_CHECK(n <= zev::kUnicodeLineRoom && zev::utf8::CountChars(std::string_view(out, n)) <= 255);
  if (well_formed) ZEV_CHECK(zev::test::IsWellFormedUtf8(std::string_view(out, n)));
  int64_t counter = 99998;
  n = zev::PrefixLineNumberText(line, counter, out);
  ZEV_CHECK(n <= zev::kUnicodeLineRoom && zev::utf8::CountChars(std::string_view(out, n)) <= 255);
  if (well_formed) ZEV_CHECK(zev::test::IsWellFormedUtf8(std::string_view(out, n)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (zev::InitNationalCase(), true);
  (void)started;
  FuzzedDataProvider in(data, size);
  std::string line = in.ConsumeRandomLengthString(300);
  CheckPureTransforms(line, in);
  CheckUnicodeTransforms(line);
  CheckRules(in.ConsumeRemainingBytesAsString());
  return 0;
}
