// The system calls that the file layer makes, in one place. In test builds
// (ZEV_FAULT_SEAM) each of them can be told to fail: the environment variable
// ZEV_FAULT="<call>:<n>:<errno>" makes the n-th call of that kind (open,
// read, write, seek or close; counted from 1 over the whole run) fail with
// that errno. Release builds compile the plain calls only.
#ifndef ZEV_PLATFORM_SYS_H_
#define ZEV_PLATFORM_SYS_H_

#include <sys/types.h>

#include <cstddef>

namespace zev::sys {

int Open(const char* path, int flags, int mode = 0);
ssize_t Read(int fd, void* buf, size_t n);
ssize_t Pread(int fd, void* buf, size_t n, off_t offset);  // counted as a read
ssize_t Write(int fd, const void* buf, size_t n);
off_t Seek(int fd, off_t offset, int whence);
int Close(int fd);

}  // namespace zev::sys

#endif  // ZEV_PLATFORM_SYS_H_
