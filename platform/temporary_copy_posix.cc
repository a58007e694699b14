#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/io_error.h"
#include "platform/sys.h"
#include "platform/temporary_copy.h"

namespace zev {

namespace {

// A new file in `folder` that has no name: O_TMPFILE where the kernel and
// the file system have it, else a file created under a unique name and
// unlinked at once. -1 with errno set when neither can be made.
int CreateUnnamedFile(const std::string& folder) {
#ifdef O_TMPFILE
  int fd = sys::Open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // Other errors (no such folder, no access, a full disk) would fail the
  // named file the same way; these say only that the way is not supported.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
#endif
  std::string path = folder + "/zev-copy-XXXXXX";
  int named = ::mkostemp(path.data(), O_CLOEXEC);
  if (named < 0) return -1;
  if (::unlink(path.c_str()) != 0) {
    const int err = errno;
    ::close(named);
    errno = err;
    return -1;
  }
  return named;
}

}  // namespace

std::string TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? std::string(folder) : std::string("/tmp");
}

int CopyToUnnamedFile(int fd, std::string_view name, char* buffer, size_t size) {
  const std::string folder = TemporaryFolder();
  const std::string copy = "a copy of " + std::string(name) + " in " + folder;
  const int out = CreateUnnamedFile(folder);
  if (out < 0) ThrowIoError(errno, "creating", copy);
  // The copy is closed on every way out of here but the one that hands it
  // over.
  struct Closer {
    int fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closer{out};
  for (;;) {
    ssize_t got = sys::Read(fd, buffer, size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowIoError(errno, "reading", name);
    if (got == 0) break;
    const char* p = buffer;
    size_t left = static_cast<size_t>(got);
    while (left != 0) {
      ssize_t put = sys::Write(out, p, left);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) ThrowIoError(errno, "writing", copy);
      // A write that stores nothing is a full disk.
      if (put == 0) ThrowIoError(ENOSPC, "writing", copy);
      p += put;
      left -= static_cast<size_t>(put);
    }
  }
  if (sys::Seek(out, 0, SEEK_SET) < 0) ThrowIoError(errno, "reading", copy);
  closer.fd = -1;
  return out;
}

}  // namespace zev
