// Straightforward models of option rules, written for clarity rather than
// speed, that the tests and the fuzz targets compare the program against.
#ifndef ZEV_TESTS_MODELS_H_
#define ZEV_TESTS_MODELS_H_

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>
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
    std::string piece = bytes.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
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

// True when `bytes` is well-formed UTF-8, by the definition of the
// encoding: each lead byte's bit pattern gives the length, the continuation
// bits make the value, and overlong forms, surrogates and values above
// U+10FFFF are refused, as is a sequence cut at the end.
inline bool IsWellFormedUtf8(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    unsigned b = static_cast<unsigned char>(bytes[at]);
    size_t n;
    uint32_t code;
    if ((b & 0x80) == 0) {
      ++at;
      continue;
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
      return false;
    }
    if (bytes.size() - at < n) return false;
    for (size_t i = 1; i < n; ++i) {
      unsigned c = static_cast<unsigned char>(bytes[at + i]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at += n;
  }
  return true;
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

}  // namespace zev::test

#endif  // ZEV_TESTS_MODELS_H_
