#include "operations/back_reader.h"

#include <cstring>
#include <new>

#include "platform/io_error.h"
#include "simd/dispatch.h"
#include "text/text_reader.h"

namespace zev {

namespace {

// Records the file layer's result in `reader`; true when it was a success.
bool Succeeded(BackReader& reader, int err) {
  if (err == 0) return true;
  reader.error = ErrorNumberFromErrno(err);
  return false;
}

// The last line feed in [begin, begin + n), or nullptr.
inline const char* FindLastLineFeed(const char* begin, size_t n) {
#if defined(__GLIBC__)
  return static_cast<const char*>(::memrchr(begin, '\n', n));
#else
  for (const char* p = begin + n; p != begin;) {
    if (*--p == '\n') return p;
  }
  return nullptr;
#endif
}

// Reads the block that ends at the reader's position: a whole buffer, or
// what is left before it at the start of the file. False after a failure.
bool ReadBlockBefore(BackReader& reader) {
  size_t length = reader.buffer_size;
  if (reader.position < static_cast<int64_t>(length)) length = static_cast<size_t>(reader.position);
  int64_t at = reader.position - static_cast<int64_t>(length);
  if (!Succeeded(reader, reader.file.Seek(at))) return false;
  if (!Succeeded(reader, reader.file.Read(reader.buffer.get(), length))) return false;
  reader.position = at;
  reader.buffered = length;
  return true;
}

// The block form without vectors: BackBlockLines (back_block_lines.inc)
// line by line.
size_t PlainBlockLines(const char* block, size_t& end_io, bool& pending_io, char* out, size_t room,
                       size_t max_line, const char* end_bytes, size_t end_length) {
  size_t end = end_io;
  bool pending = pending_io;
  char* o = out;
  while (end != 0 && static_cast<size_t>(out + room - o) >= max_line + 2) {
    const size_t piece_end = pending && block[end - 1] == '\r' ? end - 1 : end;
    const char* lf = FindLastLineFeed(block, piece_end);
    if (lf == nullptr) break;
    const size_t feed = static_cast<size_t>(lf - block);
    const size_t length = piece_end - feed - 1;
    if (length > max_line) break;
    std::memcpy(o, lf + 1, length);
    o[length] = end_bytes[0];
    o[length + 1] = end_bytes[1];
    o += length + end_length;
    end = feed;
    pending = true;
  }
  end_io = end;
  pending_io = pending;
  return static_cast<size_t>(o - out);
}

#define ZEV_KERNELS "operations/back_block_lines.inc"
#include "simd/per_level.inc"

// The plain level leaves every line to PlainBlockLines.
size_t NoBackBlockLines(const char*, size_t&, bool&, char*, size_t, size_t, const char*, size_t) {
  return 0;
}

constexpr auto kBackBlockLines = ZEV_PER_LEVEL(NoBackBlockLines, BackBlockLines);

// Takes the buffer and sets the reader at the end of the open file's text.
void SetAtEnd(BackReader& reader, size_t buffer_size) {
  int64_t size = 0;
  if (!Succeeded(reader, reader.file.Size(&size))) return;
  reader.position = size;
  if (buffer_size < kBackMinimumBuffer) buffer_size = kBackMinimumBuffer;
  if (buffer_size > SIZE_MAX - kBackCopyBytes ||
      !reader.buffer.Allocate(buffer_size + kBackCopyBytes)) {
    reader.error = kErrorOutOfMemory;
    return;
  }
  reader.buffer_size = buffer_size;
  reader.buffered = 0;
  reader.piece_pending = false;
  // The end-of-file marks at the physical end are no part of the text,
  // however many blocks they fill; the block with the last byte of text
  // stays in the buffer.
  while (reader.position > 0) {
    if (!ReadBlockBefore(reader)) return;
    const char* bytes = reader.buffer.get();
    while (reader.buffered > 0 && bytes[reader.buffered - 1] == kEndOfFileMark) --reader.buffered;
    if (reader.buffered > 0) break;
  }
}

}  // namespace

void BackAssign(BackReader& reader, std::string_view name) {
  if (reader.error != 0) return;
  // Binding a name cannot fail here; opening it may.
  reader.name = std::string(name);
}

void BackOpen(BackReader& reader, size_t buffer_size) {
  if (reader.error != 0) return;
  if (!Succeeded(reader, reader.file.Open(reader.name))) return;
  SetAtEnd(reader, buffer_size);
}

void BackOpenDescriptor(BackReader& reader, int fd, size_t buffer_size) {
  if (reader.error != 0) return;
  if (!Succeeded(reader, reader.file.OpenDescriptor(fd))) return;
  SetAtEnd(reader, buffer_size);
}

bool BackAtStart(const BackReader& reader) {
  return reader.position <= 0 && reader.buffered == 0 && !reader.piece_pending;
}

char BackGetChar(BackReader& reader) {
  if (reader.error != 0) return '\n';
  if (reader.buffered == 0) {
    if (reader.position <= 0) return '\n';
    if (!ReadBlockBefore(reader)) return '\n';
  }
  return reader.buffer.get()[--reader.buffered];
}

size_t BackReadLineInto(BackReader& reader, char* out, size_t keep, bool* cut) {
  if (cut != nullptr) *cut = false;
  if (reader.error != 0 || BackAtStart(reader)) return 0;
  if (keep > kBackLineRoom) keep = kBackLineRoom;
  // A line that spans blocks: its last `keep` bytes, gathered from the
  // back of `work`.
  char work[kBackLineRoom];
  size_t stored = 0;
  bool check_cr = reader.piece_pending;  // a line feed follows this piece
  reader.piece_pending = false;
  for (;;) {
    if (reader.buffered == 0) {
      if (reader.position <= 0) break;  // the first piece of the file
      if (!ReadBlockBefore(reader)) return 0;
    }
    const char* begin = reader.buffer.get();
    size_t n = reader.buffered;
    if (check_cr) {
      check_cr = false;
      if (begin[n - 1] == '\r') {
        // The CR of a CR LF line end, in this block or the one before.
        reader.buffered = n - 1;
        continue;
      }
    }
    const char* lf = FindLastLineFeed(begin, n);
    size_t start = lf != nullptr ? static_cast<size_t>(lf - begin) + 1 : 0;
    size_t room = keep - stored;
    size_t take = n - start < room ? n - start : room;
    if (take < n - start && cut != nullptr) *cut = true;
    if (lf != nullptr && stored == 0) {
      // The usual case: the whole line lies in this block.
      std::memcpy(out, begin + n - take, take);
      reader.buffered = static_cast<size_t>(lf - begin);
      reader.piece_pending = true;
      return take;
    }
    std::memcpy(work + keep - stored - take, begin + n - take, take);
    stored += take;
    if (lf != nullptr) {
      reader.buffered = static_cast<size_t>(lf - begin);
      reader.piece_pending = true;
      break;
    }
    reader.buffered = 0;
  }
  std::memcpy(out, work + keep - stored, stored);
  return stored;
}

size_t BackReadBlockLines(BackReader& reader, char* out, size_t room, LineEnd line_end) {
  if (reader.error != 0 || reader.buffered == 0) return 0;
  const char* end_bytes = line_end == LineEnd::kLf ? "\n\n" : "\r\n";
  const size_t end_length = line_end == LineEnd::kLf ? 1 : 2;
  const char* block = reader.buffer.get();
  const size_t done = kBackBlockLines(block, reader.buffered, reader.piece_pending, out, room,
                                      kBackLineLength, end_bytes, end_length);
  return done + PlainBlockLines(block, reader.buffered, reader.piece_pending, out + done,
                                room - done, kBackLineLength, end_bytes, end_length);
}

ShortString BackReadLine(BackReader& reader) {
  ShortString line;
  line.Resize(BackReadLineInto(reader, line.data()));
  return line;
}

void BackClose(BackReader& reader) {
  if (reader.error != 0) return;
  if (Succeeded(reader, reader.file.Close())) reader.buffer.reset();
}

int BackTakeError(BackReader& reader) {
  int err = reader.error;
  reader.error = 0;
  return err;
}

}  // namespace zev
