/*
 * Answers questions about names by comparing what stat reports. A name matches a standard stream
 * when its device and inode equal those of the descriptor, so the path of a file the shell
 * redirected from matches too; a failed lookup answers false.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/file_system.h"

namespace zev {

namespace {

bool NamesDescriptor(std::string_view name, int fd) {
  if (name == kStandardStreamName) return true;
  if (name.empty()) return false;
  std::string path(name);
  struct stat named, open;
  if (::stat(path.c_str(), &named) != 0 || ::fstat(fd, &open) != 0) return false;
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

}  // namespace

bool FileIsPresent(std::string_view name) {
  if (name.empty()) return false;
  std::string path(name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  return !S_ISDIR(st.st_mode);
}

bool NamesStandardInput(std::string_view name) { return NamesDescriptor(name, STDIN_FILENO); }

bool NamesStandardOutput(std::string_view name) { return NamesDescriptor(name, STDOUT_FILENO); }

}  // namespace zev
