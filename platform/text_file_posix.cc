#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/io_error.h"
#include "platform/sys.h"
#include "platform/text_file.h"
#include "simd/vectors.h"
#include "toolkit/utf8.h"

namespace zev {

namespace {

// How much of a pipe is looked at, from its first byte of 128 or more, to
// decide whether it is UTF-8 text.
constexpr size_t kStreamWindow = 1024 * 1024;
// The reads that check the rest of a regular file.
constexpr size_t kCheckBlock = 256 * 1024;

}  // namespace

TextReader::TextReader(size_t buffer_size) : buffer_size_(buffer_size == 0 ? 1 : buffer_size) {}

TextReader::~TextReader() {
  if (fd_ >= 0) ::close(fd_);
}

void TextReader::Open(std::string_view name) {
  name_ = std::string(name);
  fd_ = sys::Open(name_.c_str(), O_RDONLY);
  if (fd_ < 0) ThrowIoError(errno, "opening", name_);
  struct stat info;
  seekable_ = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
  if (!buffer_) {
    buffer_.AllocateOrFail(buffer_size_);
    capacity_ = buffer_size_;
  }
  data_ = buffer_.get();
  pos_ = end_ = 0;
  file_read_ = 0;
  physical_end_ = false;
  settle_ = 0;
  encoding_ = TextEncoding::kUndecided;
  decide_as_read_ = provisional_ = refuted_ = false;
  bom_ = false;
}

void TextReader::OpenMemory(std::string_view bytes) {
  memory_ = true;
  name_ = "memory";
  data_ = bytes.data();
  pos_ = 0;
  end_ = bytes.size();
  file_read_ = end_;
  physical_end_ = true;
  settle_ = 0;
  encoding_ = TextEncoding::kUndecided;
  decide_as_read_ = provisional_ = refuted_ = false;
  bom_ = false;
  const size_t high = utf8::FirstNonAscii(data_, data_ + end_);
  if (high != end_) Decide(high);
}

void TextReader::Rewind() {
  settle_ = 0;
  pos_ = 0;
  if (bom_) {
    bom_left_ = utf8::kByteOrderMarkBytes.size();
    settle_ = kSkipBom;
  }
  if (memory_) return;
  if (sys::Seek(fd_, 0, SEEK_SET) < 0) ThrowIoError(errno, "rewinding", name_);
  end_ = 0;
  file_read_ = 0;
  physical_end_ = false;
}

bool TextReader::Refill() {
  if (physical_end_) return false;
  ssize_t got = sys::Read(fd_, buffer_.get(), buffer_size_);
  if (got < 0) ThrowIoError(errno, "reading", name_);
  pos_ = 0;
  end_ = static_cast<size_t>(got);
  file_read_ += end_;
  if (got == 0) {
    physical_end_ = true;
    // The text ends here: inside a sequence, it was not UTF-8.
    if (provisional_) {
      provisional_ = false;
      if (!check_.Finish()) Refute();
    }
    return false;
  }
  if (encoding_ == TextEncoding::kUndecided) {
    const size_t high = utf8::FirstNonAscii(data_, data_ + end_);
    if (high != end_) Decide(high);
  } else if (provisional_) {
    return CheckBlock();
  }
  return true;
}

bool TextReader::CheckBlock() {
  // While the block is still in the cache. A 26 ends the text, and the
  // line reading stops at it and reads no further, so the block is looked
  // through for one only when it breaks UTF-8 (or when the decision is
  // confirmed in it).
  const utf8::Validator before = check_;
  if (check_.Feed(std::string_view(data_, end_))) {
    block_start_ = before;
    block_may_hold_mark_ = true;
    return true;
  }
  const char* mark = static_cast<const char*>(std::memchr(data_, kEndOfFileMark, end_));
  if (mark != nullptr) {
    provisional_ = false;
    check_ = before;
    if (check_.Feed(std::string_view(data_, static_cast<size_t>(mark - data_))) &&
        check_.Finish()) {
      return true;
    }
  }
  Refute();
  return false;
}

void TextReader::Refute() {
  provisional_ = false;
  refuted_ = true;
  encoding_ = TextEncoding::kCodePage437;
  // Nothing more is handed out: the reader reads as at its end.
  pos_ = end_ = 0;
  physical_end_ = true;
  settle_ = 0;
}

void TextReader::ConfirmEncoding() {
  if (!provisional_) return;
  provisional_ = false;
  const char* mark = block_may_hold_mark_
                         ? static_cast<const char*>(std::memchr(data_, kEndOfFileMark, end_))
                         : nullptr;
  bool utf8;
  if (mark != nullptr) {
    // The text ends in the block the reader holds.
    utf8::Validator check = block_start_;
    utf8 = check.Feed(std::string_view(data_, static_cast<size_t>(mark - data_))) && check.Finish();
  } else {
    utf8 = RestOfFileFrom(file_read_, check_);
  }
  if (!utf8) Refute();
}

void TextReader::StartAgainAsCodePage437() {
  if (sys::Seek(fd_, 0, SEEK_SET) < 0) ThrowIoError(errno, "rewinding", name_);
  pos_ = end_ = 0;
  file_read_ = 0;
  physical_end_ = false;
  settle_ = 0;
  bom_left_ = 0;
  bom_ = false;
  last_stop_ = 0;
  first_line_end_ = LineEnd::kCrLf;
  provisional_ = refuted_ = false;
  encoding_ = TextEncoding::kCodePage437;
}

void TextReader::Decide(size_t at) {
  // A 26 before the byte ends the text: what comes after it is never read.
  if (std::memchr(data_, kEndOfFileMark, at) != nullptr) {
    encoding_ = TextEncoding::kCodePage437;
    return;
  }
  utf8::Validator check;
  const char* p = data_ + at;
  const char* e = data_ + end_;
  const char* mark =
      static_cast<const char*>(std::memchr(p, kEndOfFileMark, static_cast<size_t>(e - p)));
  bool utf8;
  if (mark != nullptr) {
    utf8 = check.Feed(std::string_view(p, static_cast<size_t>(mark - p))) && check.Finish();
  } else if (!check.Feed(std::string_view(p, static_cast<size_t>(e - p)))) {
    utf8 = false;
  } else if (memory_ || physical_end_) {
    utf8 = check.Finish();
  } else if (decide_as_read_) {
    // Checked on as the reading goes on.
    utf8 = true;
    provisional_ = true;
    check_ = check;
    block_may_hold_mark_ = false;  // looked through above
  } else if (seekable_) {
    utf8 = RestOfFileIsUtf8(check);
  } else {
    utf8 = StreamWindowIsUtf8(check, at);
  }
  encoding_ = utf8 ? TextEncoding::kUtf8 : TextEncoding::kCodePage437;
  // The buffer starts at the start of the file when no more than it has
  // been read.
  if (utf8 && at == 0 && file_read_ == end_ && StartsWithByteOrderMark()) {
    bom_ = true;
    bom_left_ = utf8::kByteOrderMarkBytes.size();
    settle_ |= kSkipBom;
  }
}

bool TextReader::StartsWithByteOrderMark() {
  const std::string_view mark = utf8::kByteOrderMarkBytes;
  if (end_ >= mark.size() || memory_ || !seekable_) {
    return std::string_view(data_, end_).substr(0, mark.size()) == mark;
  }
  char first[3];
  ssize_t got = sys::Pread(fd_, first, sizeof first, 0);
  if (got < 0) ThrowIoError(errno, "reading", name_);
  return std::string_view(first, static_cast<size_t>(got)) == mark;
}

bool TextReader::RestOfFileIsUtf8(utf8::Validator& check) {
  return RestOfFileFrom(file_read_, check);
}

bool TextReader::RestOfFileFrom(uint64_t offset, utf8::Validator& check) {
  // The file's pages are looked at where they lie, a window at a time, so
  // nothing is copied and no more memory is held than one window; where
  // mapping is refused, they are read.
  struct stat info;
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    bool mapped = true;
    while (mapped && offset < size) {
      const uint64_t base = offset & ~static_cast<uint64_t>(kCheckBlock - 1);
      const size_t length =
          static_cast<size_t>(size - base < kCheckBlock ? size - base : kCheckBlock);
      void* map = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_,
                         static_cast<off_t>(base));
      if (map == MAP_FAILED) {
        mapped = false;
        break;
      }
      const size_t skip = static_cast<size_t>(offset - base);
      std::string_view piece(static_cast<const char*>(map) + skip, length - skip);
      const size_t mark = piece.find(kEndOfFileMark);
      bool go_on;
      bool result = false;
      if (mark != std::string_view::npos) {
        result = check.Feed(piece.substr(0, mark)) && check.Finish();
        go_on = false;
      } else {
        go_on = check.Feed(piece);
      }
      ::munmap(map, length);
      if (mark != std::string_view::npos) return result;
      if (!go_on) return false;
      offset = base + length;
    }
    if (mapped) return check.Finish();
  }
  IoBuffer block;
  block.AllocateOrFail(kCheckBlock);
  for (;;) {
    ssize_t got = sys::Pread(fd_, block.get(), kCheckBlock, static_cast<off_t>(offset));
    if (got < 0) ThrowIoError(errno, "reading", name_);
    if (got == 0) return check.Finish();
    offset += static_cast<uint64_t>(got);
    std::string_view piece(block.get(), static_cast<size_t>(got));
    const size_t mark = piece.find(kEndOfFileMark);
    if (mark != std::string_view::npos) return check.Feed(piece.substr(0, mark)) && check.Finish();
    if (!check.Feed(piece)) return false;
  }
}

