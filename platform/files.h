// The two files of a run as the operating system has them: the input, read
// from its start to its end (and again from its start, where it can be), and
// the output, written from its start. They open, read, write, rewind, tell
// whether two of them are one file, and close; every failure throws IoError,
// which names the step and the file. What the bytes mean is the text layer's
// (text/text_reader.h, text/text_writer.h).
#ifndef ZEV_PLATFORM_FILES_H_
#define ZEV_PLATFORM_FILES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zev {

class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens `name` for reading from its start.
  void Open(std::string_view name);
  // Reads standard input from where it stands, through a descriptor of its
  // own (the offset is shared); `name` is the one the reports show.
  void OpenStandardInput(std::string_view name);
  // Copies everything that can still be read into an unnamed temporary file,
  // through `buffer` of `size` bytes, and reads that from its start from
  // here on, as a regular file (for an input that cannot be read again).
  void ReadFromCopy(char* buffer, size_t size);
  // Reads at most `n` bytes at the read position into `into`; 0 at the end.
  size_t Read(char* into, size_t n);
  // Reads at most `n` bytes at `offset` into `into` without moving the read
  // position (a regular file only); 0 at the end.
  size_t ReadAt(char* into, size_t n, uint64_t offset);
  // Sets the read position at the first byte again.
  void Rewind();
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  // A regular file: it can be read again, and read at any offset.
  bool seekable() const { return seekable_; }
  // A regular file's size when it was opened (0 for other files): what a
  // reader may size its buffers by. A file that grows meanwhile still reads
  // to its end.
  uint64_t size_at_open() const { return size_at_open_; }
  const std::string& name() const { return name_; }
  // The open descriptor, -1 for none.
  int fd() const { return fd_; }

 private:
  // Takes `fd` as the open file and notes whether it is a regular one.
  void Take(int fd);

  int fd_ = -1;
  bool seekable_ = false;
  uint64_t size_at_open_ = 0;
  std::string name_;
};

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens `name` for writing, creating it when it does not exist, with its
  // bytes still in place ...
  void OpenForCreate(std::string_view name);
  // ... and empties it (a regular file; devices and pipes have nothing to
  // empty).
  void Empty();
  // Binds to the standard output of the process as it stands: not opened
  // again, not emptied, not closed. `name` is the one the reports show.
  void BindStandardOutput(std::string_view name);
  // Writes all of `bytes`; a write that stores nothing is a full disk.
  void Write(std::string_view bytes);
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  // True when this file and `input` are one file (same device and inode),
  // however each was named.
  bool IsFileOf(const InputFile& input) const;
  const std::string& name() const { return name_; }

 private:
  int fd_ = -1;
  bool owns_fd_ = false;
  std::string name_;
};

}  // namespace zev

#endif  // ZEV_PLATFORM_FILES_H_
