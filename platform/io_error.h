// The input/output error stop. A failed open, read, write, seek or close that
// no option reports itself travels up as an IoError to the driver, which
// writes "Runtime error NNN at <where>: <reason>." and ends the run with NNN
// as its exit code. errno becomes the run's error number and its reason in
// one place, here.
#ifndef ZEV_PLATFORM_IO_ERROR_H_
#define ZEV_PLATFORM_IO_ERROR_H_

#include <string>
#include <string_view>

namespace zev {

// Error numbers the program fixes itself; all others are the platform's errno.
inline constexpr int kErrorDiskFull = 101;
inline constexpr int kErrorOutOfMemory = 203;

struct IoError {
  int number;            // exit code and the three digits of the report
  std::string where;     // the failing step and the file, e.g. "writing out.txt"
  int system_error = 0;  // the errno behind it, 0 if none
};

// The system's words for errno `err`, as the C locale has them ("No such
// file or directory").
std::string SystemReason(int err);

// Turns an errno value into the run's error number (ENOSPC and EFBIG are a
// full disk, 101).
int ErrorNumberFromErrno(int err);

// Throws IoError for errno `err` during `step` on file `name`.
[[noreturn]] void ThrowIoError(int err, std::string_view step, std::string_view name);

}  // namespace zev

#endif  // ZEV_PLATFORM_IO_ERROR_H_
