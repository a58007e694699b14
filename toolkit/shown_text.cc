/*
 * Escapes text for the terminal and cuts or measures it by what the screen shows. ShownCharBytes
 * sets the step of the walks: a well-formed UTF-8 character, or one byte where decoding fails.
 * Clusters adds a grapheme breaker for the prefix and last-cluster functions. ShownText copies
 * text that ShownAsIs accepts and otherwise rewrites it piece by piece.
 */
#include "toolkit/shown_text.h"

#include "toolkit/utf8.h"

namespace zev {

namespace {

// True for U+0080-U+009F in UTF-8 (C2 80 to C2 9F).
bool IsHighControl(std::string_view text, size_t at) {
  // The mask keeps the top three bits, so 80-9F pass and A0-BF do not: 85 & E0 is 80, A9 & E0 is
  // A0.
  return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
         (static_cast<unsigned char>(text[at + 1]) & 0xE0) == 0x80;
}

// Walks the clusters of a text: Next gives the offset of the next cluster
// start after `at` (the text's size at its end).
class Clusters {
 public:
  explicit Clusters(std::string_view text) : text_(text) {}
  // `at` is the start of a cluster.
  size_t Next(size_t at) {
    // The breaker must see each character once and in order. The first call feeds the opening
    // character; later calls find theirs already fed, since the loop below had to feed it to
    // detect the boundary.
    if (!fed_) breaker_.Starts(CharAt(at));
    at += ShownCharBytes(text_.substr(at));
    while (at < text_.size()) {
      if (breaker_.Starts(CharAt(at))) return at;
      at += ShownCharBytes(text_.substr(at));
    }
    return text_.size();
  }

 private:
  utf8::Char CharAt(size_t at) {
    fed_ = true;
    utf8::Char c = utf8::Decode(text_.data() + at, text_.data() + text_.size());
    if (!c.valid) c.length = 1;
    return c;
  }

  std::string_view text_;
  utf8::GraphemeBreaker breaker_;
  bool fed_ = false;
};

}  // namespace

size_t ClusterPrefixBytes(std::string_view text, size_t count) {
  Clusters clusters(text);
  size_t at = 0;
  for (size_t n = 0; n < count && at < text.size(); ++n) at = clusters.Next(at);
  return at;
}

size_t LastClusterStart(std::string_view text) {
  Clusters clusters(text);
  size_t start = 0;
  for (size_t at = 0; at < text.size();) {
    start = at;
    at = clusters.Next(at);
  }
  return start;
}

size_t ShownWidth(std::string_view text) { return utf8::DisplayWidth(ShownText(text)); }

size_t ShownCharBytes(std::string_view text) {
  if (text.empty()) return 0;
  const utf8::Char c = utf8::Decode(text.data(), text.data() + text.size());
  return c.valid ? c.length : 1;
}

size_t ShownPrefixBytes(std::string_view text, size_t count) {
  size_t at = 0;
  for (size_t n = 0; n < count && at < text.size(); ++n) at += ShownCharBytes(text.substr(at));
  return at;
}

bool ShownAsIs(std::string_view text) {
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c < 32 || c == 127 || c == 0xC2) return false;
  }
  return utf8::IsWellFormed(text);
}

std::string ShownText(std::string_view text) {
  if (ShownAsIs(text)) return std::string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size() + 8);
  for (size_t at = 0; at < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 32 || c == 127) {
      shown += '^';
      shown += c == 127 ? '?' : static_cast<char>(c + 64);
      ++at;
    } else if (IsHighControl(text, at)) {
      // C2 85 gives 5 + 64 = 69, shown as M-^E. This test precedes the copying branch because C2
      // 85 is well-formed and would pass through unchanged there.
      shown += "M-^";
      shown += static_cast<char>((static_cast<unsigned char>(text[at + 1]) & 0x1F) + 64);
      at += 2;
    } else if (c < 0x80) {
      shown += static_cast<char>(c);
      ++at;
    } else {
      const size_t length = ShownCharBytes(text.substr(at));
      // The byte is 80 or above here, and a well-formed character that starts so has at least two
      // bytes, so length 1 means ill-formed.
      if (length == 1) {
        shown += "\\x";
        shown += kHex[c >> 4];
        shown += kHex[c & 15];
      } else {
        shown.append(text.substr(at, length));
      }
      at += length;
    }
  }
  return shown;
}

}  // namespace zev
