// Heap memory for the buffers that files are read into and written from.
//
// The block starts on a page. The kernel copies file data into user memory
// several times faster when the user side starts on a cache line: a 64 KiB
// read into a buffer 16 bytes past one takes about four times as long as
// into one that starts on it (measured on an x86-64 machine), and where a
// plain `new char[]` block starts depends on what was allocated before it.
#ifndef ZEV_PLATFORM_IO_BUFFER_H_
#define ZEV_PLATFORM_IO_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace zev {

class IoBuffer {
 public:
  static constexpr size_t kAlignment = 4096;

  IoBuffer() = default;

  // Takes a block of at least `n` bytes, giving back any held before;
  // false, holding none, when memory ran out.
  bool Allocate(size_t n) {
    block_.reset();
    // A size that cannot be rounded up to a page is more than any heap has.
    if (n > SIZE_MAX - kAlignment) return false;
    const size_t rounded = n == 0 ? kAlignment : (n + kAlignment - 1) / kAlignment * kAlignment;
    block_.reset(static_cast<char*>(std::aligned_alloc(kAlignment, rounded)));
    return block_ != nullptr;
  }
  // The same, with what `new` does when memory runs out: the new-handler is
  // called until it frees some or ends the program; without one,
  // std::bad_alloc is thrown.
  void AllocateOrFail(size_t n) {
    while (!Allocate(n)) {
      std::new_handler handler = std::get_new_handler();
      if (handler == nullptr) throw std::bad_alloc();
      handler();
    }
  }
  void reset() { block_.reset(); }
  char* get() const { return block_.get(); }
  char& operator[](size_t i) const { return block_.get()[i]; }
  explicit operator bool() const { return block_ != nullptr; }

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> block_;
};

}  // namespace zev

#endif  // ZEV_PLATFORM_IO_BUFFER_H_
