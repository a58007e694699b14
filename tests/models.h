// Straightforward models of option rules, written for clarity rather than
// speed, that the tests and the fuzz targets compare the program against.
#ifndef ZEV_TESTS_MODELS_H_
#define ZEV_TESTS_MODELS_H_

#include <cstdint>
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

// Option I's output file for the input `bytes`: each line ended by CR LF.
inline std::string InvertModel(const std::string& bytes) {
  std::string out;
  for (const std::string& line : InvertedLines(bytes)) out += line + "\r\n";
  return out;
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

}  // namespace zev::test

#endif  // ZEV_TESTS_MODELS_H_
