// Text files as the program reads and writes them.
//
// Reading: a line ends at CR LF, at a lone CR or at a lone LF; a reader takes
// at most its maximum length and skips the rest of the line; the input ends at
// its physical end or at its first byte 26 (Ctrl-Z). A last line without a
// line end is still a line. Lines are handed out as views into the read
// buffer whenever they lie in it whole, so the line loop copies nothing.
//
// The text's encoding is decided once, at the first byte of 128 or more
// before the end of the text, on a window: that byte and the next 1 MiB
// (or up to the end of the text), read ahead once, for files and pipes
// alike: a file's with reads of their own, a pipe's into the buffer, where
// the line reading then finds it. The text is
// UTF-8 when a byte-order mark starts it or when in the window the
// well-formed characters of two to four bytes outnumber the ill-formed
// sequences; code page 437 otherwise. Until such a byte comes the text is
// plain ASCII and reads the same either way. In UTF-8 text a byte-order
// mark at the very start is not part of the text; line lengths count
// characters, and an ill-formed sequence is one character.
//
// Writing: every line is followed by the run's line end, CR LF unless the
// input's first line end was a lone LF (the reader tells, the driver sets
// it once on the writer); output is gathered in a large buffer and written
// in big blocks. Every failure throws IoError.
#ifndef ZEV_PLATFORM_TEXT_FILE_H_
#define ZEV_PLATFORM_TEXT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/io_buffer.h"
#include "platform/long_lines.h"
#include "simd/dispatch.h"
#include "toolkit/utf8.h"

namespace zev {

inline constexpr char kEndOfFileMark = 26;

// The line end a run writes after each line.
enum class LineEnd : uint8_t {
  kCrLf,  // CR LF: DOS files, files whose first line ends with a CR, files without a line end
  kLf,    // a lone LF: files whose first line ends so
};

enum class TextEncoding {
  kUndecided,    // no byte of 128 or more has come yet: plain ASCII so far
  kUtf8,         // UTF-8 text
  kCodePage437,  // every other input
};

// First CR, LF or 26 in [p, e), or e. The byte loop is the definition; the
// vector loop in front of it only skips 16-byte blocks that hold none of the
// three, so both give the same answer for every input (the reader tests
// compare the reader with a byte-at-a-time model).
inline const char* FindLineStopPlain(const char* p, const char* e) {
  for (; p != e; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c <= 26 && (c == '\r' || c == '\n' || c == kEndOfFileMark)) return p;
  }
  return e;
}
inline const char* FindLineStop(const char* p, const char* e) {
  return Vectors16Or(
      [&](auto v) {
        using W = decltype(v);
        const auto cr = W::Splat('\r');
        const auto lf = W::Splat('\n');
        const auto eof = W::Splat(kEndOfFileMark);
        while (e - p >= 16) {
          const auto block = W::Load(p);
          const uint32_t mask = W::TopBits(
              W::Or(W::Or(W::Equal(block, cr), W::Equal(block, lf)), W::Equal(block, eof)));
          if (mask != 0) return p + __builtin_ctz(mask);
          p += 16;
        }
        return FindLineStopPlain(p, e);
      },
      [&] { return FindLineStopPlain(p, e); });
}

// Length of the longest prefix of `bytes` made of whole regular lines (each
// ends in CR LF, holds at most 255 characters and no 26): the rules one
// byte at a time, for the plain level of the fast paths that find such
// lines (and as their model).
inline size_t RegularLinesPrefix(std::string_view bytes) {
  const char* begin = bytes.data();
  const size_t n = bytes.size();
  size_t regular = 0;
  for (size_t at = 0; at < n; ++at) {
    const char c = begin[at];
    if (c == kEndOfFileMark || c == '\n') break;  // a 26, or an LF without its CR
    if (c != '\r') continue;
    if (at + 1 == n || begin[at + 1] != '\n' || at - regular > 255) break;
    regular = at + 2;
    ++at;
  }
  return regular;
}

class TextReader {
 public:
  // Read sizes and write sizes were chosen side by side on 64 MiB files:
  // reads of 128 KiB and writes of 512 KiB took 3 to 5% less time than 64
  // and 256 KiB, in every option tried; larger gained nothing more.
  static constexpr size_t kBufferSize = 128 * 1024;

