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
  // Without O_NONBLOCK, opening a FIFO waits for a writer, possibly forever;
  // a file that cannot be read at chosen positions is refused instead. Only
  // a regular file can: a pipe or socket cannot seek, and a device such as
  // /dev/urandom seeks without effect and has no end to start from.
  int fd = sys::Open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return errno;
  return Take(fd);
}

int ByteFile::OpenDescriptor(int fd) {
  int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return errno;
  return Take(own);
}

int ByteFile::Take(int fd) {
  struct stat st;
  int err = 0;
  if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    err = ESPIPE;
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    err = errno;
  }
  if (err != 0) {
    ::close(fd);
    return err;
  }
  fd_ = fd;
  position_ = 0;
  return 0;
}

int ByteFile::Size(int64_t* size) {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return errno;
  *size = st.st_size;
  return 0;
}

int ByteFile::Seek(int64_t position) {
  if (position < 0) return EINVAL;
  position_ = position;
  return 0;
}

int ByteFile::Read(char* buffer, size_t n) {
  // At the position kept here, never the descriptor's offset: a descriptor
  // taken from another reader shares that reader's offset.
  size_t done = 0;
  while (done < n) {
    ssize_t got = sys::Pread(fd_, buffer + done, n - done,
                             static_cast<off_t>(position_ + static_cast<int64_t>(done)));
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
