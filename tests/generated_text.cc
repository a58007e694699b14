/*
 * Builds repeatable random text from the caller's generator, then overwrites the bytes around
 * multiples of the period with the planted text.
 */
#include "tests/generated_text.h"

#include "tests/models.h"

namespace zev::test {

std::vector<std::string> ReferenceLines(std::string_view bytes) { return LinesModel(bytes); }

std::string MixedText(std::mt19937_64& rng, size_t size, size_t period,
                      std::string_view at_boundary) {
  auto below = [&rng](uint64_t n) { return static_cast<size_t>(rng() % n); };
  const std::string alphabet = "abcXYZ  \t.,!?()[]{}:;\"'";
  std::string bytes;
  while (bytes.size() < size) {
    size_t kind = below(100);
    size_t n = kind < 3 ? 240 + below(100) : kind < 12 ? 0 : below(100);
    for (size_t k = 0; k < n; ++k) {
      // These draws never give 26, CR or LF, so a 26 can come only from at_boundary.
      size_t c = below(60);
      bytes += c == 0   ? static_cast<char>(128 + below(128))
               : c == 1 ? static_cast<char>(1 + below(8))
                        : alphabet[c % alphabet.size()];
    }
    size_t end = below(100);
    bytes += end < 94 ? "\r\n" : end < 97 ? "\r" : "\n";
  }
  bytes.resize(size);
  for (size_t b = period; b + at_boundary.size() <= bytes.size(); b += period) {
    if (b < at_boundary.size()) continue;
    // A two-byte CR LF starts at b - 1 and so straddles the boundary; the check above keeps the
    // subtraction from wrapping below zero.
    bytes.replace(b - (at_boundary.size() + 1) / 2, at_boundary.size(), at_boundary);
  }
  return bytes;
}

}  // namespace zev::test
