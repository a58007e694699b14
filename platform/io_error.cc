/*
 * Turns errno values into the run's error numbers and into text. The thrown IoError carries both
 * the mapped number and the errno itself, since several errnos share one number.
 */
#include "platform/io_error.h"

#include <locale.h>
#include <string.h>

#include <cerrno>

namespace zev {

int ErrorNumberFromErrno(int err) {
  if (err == ENOSPC || err == EFBIG || err == EDQUOT) return kErrorDiskFull;
  // An exit status holds eight bits, and 0 would read as success, so anything outside 1 to 255
  // becomes 255.
  if (err <= 0 || err > 255) return 255;
  return err;
}

void ThrowIoError(int err, std::string_view step, std::string_view name) {
  std::string where(step);
  if (!name.empty()) {
    where += ' ';
    where += name;
  }
  throw IoError{ErrorNumberFromErrno(err), std::move(where), err};
}

std::string SystemReason(int err) {
  // The reason reads the same whatever the user's locale: the C locale's.
  static const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  const char* text =
      c_locale != static_cast<locale_t>(0) ? ::strerror_l(err, c_locale) : ::strerror(err);
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace zev
