/*
 * Carries each file operation to a descriptor and turns a failure at once into an IoError with
 * errno, the step and the name. The name is stored before the descriptor is asked for, so a failed
 * open can be reported too. A file opened for output keeps its bytes until Empty, which leaves
 * room to ask IsFileOf first.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/io_error.h"
#include "platform/sys.h"
#include "platform/temporary_copy.h"

namespace zev {

// A destructor must not throw, so a failed close is dropped here; Close reports it.
InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

// If fstat fails, the file counts as not regular, with size 0.
void InputFile::Take(int fd) {
  fd_ = fd;
  struct stat info;
  seekable_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  size_at_open_ = seekable_ && info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

void InputFile::Open(std::string_view name) {
  name_ = std::string(name);
  const int fd = sys::Open(name_.c_str(), O_RDONLY);
  if (fd < 0) ThrowIoError(errno, "opening", name_);
  Take(fd);
}

void InputFile::OpenStandardInput(std::string_view name) {
  name_ = std::string(name);
  // Closing the duplicate leaves descriptor 0 itself open.
  const int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) ThrowIoError(errno, "opening", name_);
  Take(fd);
}

void InputFile::ReadFromCopy(char* buffer, size_t size) {
  // If the copy throws, fd_ still holds the original, which the destructor closes.
  const int copy = CopyToUnnamedFile(fd_, name_, buffer, size);
  const int fd = fd_;
  Take(copy);
  if (sys::Close(fd) != 0) ThrowIoError(errno, "closing", name_);
}

size_t InputFile::Read(char* into, size_t n) {
  const ssize_t got = sys::Read(fd_, into, n);
  if (got < 0) ThrowIoError(errno, "reading", name_);
  return static_cast<size_t>(got);
}

size_t InputFile::ReadAt(char* into, size_t n, uint64_t offset) {
  const ssize_t got = sys::Pread(fd_, into, n, static_cast<off_t>(offset));
  if (got < 0) ThrowIoError(errno, "reading", name_);
  return static_cast<size_t>(got);
}

void InputFile::Rewind() {
  if (sys::Seek(fd_, 0, SEEK_SET) < 0) ThrowIoError(errno, "rewinding", name_);
}

void InputFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before closing, so that a throw below cannot lead the destructor to close the same
  // number twice.
  fd_ = -1;
  if (sys::Close(fd) != 0) ThrowIoError(errno, "closing", name_);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
}

void OutputFile::OpenForCreate(std::string_view name) {
  name_ = std::string(name);
  fd_ = sys::Open(name_.c_str(), O_WRONLY | O_CREAT, 0666);
  if (fd_ < 0) ThrowIoError(errno, "creating", name_);
  owns_fd_ = true;
}

void OutputFile::Empty() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowIoError(errno, "creating", name_);
  // Truncating is kept to regular files that hold something, as ftruncate fails on pipes and
  // terminals.
  if (S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(fd_, 0) != 0) {
    ThrowIoError(errno, "creating", name_);
  }
}

void OutputFile::BindStandardOutput(std::string_view name) {
  name_ = std::string(name);
  fd_ = STDOUT_FILENO;
  owns_fd_ = false;
}

void OutputFile::Write(std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left != 0) {
    const ssize_t put = sys::Write(fd_, p, left);
    if (put < 0) ThrowIoError(errno, "writing", name_);
    // Without this a write of 0 would loop forever; errno is not set by it, so the code is given
    // here.
    if (put == 0) ThrowIoError(ENOSPC, "writing", name_);
    // A write may be partial: 4 bytes stored out of 10 leave 6, starting at p + 4.
    p += put;
    left -= static_cast<size_t>(put);
  }
}

void OutputFile::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  // A bound standard output is only let go of.
  if (owns_fd_ && sys::Close(fd) != 0) ThrowIoError(errno, "closing", name_);
}

bool OutputFile::IsFileOf(const InputFile& input) const {
  if (fd_ < 0 || input.fd() < 0) return false;
  struct stat out, in;
  if (::fstat(fd_, &out) != 0 || ::fstat(input.fd(), &in) != 0) return false;
  return out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

}  // namespace zev
