// Reading a text file (see text/text_format.h for the format).
//
// A reader takes at most its maximum length of a line and skips the rest of
// the line. Lines are handed out as views into the read buffer whenever
// they lie in it whole, so the line loop copies nothing.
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
#ifndef ZEV_TEXT_TEXT_READER_H_
#define ZEV_TEXT_TEXT_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/io_buffer.h"
#include "text/line_scan.h"
#include "text/text_format.h"
#include "toolkit/utf8.h"

namespace zev {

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
  bool IsOpen() const { return file_.IsOpen() || memory_; }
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
  bool CanReadAgain() const { return file_.seekable() && file_.IsOpen(); }
  // Counts, from here on, the lines longer than 255 characters (bytes in
  // code page 437 text, characters in UTF-8 text: the bytes that are no
  // continuation bytes) that the reading cuts, where they are cut: ReadLine
  // counts those it cuts, and a pass that cuts lines of the bytes that
  // Buffered handed out says how many with Skip. For a run that reads every
  // line of the text once after its last Rewind, which starts the count
  // again. Called before the first read.
  void CountCutLines() { count_cut_lines_ = true; }
  // The lines longer than 255 characters cut since the last Rewind.
  uint64_t LongLines() const { return cut_lines_; }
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
  std::string_view ReadLine(size_t max_length = kLineLimit) {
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
            start, segment <= max_length ? segment : CutLine(start, segment, max_length));
      }
    }
    return ReadLineSlow(max_length);
  }
  // The first line, read as ReadLine reads it, its line end noted: after it
  // first_line_end() tells the line end the output of the run takes.
  std::string_view ReadFirstLine(size_t max_length = kLineLimit);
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
  // run kernels, which find the regular lines in them themselves and
  // then consume those with Skip. Valid until the next call on this reader.
  std::string_view Buffered(size_t max_bytes) {
    if (settle_ != 0) return {};
    const size_t n = end_ - pos_;
    return std::string_view(data_ + pos_, n < max_bytes ? n : max_bytes);
  }
  // Consumes the first `n` bytes that Buffered handed out: whole lines, with
  // their line ends, `lines_cut` of them longer than 255 characters and cut.
  void Skip(size_t n, size_t lines_cut = 0) {
    pos_ += n;
    if (count_cut_lines_) cut_lines_ += lines_cut;
  }
  // The next run of raw bytes (line ends included) before the end of the
  // input; empty at the end. Valid until the next call on this reader.
  std::string_view ReadChunk();
  // The same without looking for the end of the text: everything the buffer
  // holds, for a caller that stops at the first 26 itself (and reads no
  // further once it has).
  std::string_view ReadRawChunk();
  void Close();
  const std::string& name() const;
  // The file read, not open when reading memory.
  const InputFile& file() const { return file_; }
  // The open descriptor, -1 for none or for memory.
  int fd() const { return file_.fd(); }

 private:
  // Sets the reader at the start of the open descriptor.
  void Start();
  bool Refill();
  // True when the last read came back short at or past the size the file
  // had when it was opened: it ended at the end, and a read ahead from there
  // would find nothing.
  bool AtFileEnd() const { return short_read_ && file_read_ >= file_.size_at_open(); }
  void Settle();
  bool AtEndSlow();
  std::string_view ReadLineSlow(size_t max_length);
  // The bytes of the first `max_length` characters of a line of `n` bytes.
  size_t CutLength(const char* line, size_t n, size_t max_length) const;
  // The same for a whole line of more than `max_length` (at most 255)
  // bytes, which is counted where CountCutLines asks for it when it is
  // longer than 255 characters in the text's encoding.
  size_t CutLine(const char* line, size_t n, size_t max_length);
  // Called when data_[at] is the first byte of 128 or more of the text (or
  // a 26 came first): reads the window into the buffer and sets encoding_.
  void Decide(size_t at);
  // Counts the window that starts at data_[at]: what the buffer holds of
  // it, then the rest read from a file at `offset` on (`left` bytes at
  // most), or from a pipe into the buffer.
  void CountWindow(size_t at, utf8::SequenceCounter& counter);
  void CountFileWindow(uint64_t offset, uint64_t left, utf8::SequenceCounter& counter);
  // The size of a block for reads ahead from `offset` on: no more than
  // what the file held from there on when it was opened, in whole pages.
  size_t LookAheadBlock(uint64_t offset) const;
  void CountStreamWindow(size_t at, utf8::SequenceCounter& counter);
  // True when the input starts with a byte-order mark (the buffer holds
  // its start).
  bool StartsWithByteOrderMark();
  static TextEncoding EncodingOf(const utf8::SequenceCounter& counter, bool byte_order_mark);

  size_t buffer_size_;
  size_t read_size_ = 0;  // what one read asks for: buffer_size_, or less for a short file
  InputFile file_;
  bool memory_ = false;
  IoBuffer buffer_;
  const char* data_ = nullptr;  // buffer_ or the memory being read
  size_t pos_ = 0;
  size_t end_ = 0;
  bool physical_end_ = false;
  bool short_read_ = false;  // the last read of a file got less than it asked for
  // What the next read must settle first: any of these bits. The inline
  // paths take the slow way while it is not zero.
  enum : uint8_t {
    kSkipLf = 1,   // the last line ended with CR; an LF next belongs to it
    kSkipBom = 2,  // bom_left_ bytes of a byte-order mark come next
  };
  uint8_t settle_ = 0;
  size_t bom_left_ = 0;
  uint64_t file_read_ = 0;  // bytes of the file read into the buffer so far
  size_t capacity_ = 0;     // the buffer's size; more than read_size_ once it held a window
  TextEncoding encoding_ = TextEncoding::kUndecided;
  bool bom_ = false;
  char last_stop_ = 0;  // what ended the line ReadLineSlow read: CR, LF, or 0 for none
  LineEnd first_line_end_ = LineEnd::kCrLf;
  char line_[kLineRoom];  // a line that crossed a buffer refill
  bool count_cut_lines_ = false;
  uint64_t cut_lines_ = 0;  // the long lines cut since the last Rewind, with count_cut_lines_
};

}  // namespace zev

#endif  // ZEV_TEXT_TEXT_READER_H_
