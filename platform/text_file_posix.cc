#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/io_error.h"
#include "platform/sys.h"
#include "platform/text_file.h"
#include "platform/vector_ops.h"

namespace zev {

TextReader::TextReader(size_t buffer_size) : buffer_size_(buffer_size == 0 ? 1 : buffer_size) {}

TextReader::~TextReader() {
  if (fd_ >= 0) ::close(fd_);
}

void TextReader::Open(std::string_view name) {
  name_ = std::string(name);
  fd_ = sys::Open(name_.c_str(), O_RDONLY);
  if (fd_ < 0) ThrowIoError(errno, "opening", name_);
  if (!buffer_) buffer_.reset(new char[buffer_size_]);
  data_ = buffer_.get();
  pos_ = end_ = 0;
  physical_end_ = false;
  skip_lf_ = false;
}

void TextReader::OpenMemory(std::string_view bytes) {
  memory_ = true;
  name_ = "memory";
  data_ = bytes.data();
  pos_ = 0;
  end_ = bytes.size();
  physical_end_ = true;
  skip_lf_ = false;
}

void TextReader::Rewind() {
  skip_lf_ = false;
  pos_ = 0;
  if (memory_) return;
  if (sys::Seek(fd_, 0, SEEK_SET) < 0) ThrowIoError(errno, "rewinding", name_);
  end_ = 0;
  physical_end_ = false;
}

bool TextReader::Refill() {
  if (physical_end_) return false;
  ssize_t got = sys::Read(fd_, buffer_.get(), buffer_size_);
  if (got < 0) ThrowIoError(errno, "reading", name_);
  pos_ = 0;
  end_ = static_cast<size_t>(got);
  if (got == 0) {
    physical_end_ = true;
    return false;
  }
  return true;
}

// Makes data available at pos_ (if there is any) and drops the LF that
// completes a CR LF split across two calls.
void TextReader::Settle() {
  if (pos_ == end_) Refill();
  if (skip_lf_ && pos_ != end_) {
    skip_lf_ = false;
    if (data_[pos_] == '\n') {
      ++pos_;
      if (pos_ == end_) Refill();
    }
  }
}

bool TextReader::AtEndSlow() {
  Settle();
  return pos_ == end_ || data_[pos_] == kEndOfFileMark;
}

std::string_view TextReader::ReadLineSlow(size_t max_length) {
  if (max_length > sizeof(line_)) max_length = sizeof(line_);
  Settle();
  size_t have = 0;
  bool copying = false;
  for (;;) {
    if (pos_ == end_ && !Refill()) break;  // a last line without a line end
    const char* start = data_ + pos_;
    const char* limit = data_ + end_;
    const char* stop = FindLineStop(start, limit);
    size_t segment = static_cast<size_t>(stop - start);
    if (stop != limit && !copying) {
      // The whole line lies in the buffer: hand it out in place.
      pos_ += segment;
      char terminator = *stop;
      if (terminator != kEndOfFileMark) {
        ++pos_;
        if (terminator == '\r') {
          if (pos_ != end_) {
            if (data_[pos_] == '\n') ++pos_;
          } else {
            skip_lf_ = true;
          }
        }
      }
      return std::string_view(start, segment < max_length ? segment : max_length);
    }
    size_t room = max_length - have;
    size_t take = segment < room ? segment : room;
    std::memcpy(line_ + have, start, take);
    have += take;
    copying = true;
    pos_ += segment;
    if (stop != limit) {
      if (*stop != kEndOfFileMark) {
        ++pos_;
        if (*stop == '\r') skip_lf_ = true;  // settled on the next call
      }
      break;
    }
  }
  return std::string_view(line_, have);
}

namespace {

#if defined(__SSE2__)
namespace sse2 {
using V = Vec16;
#include "platform/regular_lines_scan.inc"
}  // namespace sse2
#endif
#if defined(ZEV_HAVE_AVX2_BUILD)
ZEV_AVX2_BEGIN
namespace avx2 {
using V = Vec32;
#include "platform/regular_lines_scan.inc"
}  // namespace avx2
ZEV_AVX2_END
#endif

// The exact length, line by line: every whole regular line up to the first
// that is not one.
size_t RegularLinesLengthPlain(const char* begin, size_t n) {
  size_t regular = 0;
  for (size_t at = 0; at < n; ++at) {
    char c = begin[at];
    if (c == kEndOfFileMark) break;
    if (c == '\n') break;  // a lone LF
    if (c != '\r') continue;
    if (at + 1 == n || begin[at + 1] != '\n' || at - regular > 255) break;
    regular = at + 2;
    ++at;
  }
  return regular;
}

size_t RegularLinesLength(const char* begin, size_t n) {
  switch (VectorLevel()) {
#if defined(ZEV_HAVE_AVX2_BUILD)
    case Vectors::kAvx2:
      return avx2::RegularLinesLength(begin, n);
#endif
#if defined(__SSE2__)
    case Vectors::kSse2:
      return sse2::RegularLinesLength(begin, n);
#endif
    default:
      return RegularLinesLengthPlain(begin, n);
  }
}

}  // namespace

std::string_view TextReader::ReadRegularLines(size_t max_bytes) {
  if (skip_lf_) return {};
  size_t n = end_ - pos_;
  if (n > max_bytes) n = max_bytes;
  const char* start = data_ + pos_;
  size_t length = RegularLinesLength(start, n);
  pos_ += length;
  return std::string_view(start, length);
}

std::string_view TextReader::ReadChunk() {
  Settle();
  if (pos_ == end_) return {};
  const char* start = data_ + pos_;
  const void* mark = std::memchr(start, kEndOfFileMark, end_ - pos_);
  size_t n = mark ? static_cast<size_t>(static_cast<const char*>(mark) - start) : end_ - pos_;
  pos_ += n;
  return std::string_view(start, n);
}

void TextReader::Close() {
  if (memory_) {
    memory_ = false;
    return;
  }
  if (fd_ < 0) return;
  int fd = fd_;
  fd_ = -1;
  if (sys::Close(fd) != 0) ThrowIoError(errno, "closing", name_);
}

TextWriter::TextWriter() : buffer_(new char[kBufferSize]) {}

TextWriter::~TextWriter() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
}

