#include "platform/io_error.h"

#include <cerrno>

namespace zev {

int ErrorNumberFromErrno(int err) {
  if (err == ENOSPC || err == EFBIG || err == EDQUOT) return kErrorDiskFull;
  if (err <= 0 || err > 255) return 255;
  return err;
}

void ThrowIoError(int err, std::string_view step, std::string_view name) {
  std::string where(step);
  if (!name.empty()) {
    where += ' ';
    where += name;
  }
  throw IoError{ErrorNumberFromErrno(err), std::move(where)};
}

}  // namespace zev
