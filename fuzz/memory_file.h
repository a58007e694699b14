// A file in memory with a name the program can open like any other, so the
// fuzz targets exercise the real read calls and buffer refills without
// touching the disk.
#ifndef ZEV_FUZZ_MEMORY_FILE_H_
#define ZEV_FUZZ_MEMORY_FILE_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace zev::fuzz {

class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("zev-fuzz", 0)) {
    if (fd_ < 0) std::abort();
    name_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { ::close(fd_); }

  // Replaces the contents with `bytes`.
  void Fill(std::string_view bytes) {
    if (::ftruncate(fd_, 0) != 0) std::abort();
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t put =
          ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (put <= 0) std::abort();
      done += static_cast<size_t>(put);
    }
  }
  std::string Contents() const {
    std::string bytes;
    char block[65536];
    off_t at = 0;
    for (;;) {
      ssize_t got = ::pread(fd_, block, sizeof block, at);
      if (got < 0) std::abort();
      if (got == 0) return bytes;
      bytes.append(block, static_cast<size_t>(got));
      at += got;
    }
  }
  const std::string& name() const { return name_; }

 private:
  int fd_;
  std::string name_;
};

}  // namespace zev::fuzz

#endif  // ZEV_FUZZ_MEMORY_FILE_H_
