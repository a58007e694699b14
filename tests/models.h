// Straightforward models of option rules, written for clarity rather than
// speed, that the tests and the fuzz targets compare the program against.
#ifndef ZEV_TESTS_MODELS_H_
#define ZEV_TESTS_MODELS_H_

#include <string>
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

}  // namespace zev::test

#endif  // ZEV_TESTS_MODELS_H_