  // `buffer_size` is how much one read asks for; only tests and fuzzing
  // choose another than the default.
  explicit TextReader(size_t buffer_size = kBufferSize);
  ~TextReader();
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // Opens `name` for reading from its start.
  void Open(std::string_view name);
  // Reads standard input from where it stands; `name` is the one the
  // reports show.
  void OpenStandardInput(std::string_view name);
  // For an input that cannot be read again (CanReadAgain is false): copies
  // all of it into an unnamed temporary file and reads that from here on,
  // as a regular file. Called before anything is read.
  void ReadFromCopy();
  // Reads over memory instead of a file (tests and fuzzing).
  void OpenMemory(std::string_view bytes);
  // Starts again from the first byte of the file.
  void Rewind();
  bool IsOpen() const { return fd_ >= 0 || memory_; }
  // Lines of UTF-8 text are counted and cut in characters, all others in
  // bytes. Decided before any byte of 128 or more is handed out.
  TextEncoding encoding() const { return encoding_; }
  bool Utf8() const { return encoding_ == TextEncoding::kUtf8; }
  // Decides the encoding now, looking ahead through the rest of a regular
  // file for its first byte of 128 or more and its window (for a reader of
  // its own, such as the backward one): with reads of their own, so the
  // line reading goes on untouched. Plain ASCII to the end of the text is
  // code page 437 then.
  void DecideEncoding();
  // True when the input can be read again from its start (a regular file).
  bool CanReadAgain() const { return seekable_ && fd_ >= 0; }
  // Counts, from here on, the lines of the text longer than 255 characters
  // (bytes in code page 437 text), which ReadLine cuts: every byte that the
  // reader reads is counted once, however often the input is read again.
  // Called before the first read.
  void CountLongLines();
  // The lines longer than 255 characters so far, in the text's encoding.
  uint64_t LongLines() const {
    return Utf8() ? long_lines_.LongInChars() : long_lines_.LongInBytes();
  }
  // True when the input is UTF-8 text that starts with a byte-order mark
  // (which the reader then skips). Reads the first block to know.
  bool HasByteOrderMark();
  // The most characters of a line that the reader hands out, and the most
  // bytes they take.
  static constexpr size_t kMaxLineChars = 256;
  static constexpr size_t kLineRoom = 4 * kMaxLineChars;
  // True at the physical end of the data or when the next byte is a 26.
  bool AtEnd() {
    if (pos_ != end_ && settle_ == 0) return data_[pos_] == kEndOfFileMark;
    return AtEndSlow();
  }
  // The next line, at most `max_length` characters of it (256 at the most;
  // characters of UTF-8 text take up to four bytes); the rest of the line
  // and its line end are consumed. The view stays valid until the next
  // call on this reader. At the end it is empty.
  std::string_view ReadLine(size_t max_length = 255) {
    // Inline for the usual case: the line and the byte after its line stop
    // lie in the buffer, so a CR LF is seen whole. Everything else (a refill,
    // a line end split between two reads, a 26) takes the general path.
    if (settle_ == 0) {
      const char* start = data_ + pos_;
      const char* limit = data_ + end_;
      const char* stop = FindLineStop(start, limit);
      if (limit - stop >= 2 && *stop != kEndOfFileMark) {
        const size_t segment = static_cast<size_t>(stop - start);
        if (max_length > kMaxLineChars) max_length = kMaxLineChars;
        pos_ += segment + 1 + (stop[0] == '\r' && stop[1] == '\n');
        return std::string_view(
            start, segment <= max_length ? segment : CutLength(start, segment, max_length));
      }
    }
    return ReadLineSlow(max_length);
  }
  // The first line, read as ReadLine reads it, its line end noted: after it
  // first_line_end() tells the line end the output of the run takes.
  std::string_view ReadFirstLine(size_t max_length = 255);
  LineEnd first_line_end() const { return first_line_end_; }
  // The whole lines at the read position that are regular: each ends in
  // CR LF, holds at most 255 characters and no 26, and lies in the buffer
  // whole. Returned with their line ends, at most `max_bytes` of them, and
  // consumed; empty when the next line is not such a line (read it with
  // ReadLine). Valid until the next call on this reader. Filters that treat
  // a run of such lines as one block of bytes call this between lines.
  std::string_view ReadRegularLines(size_t max_bytes);
  // The bytes the buffer holds from the read position on, at most
  // `max_bytes` of them, unconsumed; empty when the next line must be read
  // with ReadLine (nothing is buffered, or a line end split between two
  // reads is still to be settled). The next byte starts a line. For the
  // fused block forms, which find the regular lines in them themselves and
  // then consume those with Skip. Valid until the next call on this reader.
  std::string_view Buffered(size_t max_bytes) {
    if (settle_ != 0) return {};
    const size_t n = end_ - pos_;
    return std::string_view(data_ + pos_, n < max_bytes ? n : max_bytes);
  }
  // Consumes the first `n` bytes that Buffered handed out: whole lines, with
  // their line ends.
  void Skip(size_t n) { pos_ += n; }
  // The next run of raw bytes (line ends included) before the end of the
  // input; empty at the end. Valid until the next call on this reader.
  std::string_view ReadChunk();
  // The same without looking for the end of the text: everything the buffer
  // holds, for a caller that stops at the first 26 itself (and reads no
  // further once it has).
  std::string_view ReadRawChunk();
  void Close();
  const std::string& name() const { return name_; }
  // The open descriptor, -1 for none or for memory.
  int fd() const { return fd_; }