bool TextReader::StreamWindowIsUtf8(utf8::Validator& check, size_t at) {
  // The window stays in the buffer, where the line reading finds it.
  if (capacity_ < at + kStreamWindow) {
    IoBuffer bigger;
    bigger.AllocateOrFail(at + kStreamWindow);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ = at + kStreamWindow;
    data_ = buffer_.get();
  }
  while (end_ - at < kStreamWindow) {
    ssize_t got = sys::Read(fd_, buffer_.get() + end_, at + kStreamWindow - end_);
    if (got < 0) ThrowIoError(errno, "reading", name_);
    if (got == 0) {
      physical_end_ = true;
      return check.Finish();
    }
    std::string_view piece(buffer_.get() + end_, static_cast<size_t>(got));
    end_ += piece.size();
    file_read_ += piece.size();
    const size_t mark = piece.find(kEndOfFileMark);
    if (mark != std::string_view::npos) return check.Feed(piece.substr(0, mark)) && check.Finish();
    if (!check.Feed(piece)) return false;
  }
  // Past the window a sequence cut at its end may still be completed.
  return true;
}

void TextReader::DecideEncoding() {
  if (encoding_ != TextEncoding::kUndecided) return;
  if (pos_ == end_ && !physical_end_ && file_read_ == 0) Settle();
  if (encoding_ != TextEncoding::kUndecided || !seekable_) return;
  // Plain ASCII to the end of the text is a code page 437 run as well; so
  // deciding it once keeps this from looking again.
  encoding_ = TextEncoding::kCodePage437;
  // The buffer holds no byte of 128 or more; a 26 in it ends the text.
  if (memory_ || physical_end_ || std::memchr(data_, kEndOfFileMark, end_) != nullptr) return;
  IoBuffer block;
  block.AllocateOrFail(kCheckBlock);
  utf8::Validator check;
  for (uint64_t offset = file_read_;;) {
    ssize_t got = sys::Pread(fd_, block.get(), kCheckBlock, static_cast<off_t>(offset));
    if (got < 0) ThrowIoError(errno, "reading", name_);
    if (got == 0) return;
    offset += static_cast<uint64_t>(got);
    std::string_view piece(block.get(), static_cast<size_t>(got));
    const size_t mark = piece.find(kEndOfFileMark);
    std::string_view text = piece.substr(0, mark);
    const size_t high = utf8::FirstNonAscii(text.data(), text.data() + text.size());
    if (high != text.size()) {
      // The first byte of 128 or more: the rest of the text decides.
      text.remove_prefix(high);
      if (!check.Feed(text)) return;
      if (mark == std::string_view::npos) {
        if (!RestOfFileFrom(offset, check)) return;
      } else if (!check.Finish()) {
        return;
      }
      encoding_ = TextEncoding::kUtf8;
      return;
    }
    if (mark != std::string_view::npos) return;
  }
}