void TextWriter::OpenForCreate(std::string_view name) {
  name_ = std::string(name);
  fd_ = sys::Open(name_.c_str(), O_WRONLY | O_CREAT, 0666);
  if (fd_ < 0) ThrowIoError(errno, "creating", name_);
  owns_fd_ = true;
  used_ = 0;
}

void TextWriter::Empty() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowIoError(errno, "creating", name_);
  if (S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(fd_, 0) != 0) {
    ThrowIoError(errno, "creating", name_);
  }
}

bool TextWriter::IsFileOf(const TextReader& reader) const {
  if (fd_ < 0 || reader.fd() < 0) return false;
  struct stat out, in;
  if (::fstat(fd_, &out) != 0 || ::fstat(reader.fd(), &in) != 0) return false;
  return out.st_dev == in.st_dev && out.st_ino == in.st_ino;
}

void TextWriter::BindStandardOutput() {
  name_ = "standard output";
  fd_ = STDOUT_FILENO;
  owns_fd_ = false;
  used_ = 0;
}

void TextWriter::WriteDirect(std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left != 0) {
    ssize_t put = sys::Write(fd_, p, left);
    if (put < 0) ThrowIoError(errno, "writing", name_);
    // A write that stores nothing is a full disk.
    if (put == 0) ThrowIoError(ENOSPC, "writing", name_);
    p += put;
    left -= static_cast<size_t>(put);
  }
}

void TextWriter::Flush() {
  if (used_ == 0) return;
  size_t n = used_;
  used_ = 0;
  WriteDirect(std::string_view(buffer_.get(), n));
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  Flush();
  int fd = fd_;
  fd_ = -1;
  if (owns_fd_ && sys::Close(fd) != 0) ThrowIoError(errno, "closing", name_);
}

}  // namespace zev
