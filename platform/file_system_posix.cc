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

bool IsSameFile(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  std::string pa(a), pb(b);
  struct stat sa, sb;
  if (::stat(pa.c_str(), &sa) != 0 || ::stat(pb.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace zev
