// Generated inputs for the tests of the fast paths: text whose line ends,
// long lines and 26s fall where the reader's buffers end, and the reading
// rules applied byte by byte as the reference.
#ifndef ZEV_TESTS_GENERATED_TEXT_H_
#define ZEV_TESTS_GENERATED_TEXT_H_

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zev::test {

// The reading rules byte by byte: the lines, each cut to 255.
std::vector<std::string> ReferenceLines(std::string_view bytes);

// Mostly regular CR LF text with runs of spaces, empty lines, high bytes and
// punctuation; now and then a long line, a lone CR or LF; `at_boundary`
// planted across every multiple of `period`.
std::string MixedText(std::mt19937_64& rng, size_t size, size_t period,
                      std::string_view at_boundary);

}  // namespace zev::test

#endif  // ZEV_TESTS_GENERATED_TEXT_H_
