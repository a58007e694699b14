#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/byte_file.h"
#include "platform/sys.h"

namespace zev {

ByteFile::~ByteFile() {
  if (fd_ >= 0) ::close(fd_);
}

int ByteFile::Open(std::string_view name) {
  std::string path(name);
  int fd = sys::Open(path.c_str(), O_RDONLY);
  if (fd < 0) return errno;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return err;
  }
  fd_ = fd;
  position_ = 0;
  return 0;
}

int ByteFile::Size(int64_t* size) {
  off_t end = sys::Seek(fd_, 0, SEEK_END);
  if (end < 0) return errno;
  *size = end;
  return 0;
}

int ByteFile::Seek(int64_t position) {
  if (position < 0) return EINVAL;
  if (sys::Seek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return errno;
  position_ = position;
  return 0;
}

int ByteFile::Read(char* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t got = sys::Read(fd_, buffer + done, n - done);
    if (got < 0) return errno;
    if (got == 0) return EIO;
    done += static_cast<size_t>(got);
  }
  position_ += static_cast<int64_t>(n);
  return 0;
}

int ByteFile::Close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && sys::Close(fd) != 0) return errno;
  return 0;
}

}  // namespace zev
