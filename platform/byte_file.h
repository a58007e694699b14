// A file read as bytes at chosen positions, for readers that do not go from
// start to end (option I reads backwards). Every operation returns the
// platform's error number, 0 for success; nothing throws.
#ifndef ZEV_PLATFORM_BYTE_FILE_H_
#define ZEV_PLATFORM_BYTE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zev {

class ByteFile {
 public:
  ByteFile() = default;
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  int Open(std::string_view name);
  // Reads the file that descriptor `fd` is open on, through a descriptor of
  // its own; the same checks as Open.
  int OpenDescriptor(int fd);
  // The size of the open file in bytes.
  int Size(int64_t* size);
  int Seek(int64_t position);
  // Reads exactly `n` bytes at the current position; a file that ends first
  // is an error (EIO).
  int Read(char* buffer, size_t n);
  int Close();

 private:
  // Keeps `fd` if it is a regular file (it leaves O_NONBLOCK), else closes it.
  int Take(int fd);

  int fd_ = -1;
  int64_t position_ = 0;
};

}  // namespace zev

#endif  // ZEV_PLATFORM_BYTE_FILE_H_
