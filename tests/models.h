// Straightforward models of option rules, written for clarity rather than
// speed, that the tests and the fuzz targets compare the program against.
#ifndef ZEV_TESTS_MODELS_H_
#define ZEV_TESTS_MODELS_H_

#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zev::test {

// Option I's lines of `bytes`, in output order: the run of 26s at the end
// dropped, the rest split at every LF, one CR dropped from the end of each
// piece an LF followed, the pieces last first, each cut to its last 254
// characters. Nothing for an input that is empty once its 26s are gone.
inline std::vector<std::string> InvertedLines(std::string bytes) {
  while (!bytes.empty() && bytes.back() == '\x1a') bytes.pop_back();
  std::vector<std::string> pieces;
  if (bytes.empty()) return pieces;
  size_t start = 0;
  for (;;) {
    size_t lf = bytes.find('\n', start);
    std::string piece =
        bytes.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    if (lf != std::string::npos && !piece.empty() && piece.back() == '\r') piece.pop_back();
    pieces.push_back(piece.size() > 254 ? piece.substr(piece.size() - 254) : piece);
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return std::vector<std::string>(pieces.rbegin(), pieces.rend());
}

// The line end of every line a run writes for the input `bytes`: a lone LF
// when the text's first line end (its first CR or LF before the first 26)
// is a lone LF; CR LF when it is a CR, or when there is none.
inline std::string LineEndFor(std::string_view bytes) {
  const std::string_view text = bytes.substr(0, bytes.find('\x1a'));
  const size_t stop = text.find_first_of("\r\n");
  return stop != std::string_view::npos && text[stop] == '\n' ? "\n" : "\r\n";
}

// `crlf_lines`, lines that hold no LF each ended by CR LF, with the line end
// a run writes for the input `bytes`.
inline std::string WithLineEndFor(std::string_view bytes, const std::string& crlf_lines) {
  if (LineEndFor(bytes) == "\r\n") return crlf_lines;
  std::string out;
  for (size_t at = 0; at < crlf_lines.size();) {
    const size_t end = crlf_lines.find("\r\n", at);
    if (end == std::string::npos) return out + crlf_lines.substr(at);
    out.append(crlf_lines, at, end - at);
    out += '\n';
    at = end + 2;
  }
  return out;
}

// Option I's lines of `bytes`, each ended by `line_end`.
inline std::string InvertModel(const std::string& bytes, const std::string& line_end) {
  std::string out;
  for (const std::string& line : InvertedLines(bytes)) out += line + line_end;
  return out;
}

// Option I's output file for the input `bytes`: its lines, each ended by
// the run's line end.
inline std::string InvertRunModel(const std::string& bytes) {
  return InvertModel(bytes, LineEndFor(bytes));
}

// The length of the well-formed UTF-8 sequence that starts at `at`, and
// its value in `code`, by the definition of the encoding: the lead byte's
// bit pattern gives the length, the continuation bits make the value, and
// overlong forms, surrogates, values above U+10FFFF and a sequence cut by
// the end are refused (0).
inline size_t ScalarAt(std::string_view bytes, size_t at, uint32_t& code) {
  const unsigned b = static_cast<unsigned char>(bytes[at]);
  size_t n;
  if ((b & 0x80) == 0) {
    code = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    n = 2;
    code = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    code = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    code = b & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() - at < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    const unsigned c = static_cast<unsigned char>(bytes[at + i]);
    if ((c & 0xC0) != 0x80) return 0;
    code = (code << 6) | (c & 0x3F);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// True when `bytes` is well-formed UTF-8.
inline bool IsWellFormedUtf8(std::string_view bytes) {
  uint32_t code;
  for (size_t at = 0, n; at < bytes.size(); at += n) {
    if ((n = ScalarAt(bytes, at, code)) == 0) return false;
  }
  return true;
}

// U and L on UTF-8 text: every well-formed character through the simple
// case mapping of the Unicode data (ß has no one-character capital, so
// upper case keeps it), every other byte as it is.
inline std::string Utf8CaseModel(std::string_view text, bool upper) {
  std::string out;
  uint32_t code;
  for (size_t at = 0, n; at < text.size(); at += n) {
    n = ScalarAt(text, at, code);
    if (n == 0) {
      out += text[at];
      n = 1;
      continue;
    }
    const auto c = static_cast<utf8proc_int32_t>(code);
    const uint32_t mapped = static_cast<uint32_t>(upper ? (code == 0xDF ? c : utf8proc_toupper(c))
                                                        : utf8proc_tolower(c));
    if (mapped < 0x80) {
      out += static_cast<char>(mapped);
    } else if (mapped < 0x800) {
      out += static_cast<char>(0xC0 | (mapped >> 6));
      out += static_cast<char>(0x80 | (mapped & 0x3F));
    } else if (mapped < 0x10000) {
      out += static_cast<char>(0xE0 | (mapped >> 12));
      out += static_cast<char>(0x80 | ((mapped >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (mapped & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (mapped >> 18));
      out += static_cast<char>(0x80 | ((mapped >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((mapped >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (mapped & 0x3F));
    }
  }
  return out;
}

// The bytes of the character at `at` of UTF-8 text: a well-formed
// sequence, or else the longest start of one that is there (at least one
// byte), which counts as one character, by the table of well-formed
// sequences of the Unicode standard.
inline size_t Utf8PieceAt(std::string_view bytes, size_t at) {
  const unsigned b = static_cast<unsigned char>(bytes[at]);
  unsigned length = 1, low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) length = 2;
  if (b >= 0xE0 && b <= 0xEF) length = 3;
  if (b >= 0xF0 && b <= 0xF4) length = 4;
  if (b == 0xE0) low = 0xA0;
  if (b == 0xED) high = 0x9F;
  if (b == 0xF0) low = 0x90;
  if (b == 0xF4) high = 0x8F;
  size_t n = 1;
  for (; n < length && at + n < bytes.size(); ++n) {
    const unsigned c = static_cast<unsigned char>(bytes[at + n]);
    if (c < (n == 1 ? low : 0x80) || c > (n == 1 ? high : 0xBF)) break;
  }
  return n;
}

// The encoding rule: true when `bytes` is read as UTF-8 text. From the
// first byte of 128 or more before the first 26, a window of 1 MiB (or the
// text up to its end) is UTF-8 when a byte-order mark starts the text or
// when its well-formed characters of two to four bytes outnumber its
// ill-formed pieces; a sequence cut by the window's end (not the text's)
// is not counted.
inline bool Utf8DecisionModel(std::string_view bytes) {
  constexpr size_t kWindow = 1 << 20;
  const std::string_view text = bytes.substr(0, bytes.find('\x1a'));
  size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) < 0x80) ++first;
  if (first == text.size()) return false;  // plain ASCII: the same either way
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return true;
  const std::string_view window = text.substr(first, kWindow);
  const bool text_ends = first + window.size() == text.size();
  size_t well_formed = 0, ill_formed = 0;
  uint32_t code;
  for (size_t at = 0; at < window.size();) {
    if (static_cast<unsigned char>(window[at]) < 0x80) {
      ++at;
      continue;
    }
    const size_t n = ScalarAt(window, at, code);
    if (n != 0) {
      ++well_formed;
      at += n;
      continue;
    }
    const size_t piece = Utf8PieceAt(window, at);
    // The start of a sequence that the bytes past the window may complete
    // is not counted.
    const bool cut = at + piece == window.size() &&
                     static_cast<unsigned char>(window[at]) >= 0xC2 &&
                     static_cast<unsigned char>(window[at]) <= 0xF4;
    if (cut && !text_ends) break;
    ++ill_formed;
    at += piece;
  }
  return well_formed > ill_formed;
}

// The bytes of the first 255 characters of UTF-8 text.
inline std::string Utf8Cut255(std::string_view text) {
  size_t at = 0;
  for (size_t chars = 0; at < text.size() && chars < 255; ++chars) at += Utf8PieceAt(text, at);
  return std::string(text.substr(0, at));
}

// Where option E breaks `text` (longer than `width`): the head ends at the
// end of the last word that ends within the width; when no word does and
// the text starts with one, that word is cut after `width` characters; when
// only spaces come before the width, the head is empty. The rest is what
// follows the head, without its leading spaces.
struct ModelSplit {
  std::string head;
  std::string rest;
};
inline ModelSplit SplitModel(const std::string& text, size_t width) {
  size_t head = 0;
  for (size_t end = 1; end <= width; ++end) {
    const bool word_ends_here = text[end - 1] != ' ' && (end == text.size() || text[end] == ' ');
    if (word_ends_here) head = end;
  }
  if (head == 0 && text[0] != ' ') head = width;
  size_t rest = head;
  while (rest < text.size() && text[rest] == ' ') ++rest;
  return {text.substr(0, head), text.substr(rest)};
}

// Option E's output lines for the input lines `lines` (as the reader hands
// them out) and the length `length`: a work line is the line, with the carry
// and a space in front when one is pending. While a work line is longer
// than 255 characters its head is written, then an empty line, and the
// rest goes on as the work line (a rest of nothing but spaces ends it).
// Then a work line longer than the length is split: the head is written
// and, when the rest is not empty, an empty line, and the rest becomes the
// carry; a shorter one is padded with spaces to the length. A carry left at
// the end is a work line of its own, until none is left.
inline std::vector<std::string> ExtendChopModel(const std::vector<std::string>& lines,
                                                size_t length) {
  std::vector<std::string> out;
  std::string carry;
  bool pending = false;
  auto handle = [&](std::string work) {
    pending = false;
    while (work.size() > 255) {
      ModelSplit split = SplitModel(work, length);
      out.push_back(split.head);
      if (split.rest.empty()) return;
      out.push_back("");
      work = split.rest;
    }
    if (work.size() > length) {
      ModelSplit split = SplitModel(work, length);
      out.push_back(split.head);
      if (!split.rest.empty()) {
        out.push_back("");
        carry = split.rest;
        pending = true;
      }
    } else {
      out.push_back(work + std::string(length - work.size(), ' '));
    }
  };
  for (const std::string& line : lines) handle(pending ? carry + " " + line : line);
  while (pending) handle(carry);
  return out;
}

// ---- Line filters: each takes one line as the reader gives it (any
// length) and returns the output line, without its CR LF.

// The national case of code page 437: A-Z and a-z, and codes 128-165
// through the two 38-entry tables of the case rules (entry k is code
// 128 + k); every other code stays.
inline unsigned char UpperModelChar(unsigned char c) {
  static const unsigned char kUpper[38] = {
      128, 154, 69, 65, 142, 65, 143, 128, 69,  69,  69,  73,  73,  73, 142, 143, 144, 146, 146,
      79,  153, 79, 85, 85,  89, 153, 154, 155, 156, 157, 158, 159, 65, 73,  79,  85,  165, 165};
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  return c >= 128 && c <= 165 ? kUpper[c - 128] : c;
}
inline unsigned char LowerModelChar(unsigned char c) {
  static const unsigned char kLower[38] = {135, 129, 130, 131, 132, 133, 134, 135, 136, 137,
                                           138, 139, 140, 141, 132, 134, 130, 145, 145, 147,
                                           148, 149, 150, 151, 152, 148, 129, 155, 156, 157,
                                           158, 159, 160, 161, 162, 163, 164, 164};
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  return c >= 128 && c <= 165 ? kLower[c - 128] : c;
}

inline std::string Cut255(std::string_view line) { return std::string(line.substr(0, 255)); }

inline std::string UpperModel(std::string_view line) {
  std::string text = Cut255(line);
  for (char& c : text) c = static_cast<char>(UpperModelChar(static_cast<unsigned char>(c)));
  return text;
}
inline std::string LowerModel(std::string_view line) {
  std::string text = Cut255(line);
  for (char& c : text) c = static_cast<char>(LowerModelChar(static_cast<unsigned char>(c)));
  return text;
}

// F: A-Z lowered, then the first a-z after the line start or after a space
// raised.
inline std::string CapitaliseModel(std::string_view line) {
  std::string text = Cut255(line);
  bool pending = true;
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c == ' ') {
      pending = true;
    } else if (c >= 'a' && c <= 'z') {
      if (pending) c = static_cast<char>(c - 32);
      pending = false;
    }
  }
  return text;
}

// H and P: the characters of code 32 or less taken away one by one at the
// end (H) or the start (P) of the line.
inline std::string TrimEndModel(std::string_view line) {
  std::string text = Cut255(line);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
  return text;
}
inline std::string TrimStartModel(std::string_view line) {
  std::string text = Cut255(line);
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.erase(0, 1);
  return text;
}

// J: "  " replaced by " " until there is none.
inline std::string CollapseModel(std::string_view line) {
  std::string text = Cut255(line);
  for (size_t p = text.find("  "); p != std::string::npos; p = text.find("  ")) text.erase(p, 1);
  return text;
}

// N: a non-empty line gets the next number, a filler of three spaces below
// 10, two below 100 and one from then on, all cut at 255; an empty line
// stays empty and is not counted.
inline std::string NumberModel(std::string_view line, int64_t& counter) {
  if (line.empty()) return "";
  ++counter;
  std::string text = std::to_string(counter) + std::string(counter < 10    ? 3
                                                           : counter < 100 ? 2
                                                                           : 1,
                                                           ' ');
  return Cut255(text + std::string(line.substr(0, 255)));
}

// S: the code of the first word (words end at space ! , . ; ?), cut to 15
// characters: its first character upper-cased, then the digits of the
// letters after it, a digit equal to the one before (or to the first
// character) skipped, letters without a digit skipped without breaking
// that; 0s to fill four places. Lines of 0 or 1 characters give five
// spaces.
inline std::string SoundexModel(std::string_view line) {
  const std::string text = Cut255(line);
  if (text.size() <= 1) return "     ";
  auto delimiter = [](char c) {
    return std::string_view(" !,.;?").find(c) != std::string_view::npos;
  };
  auto digit = [](char c) -> char {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    const std::string_view groups[] = {"BFPV", "CGJKQSXZ", "DT", "L", "MN", "R"};
    for (int g = 0; g < 6; ++g) {
      if (upper >= 'A' && upper <= 'Z' && groups[g].find(upper) != std::string_view::npos) {
        return static_cast<char>('1' + g);
      }
    }
    return 0;
  };
  size_t start = 0;
  while (start < text.size() && delimiter(text[start])) ++start;
  std::string word;
  for (size_t i = start; i < text.size() && !delimiter(text[i]) && word.size() < 15; ++i)
    word += text[i];
  std::string code = "0000";
  if (!word.empty()) {
    code[0] = static_cast<char>(UpperModelChar(static_cast<unsigned char>(word[0])));
    char reference = word[0];
    size_t filled = 1;
    for (size_t i = 1; i < word.size() && filled < 4; ++i) {
      const char d = digit(word[i]);
      if (d == 0 || d == reference) continue;
      code[filled++] = d;
      reference = d;
    }
  }
  return Cut255(code + " " + text);
}

// T: the words of a line, runs of characters that are not one of T's
// delimiters (the control codes 0-31, space, ! " ( ) . : ; ? [ ] { }).
inline size_t WordCountModel(std::string_view line) {
  auto delimiter = [](unsigned char c) {
    return c < 32 ||
           std::string_view(" !\"().:;?[]{}").find(static_cast<char>(c)) != std::string_view::npos;
  };
  size_t words = 0;
  bool in_word = false;
  for (char c : line.substr(0, 255)) {
    const bool d = delimiter(static_cast<unsigned char>(c));
    if (!d && !in_word) ++words;
    in_word = !d;
  }
  return words;
}

// The reading rules byte by byte: the lines before the first 26, each cut
// to `limit` bytes; a line ends at CR LF, a lone CR or a lone LF, and a
// last line needs no line end.
inline std::vector<std::string> LinesModel(std::string_view bytes, size_t limit = 255) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < bytes.size()) {
    std::string line;
    while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') {
      if (line.size() < limit) line += bytes[i];
      ++i;
    }
    if (i < bytes.size()) {
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      ++i;
    }
    lines.push_back(line);
  }
  return lines;
}

// The output file of a line filter: `rule` applied to every line, each
// result followed by CR LF.
template <typename Rule>
std::string EachLineModel(std::string_view bytes, Rule rule) {
  std::string out;
  for (const std::string& line : LinesModel(bytes)) out += rule(line) + "\r\n";
  return out;
}

}  // namespace zev::test

#endif  // ZEV_TESTS_MODELS_H_