 private:
  // Sets the reader at the start of the open descriptor.
  void Start();
  // Counts the `n` bytes just read at `data`, the file's bytes from
  // `offset` on, if CountLongLines asked for it and they are new.
  void CountRead(const char* data, size_t n, uint64_t offset) {
    if (count_long_lines_ && offset + n > counted_to_) NoteNewBytes(data, n, offset);
  }
  void NoteNewBytes(const char* data, size_t n, uint64_t offset);
  bool Refill();
  void Settle();
  bool AtEndSlow();
  std::string_view ReadLineSlow(size_t max_length);
  // The bytes of the first `max_length` characters of a line of `n` bytes.
  size_t CutLength(const char* line, size_t n, size_t max_length) const;
  // Called when data_[at] is the first byte of 128 or more of the text (or
  // a 26 came first): reads the window into the buffer and sets encoding_.
  void Decide(size_t at);
  // Counts the window that starts at data_[at]: what the buffer holds of
  // it, then the rest read from a file at `offset` on (`left` bytes at
  // most), or from a pipe into the buffer.
  void CountWindow(size_t at, utf8::SequenceCounter& counter);
  void CountFileWindow(uint64_t offset, uint64_t left, utf8::SequenceCounter& counter);
  void CountStreamWindow(size_t at, utf8::SequenceCounter& counter);
  // True when the input starts with a byte-order mark (the buffer holds
  // its start).
  bool StartsWithByteOrderMark();
  static TextEncoding EncodingOf(const utf8::SequenceCounter& counter, bool byte_order_mark);

  size_t buffer_size_;
  int fd_ = -1;
  bool memory_ = false;
  std::string name_;
  IoBuffer buffer_;
  const char* data_ = nullptr;  // buffer_ or the memory being read
  size_t pos_ = 0;
  size_t end_ = 0;
  bool physical_end_ = false;
  // What the next read must settle first: any of these bits. The inline
  // paths take the slow way while it is not zero.
  enum : uint8_t {
    kSkipLf = 1,   // the last line ended with CR; an LF next belongs to it
    kSkipBom = 2,  // bom_left_ bytes of a byte-order mark come next
  };
  uint8_t settle_ = 0;
  size_t bom_left_ = 0;
  bool seekable_ = false;   // a regular file: it can be read twice
  uint64_t file_read_ = 0;  // bytes of the file read into the buffer so far
  size_t capacity_ = 0;     // the buffer's size; more than buffer_size_ once it held a window
  TextEncoding encoding_ = TextEncoding::kUndecided;
  bool bom_ = false;
  char last_stop_ = 0;  // what ended the line ReadLineSlow read: CR, LF, or 0 for none
  LineEnd first_line_end_ = LineEnd::kCrLf;
  char line_[kLineRoom];  // a line that crossed a buffer refill
  bool count_long_lines_ = false;
  uint64_t counted_to_ = 0;  // the file's bytes before this one are counted
  LongLineCounter long_lines_;
};

class TextWriter {
 public:
  // Writes of 256 KiB and more cost the kernel a fifth less per byte than
  // writes of 64 KiB into a new file (measured on ext4); see the reader
  // for the sizes.
  static constexpr size_t kBufferSize = 512 * 1024;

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
  void Empty();
  // Binds the writer to the standard output of the process as it stands:
  // not opened again, not emptied (a pipe streams, a file opened for
  // appending is appended to). `name` is the one the reports show.
  void BindStandardOutput(std::string_view name = "standard output");
  bool IsOpen() const { return fd_ >= 0; }
  // True when the writer's open file and the reader's are one file (same
  // device and inode), however each was named.
  bool IsFileOf(const TextReader& reader) const;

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
    if (line.size() + 2 > kBufferSize - used_) Drain();
    if (line.size() + 2 > kBufferSize) {
      WriteDirect(line);
      Write(line_end_ == kLfEnd ? "\n" : "\r\n");
      return;
    }
    char* out = buffer_.get() + used_;
    if (!line.empty()) __builtin_memcpy(out, line.data(), line.size());
    CommitLine(out, line.size());
  }
  void Write(std::string_view bytes) {
    if (bytes.size() > kBufferSize - used_) Drain();
    if (bytes.size() > kBufferSize) {
      WriteDirect(bytes);
      return;
    }
    if (!bytes.empty()) __builtin_memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
  }
  // The bytes that can be filled before the buffer must be written out.
  size_t Room() const { return kBufferSize - used_; }
  // Room for `n` bytes (n <= kBufferSize) to be filled in place; Commit says
  // how many were used.
  char* Reserve(size_t n) {
    if (n > kBufferSize - used_) Drain();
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
  const std::string& name() const { return name_; }

 private:
  // Writes out everything the buffer holds, a lead-in too: the writes that
  // need room call it, as bytes follow.
  void Drain();
  void WriteDirect(std::string_view bytes);

  // A line end as its two bytes and, above them, how many of them count.
  static constexpr uint32_t kCrLfEnd = '\r' | '\n' << 8 | 2u << 16;
  static constexpr uint32_t kLfEnd = '\n' | '\n' << 8 | 1u << 16;

  int fd_ = -1;
  bool owns_fd_ = false;
  uint32_t line_end_ = kCrLfEnd;
  std::string name_;
  IoBuffer buffer_;
  size_t used_ = 0;
  size_t lead_in_ = 0;  // bytes of a lead-in at the start of the buffer, not yet written
};

}  // namespace zev

#endif  // ZEV_PLATFORM_TEXT_FILE_H_