bool TextReader::HasByteOrderMark() {
  if (encoding_ == TextEncoding::kUndecided && !physical_end_) Settle();
  return bom_;
}

size_t TextReader::CutLength(const char* line, size_t n, size_t max_length) const {
  if (encoding_ != TextEncoding::kUtf8) return n < max_length ? n : max_length;
  return utf8::PrefixBytes(std::string_view(line, n), max_length);
}

// Makes data available at pos_ (if there is any) and drops what must be
// settled first: the rest of a byte-order mark, or the LF that completes a
// CR LF split across two calls.
void TextReader::Settle() {
  if (pos_ == end_) Refill();
  while (settle_ != 0 && pos_ != end_) {
    if (settle_ & kSkipBom) {
      const size_t n = bom_left_ < end_ - pos_ ? bom_left_ : end_ - pos_;
      pos_ += n;
      bom_left_ -= n;
      if (bom_left_ == 0) settle_ = static_cast<uint8_t>(settle_ & ~kSkipBom);
    } else {
      settle_ = static_cast<uint8_t>(settle_ & ~kSkipLf);
      if (data_[pos_] == '\n') ++pos_;
    }
    if (pos_ == end_) Refill();
  }
}

bool TextReader::AtEndSlow() {
  Settle();
  return pos_ == end_ || data_[pos_] == kEndOfFileMark;
}

