// Writing a text file: every line is followed by the run's line end, CR LF
// unless the input's first line end was a lone LF (the reader tells, the
// driver sets it once on the writer); output is gathered in a large buffer
// and written in big blocks. Every failure throws IoError.
#ifndef ZEV_TEXT_TEXT_WRITER_H_
#define ZEV_TEXT_TEXT_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/io_buffer.h"
#include "text/text_format.h"
#include "text/text_reader.h"

namespace zev {

class TextWriter {
 public:
  // Writes of 256 KiB and more cost the kernel a fifth less per byte than
  // writes of 64 KiB into a new file (measured on ext4); see the reader
  // for the sizes.
  static constexpr size_t kBufferSize = 512 * 1024;
  // The buffer starts this small, which holds the whole output of a small
  // input, and grows to kBufferSize the first time it is full; the writes
  // are the same as with the full buffer from the start.
  static constexpr size_t kStartSize = 16 * 1024;

  TextWriter();
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // Creates `name`, emptying a file of that name that exists already.
  void Create(std::string_view name) {
    OpenForCreate(name);
    Empty();
  }
  // The two steps of Create, for a caller that must look at the file before
  // anything in it is lost: opens `name` for writing, creating it when it
  // does not exist, with its bytes still in place ...
  void OpenForCreate(std::string_view name);
  // ... and empties it (a regular file; devices and pipes have nothing to
  // empty).
  void Empty() { file_.Empty(); }
  // Binds the writer to the standard output of the process as it stands:
  // not opened again, not emptied (a pipe streams, a file opened for
  // appending is appended to). `name` is the one the reports show.
  void BindStandardOutput(std::string_view name = "standard output");
  bool IsOpen() const { return file_.IsOpen(); }
  // True when the writer's open file and the reader's are one file (same
  // device and inode), however each was named.
  bool IsFileOf(const TextReader& reader) const { return file_.IsFileOf(reader.file()); }

  // The line end written after each line from now on (CR LF at first).
  void SetLineEnd(LineEnd end) { line_end_ = end == LineEnd::kLf ? kLfEnd : kCrLfEnd; }
  LineEnd line_end() const { return line_end_ == kLfEnd ? LineEnd::kLf : LineEnd::kCrLf; }

  // Bytes that begin the output only if anything follows them (the
  // byte-order mark of a UTF-8 text): called first, before any other write.
  // Flush holds them back while nothing else is written; Close drops them
  // then, so an output that is otherwise empty stays empty.
  void WriteLeadIn(std::string_view bytes) {
    Write(bytes);
    lead_in_ = used_;
  }

  void WriteLine(std::string_view line) {
    if (line.size() + 2 > capacity_ - used_) MakeRoom(line.size() + 2);
    if (line.size() + 2 > kBufferSize) {
      file_.Write(line);
      Write(line_end_ == kLfEnd ? "\n" : "\r\n");
      return;
    }
    char* out = buffer_.get() + used_;
    if (!line.empty()) __builtin_memcpy(out, line.data(), line.size());
    CommitLine(out, line.size());
  }
  void Write(std::string_view bytes) {
    if (bytes.size() > capacity_ - used_) MakeRoom(bytes.size());
    if (bytes.size() > kBufferSize) {
      file_.Write(bytes);
      return;
    }
    if (!bytes.empty()) __builtin_memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // The bytes that can be filled before the buffer must be written out.
  size_t Room() const { return capacity_ - used_; }
  // Room for `n` bytes (n <= kBufferSize) to be filled in place; Commit says
  // how many were used.
  char* Reserve(size_t n) {
    if (n > capacity_ - used_) MakeRoom(n);
    return buffer_.get() + used_;
  }
  void Commit(size_t n) { used_ += n; }
  // Commits the line of `n` bytes filled in place at `line`, where Reserve
  // pointed (with room for n + 2 bytes), and its line end; returns where
  // the next bytes go. Both bytes of the line end are stored whatever it is;
  // the second lies past the line when the line end is one byte long.
  char* CommitLine(char* line, size_t n) {
    const uint32_t end = line_end_;
    line[n] = static_cast<char>(end);
    line[n + 1] = static_cast<char>(end >> 8);
    const size_t size = n + (end >> 16);
    used_ += size;
    return line + size;
  }

  // Writes out what the buffer holds, unless that is the lead-in alone.
  void Flush() {
    if (used_ != lead_in_) Drain();
  }
  // Flushes and closes; a failure of either throws IoError. A lead-in that
  // nothing followed is not written.
  void Close();
  const std::string& name() const { return file_.name(); }

 private:
  // Writes out everything the buffer holds, a lead-in too: the writes that
  // need room call it, as bytes follow.
  void Drain();
  // Room for `n` more bytes: the buffer grows to its full size first, and
  // is written out when that is not room enough (or `n` more than it holds).
  void MakeRoom(size_t n);

  // A line end as its two bytes and, above them, how many of them count.
  static constexpr uint32_t kCrLfEnd = '\r' | '\n' << 8 | 2u << 16;
  static constexpr uint32_t kLfEnd = '\n' | '\n' << 8 | 1u << 16;

  OutputFile file_;
  uint32_t line_end_ = kCrLfEnd;
  IoBuffer buffer_;
  size_t capacity_ = 0;  // the buffer's size: kStartSize, then kBufferSize
  size_t used_ = 0;
  size_t lead_in_ = 0;  // bytes of a lead-in at the start of the buffer, not yet written
};

}  // namespace zev

#endif  // ZEV_TEXT_TEXT_WRITER_H_
