/*
 * Goes by what stat finds, so a symbolic link counts as its target and a dangling one as absent.
 */
#include <sys/stat.h>

#include <string>

#include "platform/file_system.h"

namespace zev {

bool FileIsPresent(std::string_view name) {
  if (name.empty()) return false;
  std::string path(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return !S_ISDIR(st.st_mode);
}

}  // namespace zev
