// ShortString: the program's line and name type. A string of at most 255
// 8-bit characters held inline, so that building a line never touches the
// heap; every assignment or append is cut at 255 characters.
#ifndef ZEV_TOOLKIT_SHORT_STRING_H_
#define ZEV_TOOLKIT_SHORT_STRING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zev {

// memcpy for the copies of a line whose length the compiler can prove is
// below 256: left to itself it inlines those as `rep movs`, which costs
// tens of cycles to start; hiding the bound keeps the library's copy.
inline void CopyChars(char* to, const char* from, size_t n) {
#if defined(__GNUC__)
  __asm__("" : "+r"(n));
#endif
  std::memcpy(to, from, n);
}

class ShortString {
 public:
  static constexpr size_t kMaxLength = 255;

  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose
  ShortString(const char* text) : ShortString(std::string_view(text)) {}

  void Assign(std::string_view text) {
    size_ = static_cast<uint8_t>(text.size() < kMaxLength ? text.size() : kMaxLength);
    if (size_ != 0) std::memcpy(chars_, text.data(), size_);
  }
  // Appends as much of `text` as fits.
  void Append(std::string_view text) {
    size_t room = kMaxLength - size_;
    size_t n = text.size() < room ? text.size() : room;
    if (n != 0) std::memcpy(chars_ + size_, text.data(), n);
    size_ = static_cast<uint8_t>(size_ + n);
  }
  void Append(char c) {
    if (size_ < kMaxLength) chars_[size_++] = c;
  }
  void Clear() { size_ = 0; }
  // Sets the length directly; the caller has written the characters.
  void Resize(size_t n) { size_ = static_cast<uint8_t>(n < kMaxLength ? n : kMaxLength); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char* data() { return chars_; }
  const char* data() const { return chars_; }
  char& operator[](size_t i) { return chars_[i]; }
  char operator[](size_t i) const { return chars_[i]; }
  std::string_view View() const { return std::string_view(chars_, size_); }
  operator std::string_view() const { return View(); }  // NOLINT: implicit on purpose

  friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }

 private:
  uint8_t size_ = 0;
  char chars_[kMaxLength];
};

}  // namespace zev

#endif  // ZEV_TOOLKIT_SHORT_STRING_H_
