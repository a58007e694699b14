// Reading a file from its end towards its start, one line at a time, in
// blocks read backwards so that the whole file is never in memory.
//
// The lines handed out are the pieces of the file between line feeds, last
// first: the run of end-of-file marks (26) at the physical end of the file is
// left out, a CR directly before a line feed goes with it, and a piece longer
// than 254 characters is cut to its last 254. Every piece counts, the empty
// one before a leading line feed and the one after a final line feed
// included. Positions are 64-bit.
//
// Instead of stopping the run, the operations keep an error number in the
// reader, `error`: while it is set every operation but BackTakeError does
// nothing, so the first failure is the one reported. Values: 0 none, 203 no
// memory for the buffer, otherwise the error number of the failed open,
// seek, read or close.
#ifndef ZEV_OPERATIONS_BACK_READER_H_
#define ZEV_OPERATIONS_BACK_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/byte_file.h"
#include "platform/io_buffer.h"
#include "text/text_reader.h"
#include "toolkit/short_string.h"

namespace zev {

inline constexpr size_t kBackLineLength = 254;
// The most bytes a line may be kept to: 254 characters of UTF-8 text.
inline constexpr size_t kBackLineRoom = 4 * kBackLineLength;
inline constexpr size_t kBackMinimumBuffer = 128;
// The block form copies every line as at least this many bytes, in whole
// vectors; the buffer holds as many past the block, so that it may.
inline constexpr size_t kBackCopyBytes = 128;

struct BackReader {
  std::string name;
  ByteFile file;
  // Bytes before `position` are not read yet; the buffer holds the bytes
  // from `position` on that are still to be handed out, the last of them
  // next.
  int64_t position = 0;
  // Allocate does not throw: running out of memory for it is the reader's
  // own error (203), reported by I, not the end of the run.
  IoBuffer buffer;
  size_t buffered = 0;
  size_t buffer_size = 0;
  // The latest line ended at a line feed, so one more piece stands before it
  // (an empty one at the start of the file).
  bool piece_pending = false;
  int error = 0;  // the first failure, until BackTakeError takes it
};

// Binds `reader` to the file `name`.
void BackAssign(BackReader& reader, std::string_view name);

// Opens the file, takes a buffer of `buffer_size` bytes (at least 128) and
// sets the reader at the end of the file's text (before its trailing 26s).
void BackOpen(BackReader& reader, size_t buffer_size);

// The same for the file that descriptor `fd` is open on (read through a
// descriptor of its own), never by its name: the file a run opened and
// checked is the one read.
void BackOpenDescriptor(BackReader& reader, int fd, size_t buffer_size);

// True when every line has been handed out.
bool BackAtStart(const BackReader& reader);

// The line that ends where the previous one began; empty when the error is
// set or the reader is at the start.
ShortString BackReadLine(BackReader& reader);
// The same line written to `out` (room for `keep` bytes), cut to its last
// `keep` bytes (kBackLineLength, or up to kBackLineRoom for a caller that
// cuts it further itself); returns its length. `cut` is set when the line
// was longer.
size_t BackReadLineInto(BackReader& reader, char* out, size_t keep = kBackLineLength,
                        bool* cut = nullptr);

// The lines that BackReadLine would hand out next, as many as lie wholly in
// the block in memory and hold at most kBackLineLength bytes, each followed
// by `line_end`, written to `out` while its `room` holds one more; stops
// before the first other line, which BackReadLineInto reads. Returns the
// bytes written.
size_t BackReadBlockLines(BackReader& reader, char* out, size_t room, LineEnd line_end);

// Closes the file and gives the buffer back.
void BackClose(BackReader& reader);

// Returns the reader's error number and clears it.
int BackTakeError(BackReader& reader);

// The byte before the last one handed out, reading further blocks as needed;
// a line feed (10) once the start of the file is reached. Meaningless when
// the error becomes set.
char BackGetChar(BackReader& reader);

}  // namespace zev

#endif  // ZEV_OPERATIONS_BACK_READER_H_
