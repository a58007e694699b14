#include "text/text_reader.h"

#include <cstring>

#include "simd/dispatch.h"
#include "toolkit/utf8.h"

namespace zev {

namespace {

// How much of the text is looked at, from its first byte of 128 or more,
// to decide whether it is UTF-8 text.
constexpr size_t kWindow = 1024 * 1024;
// The reads that look for the first byte of 128 or more ahead of the
// reading, for DecideEncoding.
constexpr size_t kLookAheadBlock = 256 * 1024;

// `n` rounded up to whole pages, one page at least.
uint64_t PageRounded(uint64_t n) {
  return n == 0 ? IoBuffer::kAlignment
                : (n + IoBuffer::kAlignment - 1) / IoBuffer::kAlignment * IoBuffer::kAlignment;
}

}  // namespace

TextReader::TextReader(size_t buffer_size) : buffer_size_(buffer_size == 0 ? 1 : buffer_size) {}

TextReader::~TextReader() = default;

const std::string& TextReader::name() const {
  static const std::string memory = "memory";
  return memory_ ? memory : file_.name();
}

void TextReader::Open(std::string_view name) {
  file_.Open(name);
  Start();
}

void TextReader::OpenStandardInput(std::string_view name) {
  file_.OpenStandardInput(name);
  Start();
}

void TextReader::ReadFromCopy() {
  file_.ReadFromCopy(buffer_.get(), capacity_);
  Start();
}

void TextReader::Start() {
  // A regular file shorter than a read is read into a buffer of its size
  // (and a page more, so that its first read comes back short, and the
  // encoding window is known to end there): a small file maps and touches
  // no more memory than it needs.
  read_size_ = buffer_size_;
  if (file_.seekable() && file_.size_at_open() < read_size_) {
    const uint64_t rounded = PageRounded(file_.size_at_open() + 1);
    if (rounded < read_size_) read_size_ = static_cast<size_t>(rounded);
  }
  if (!buffer_ || capacity_ < read_size_) {
    buffer_.AllocateOrFail(read_size_);
    capacity_ = read_size_;
  }
  data_ = buffer_.get();
  pos_ = end_ = 0;
  file_read_ = 0;
  physical_end_ = false;
  short_read_ = false;
  settle_ = 0;
  encoding_ = TextEncoding::kUndecided;
  bom_ = false;
}

void TextReader::OpenMemory(std::string_view bytes) {
  memory_ = true;
  data_ = bytes.data();
  pos_ = 0;
  end_ = bytes.size();
  file_read_ = end_;
  physical_end_ = true;
  settle_ = 0;
  encoding_ = TextEncoding::kUndecided;
  bom_ = false;
  const size_t high = utf8::FirstNonAscii(data_, data_ + end_);
  if (high != end_) Decide(high);
}

void TextReader::Rewind() {
  settle_ = 0;
  cut_lines_ = 0;
  pos_ = 0;
  if (bom_) {
    bom_left_ = utf8::kByteOrderMarkBytes.size();
    settle_ = kSkipBom;
  }
  if (memory_) return;
  file_.Rewind();
  end_ = 0;
  file_read_ = 0;
  physical_end_ = false;
  short_read_ = false;
}

bool TextReader::Refill() {
  if (physical_end_) return false;
  const size_t got = file_.Read(buffer_.get(), read_size_);
  pos_ = 0;
  end_ = got;
  short_read_ = got < read_size_;
  file_read_ += end_;
  if (got == 0) {
    physical_end_ = true;
    return false;
  }
  if (encoding_ == TextEncoding::kUndecided) {
    const size_t high = utf8::FirstNonAscii(data_, data_ + end_);
    if (high != end_) Decide(high);
  }
  return true;
}

TextEncoding TextReader::EncodingOf(const utf8::SequenceCounter& counter, bool byte_order_mark) {
  return byte_order_mark || counter.well_formed() > counter.ill_formed()
             ? TextEncoding::kUtf8
             : TextEncoding::kCodePage437;
}

void TextReader::Decide(size_t at) {
  // A 26 before the byte ends the text: what comes after it is never read.
  if (std::memchr(data_, kEndOfFileMark, at) != nullptr) {
    encoding_ = TextEncoding::kCodePage437;
    return;
  }
  utf8::SequenceCounter counter;
  CountWindow(at, counter);
  // The buffer starts at the start of the input when no more than it has
  // been read.
  const std::string_view mark = utf8::kByteOrderMarkBytes;
  const bool starts_with_mark = at == 0 && file_read_ == end_ && StartsWithByteOrderMark();
  encoding_ = EncodingOf(counter, starts_with_mark);
  if (encoding_ == TextEncoding::kUtf8 && starts_with_mark) {
    bom_ = true;
    bom_left_ = mark.size();
    settle_ |= kSkipBom;
  }
}

bool TextReader::StartsWithByteOrderMark() {
  // A pipe's buffer holds its window; a file's may hold less than the mark.
  const std::string_view mark = utf8::kByteOrderMarkBytes;
  if (end_ >= mark.size() || memory_ || !file_.seekable()) {
    return std::string_view(data_, end_).substr(0, mark.size()) == mark;
  }
  char first[3];
  const size_t got = file_.ReadAt(first, sizeof first, 0);
  return std::string_view(first, got) == mark;
}

void TextReader::CountWindow(size_t at, utf8::SequenceCounter& counter) {
  // What the buffer holds of the window first.
  const size_t stop = end_ < at + kWindow ? end_ : at + kWindow;
  const char* p = data_ + at;
  const void* mark = std::memchr(p, kEndOfFileMark, stop - at);
  if (mark != nullptr) {
    counter.Feed(std::string_view(p, static_cast<size_t>(static_cast<const char*>(mark) - p)));
    counter.Finish(true);
    return;
  }
  counter.Feed(std::string_view(p, stop - at));
  if (stop == at + kWindow) {
    counter.Finish(false);
  } else if (memory_ || physical_end_) {
    counter.Finish(true);
  } else if (file_.seekable()) {
    // A file: the rest of the window with reads of their own, so the
    // buffer keeps its size; the line reading reads it again. A read that
    // came back short and reached the size the file had ended at its end:
    // there is no more of it.
    if (!AtFileEnd()) {
      CountFileWindow(file_read_, at + kWindow - end_, counter);
    } else {
      counter.Finish(true);
    }
  } else {
    CountStreamWindow(at, counter);
  }
}

size_t TextReader::LookAheadBlock(uint64_t offset) const {
  const uint64_t size = file_.size_at_open();
  const uint64_t rounded = PageRounded(size > offset ? size - offset : 0);
  return rounded < kLookAheadBlock ? static_cast<size_t>(rounded) : kLookAheadBlock;
}

void TextReader::CountFileWindow(uint64_t offset, uint64_t left, utf8::SequenceCounter& counter) {
  const size_t block_size = LookAheadBlock(offset);
  IoBuffer block;
  block.AllocateOrFail(block_size);
  while (left != 0) {
    const size_t want = left < block_size ? static_cast<size_t>(left) : block_size;
    const size_t got = file_.ReadAt(block.get(), want, offset);
    if (got == 0) break;  // the end of the file, wherever it now is
    const std::string_view piece(block.get(), got);
    const size_t mark = piece.find(kEndOfFileMark);
    if (mark != std::string_view::npos) {
      counter.Feed(piece.substr(0, mark));
      break;
    }
    counter.Feed(piece);
    offset += piece.size();
    left -= piece.size();
  }
  counter.Finish(left != 0);
}

void TextReader::CountStreamWindow(size_t at, utf8::SequenceCounter& counter) {
  // A pipe cannot be read again: the window is read into the buffer,
  // behind what it holds, where the line reading finds it.
  if (capacity_ < at + kWindow) {
    IoBuffer bigger;
    bigger.AllocateOrFail(at + kWindow);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ = at + kWindow;
    data_ = buffer_.get();
  }
  while (end_ < at + kWindow) {
    const size_t got = file_.Read(buffer_.get() + end_, at + kWindow - end_);
    if (got == 0) {
      physical_end_ = true;
      counter.Finish(true);
      return;
    }
    const std::string_view piece(buffer_.get() + end_, got);
    end_ += piece.size();
    file_read_ += piece.size();
    const size_t mark = piece.find(kEndOfFileMark);
    if (mark != std::string_view::npos) {
      counter.Feed(piece.substr(0, mark));
      counter.Finish(true);
      return;
    }
    counter.Feed(piece);
  }
  counter.Finish(false);
}

void TextReader::DecideEncoding() {
  if (encoding_ != TextEncoding::kUndecided) return;
  if (pos_ == end_ && !physical_end_ && file_read_ == 0) Settle();
  if (encoding_ != TextEncoding::kUndecided || !file_.seekable()) return;
  // Plain ASCII to the end of the text is a code page 437 run as well; so
  // deciding it once keeps this from looking again.
  encoding_ = TextEncoding::kCodePage437;
  // The buffer holds no byte of 128 or more; a 26 in it ends the text.
  if (memory_ || physical_end_ || AtFileEnd() ||
      std::memchr(data_, kEndOfFileMark, end_) != nullptr) {
    return;
  }
  const size_t block_size = LookAheadBlock(file_read_);
  IoBuffer block;
  block.AllocateOrFail(block_size);
  for (uint64_t offset = file_read_;;) {
    const size_t got = file_.ReadAt(block.get(), block_size, offset);
    if (got == 0) return;
    const std::string_view piece(block.get(), got);
    const size_t mark = piece.find(kEndOfFileMark);
    const std::string_view text = piece.substr(0, mark);
    const size_t high = utf8::FirstNonAscii(text.data(), text.data() + text.size());
    if (high != text.size()) {
      utf8::SequenceCounter counter;
      CountFileWindow(offset + high, kWindow, counter);
      encoding_ = EncodingOf(counter, false);
      return;
    }
    if (mark != std::string_view::npos) return;
    offset += piece.size();
  }
}

bool TextReader::HasByteOrderMark() {
  if (encoding_ == TextEncoding::kUndecided && !physical_end_) Settle();
  return bom_;
}

size_t TextReader::CutLine(const char* line, size_t n, size_t max_length) {
  if (count_cut_lines_ &&
      (encoding_ != TextEncoding::kUtf8 || CountStartsPast(line, n, kLineLimit) > kLineLimit))
    ++cut_lines_;
  return CutLength(line, n, max_length);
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
  size_t line_bytes = 0;  // of the whole line, counted where CountCutLines asks
  size_t line_starts = 0;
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
          start, segment <= max_length ? segment : CutLine(start, segment, max_length));
    }
    // Characters of UTF-8 text are gathered as bytes and counted at the
    // end; the encoding may be decided by a refill in the middle of the line.
    const size_t byte_room = encoding_ == TextEncoding::kUtf8 ? 4 * max_length : max_length;
    size_t room = byte_room - have;
    size_t take = segment < room ? segment : room;
    std::memcpy(line_ + have, start, take);
    have += take;
    if (count_cut_lines_) {
      // The whole line's length as the long-line count counts it: bytes,
      // and the bytes that start a character, up to more than 255.
      line_bytes += segment;
      if (line_starts <= kLineLimit)
        line_starts += CountStartsPast(start, segment, kLineLimit - line_starts);
    }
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
  if (count_cut_lines_ &&
      (encoding_ == TextEncoding::kUtf8 ? line_starts : line_bytes) > kLineLimit)
    ++cut_lines_;
  return std::string_view(line_, CutLength(line_, have, max_length));
}

std::string_view TextReader::ReadRegularLines(size_t max_bytes) {
  if (settle_ != 0) return {};
  size_t n = end_ - pos_;
  if (n > max_bytes) n = max_bytes;
  const char* start = data_ + pos_;
  size_t length = RegularRunLength(start, n);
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
  file_.Close();
}

}  // namespace zev