std::string_view TextReader::ReadFirstLine(size_t max_length) {
  std::string_view line = ReadLineSlow(max_length);
  first_line_end_ = last_stop_ == '\n' ? LineEnd::kLf : LineEnd::kCrLf;
  return line;
}

std::string_view TextReader::ReadLineSlow(size_t max_length) {
  if (max_length > kMaxLineChars) max_length = kMaxLineChars;
  Settle();
  last_stop_ = 0;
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
        last_stop_ = terminator;
        ++pos_;
        if (terminator == '\r') {
          if (pos_ != end_) {
            if (data_[pos_] == '\n') ++pos_;
          } else {
            settle_ |= kSkipLf;
          }
        }
      }
      return std::string_view(
          start, segment <= max_length ? segment : CutLength(start, segment, max_length));
    }
    // Characters of UTF-8 text are gathered as bytes and counted at the
    // end; the encoding may be decided by a refill in the middle of the line.
    const size_t byte_room = encoding_ == TextEncoding::kUtf8 ? 4 * max_length : max_length;
    size_t room = byte_room - have;
    size_t take = segment < room ? segment : room;
    std::memcpy(line_ + have, start, take);
    have += take;
    copying = true;
    pos_ += segment;
    if (stop != limit) {
      if (*stop != kEndOfFileMark) {
        last_stop_ = *stop;
        ++pos_;
        if (*stop == '\r') settle_ |= kSkipLf;  // settled on the next call
      }
      break;
    }
  }
  return std::string_view(line_, CutLength(line_, have, max_length));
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
  if (settle_ != 0) return {};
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

std::string_view TextReader::ReadRawChunk() {
  // This reading goes past a 26, which a provisional decision must not see.
  ConfirmEncoding();
  Settle();
  const char* start = data_ + pos_;
  const size_t n = end_ - pos_;
  pos_ = end_;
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

TextWriter::TextWriter() { buffer_.AllocateOrFail(kBufferSize); }

TextWriter::~TextWriter() {
  if (fd_ >= 0 && owns_fd_) ::close(fd_);
}

void TextWriter::OpenForCreate(std::string_view name) {
  name_ = std::string(name);
  fd_ = sys::Open(name_.c_str(), O_WRONLY | O_CREAT, 0666);
  if (fd_ < 0) ThrowIoError(errno, "creating", name_);
  owns_fd_ = true;
  used_ = 0;
  lead_in_ = 0;
}

void TextWriter::Empty() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) ThrowIoError(errno, "creating", name_);
  if (S_ISREG(st.st_mode) && st.st_size != 0 && ::ftruncate(fd_, 0) != 0) {
    ThrowIoError(errno, "creating", name_);
  }
}

bool TextWriter::CanStartAgain() const {
  struct stat st;
  return fd_ >= 0 && owns_fd_ && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

void TextWriter::StartAgain() {
  used_ = 0;
  lead_in_ = 0;
  if (::ftruncate(fd_, 0) != 0) ThrowIoError(errno, "writing", name_);
  if (sys::Seek(fd_, 0, SEEK_SET) < 0) ThrowIoError(errno, "writing", name_);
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
  lead_in_ = 0;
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

void TextWriter::Drain() {
  lead_in_ = 0;
  if (used_ == 0) return;
  size_t n = used_;
  used_ = 0;
  WriteDirect(std::string_view(buffer_.get(), n));
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  if (used_ == lead_in_) used_ = 0;
  Drain();
  int fd = fd_;
  fd_ = -1;
  if (owns_fd_ && sys::Close(fd) != 0) ThrowIoError(errno, "closing", name_);
}

}  // namespace zev
