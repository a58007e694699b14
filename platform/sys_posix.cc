/*
 * Passes each file operation to its POSIX call and starts open, read, pread and write again when a
 * signal interrupts them; short counts go back to the caller as they are. With ZEV_FAULT_SEAM
 * defined, each wrapper first asks Inject, which may end it with -1 before the system is entered.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys.h"

#ifdef ZEV_FAULT_SEAM
#include <cstdlib>
#include <cstring>
#endif

namespace zev::sys {

namespace {

#ifdef ZEV_FAULT_SEAM
enum Call { kOpen, kRead, kWrite, kSeek, kClose, kCallCount };

struct FaultPlan {
  int call = -1;
  // Counts start at 1, so 0 matches no call.
  long nth = 0;
  int err = 0;
  long seen[kCallCount] = {};
};

FaultPlan& Plan() {
  // Parsed once, on the first wrapped call; later changes to the environment have no effect.
  static FaultPlan plan = [] {
    FaultPlan p;
    const char* spec = std::getenv("ZEV_FAULT");
    if (spec == nullptr) return p;
    static const char* const names[kCallCount] = {"open", "read", "write", "seek", "close"};
    for (int c = 0; c < kCallCount; ++c) {
      size_t len = std::strlen(names[c]);
      // "write:3:28" gives kWrite, nth 3 and err 28.
      if (std::strncmp(spec, names[c], len) == 0 && spec[len] == ':') {
        char* end = nullptr;
        p.nth = std::strtol(spec + len + 1, &end, 10);
        if (end != nullptr && *end == ':')
          p.err = static_cast<int>(std::strtol(end + 1, nullptr, 10));
        p.call = c;
      }
    }
    return p;
  }();
  return plan;
}

// True when this call is the one chosen to fail; errno is then set.
bool Inject(Call call) {
  FaultPlan& p = Plan();
  if (p.call != call) return false;
  if (++p.seen[call] != p.nth) return false;
  errno = p.err;
  return true;
}
#define ZEV_INJECT(call, result) \
  if (Inject(call)) return result
#else
#define ZEV_INJECT(call, result)
#endif

}  // namespace

int Open(const char* path, int flags, int mode) {
  ZEV_INJECT(kOpen, -1);
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t Read(int fd, void* buf, size_t n) {
  ZEV_INJECT(kRead, -1);
  ssize_t r;
  do {
    r = ::read(fd, buf, n);
  } while (r < 0 && errno == EINTR);
  return r;
}

ssize_t Pread(int fd, void* buf, size_t n, off_t offset) {
  // Shares the count of Read: after one Read, this is read number 2.
  ZEV_INJECT(kRead, -1);
  ssize_t r;
  do {
    r = ::pread(fd, buf, n, offset);
  } while (r < 0 && errno == EINTR);
  return r;
}

ssize_t Write(int fd, const void* buf, size_t n) {
  ZEV_INJECT(kWrite, -1);
  ssize_t r;
  do {
    r = ::write(fd, buf, n);
  } while (r < 0 && errno == EINTR);
  return r;
}

off_t Seek(int fd, off_t offset, int whence) {
  ZEV_INJECT(kSeek, -1);
  return ::lseek(fd, offset, whence);
}

int Close(int fd) {
  ZEV_INJECT(kClose, -1);
  // Not repeated on EINTR: Linux has already released the descriptor, and its number may be in use
  // again.
  return ::close(fd);
}

}  // namespace zev::sys
