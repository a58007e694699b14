// The physical yardstick of the benchmark: the least that any filter which
// looks at every byte of a file must pay. Reads INPUT into one buffer and
// writes it to OUTPUT (created, or emptied), 128 KiB at a time:
//
//   zev_copy INPUT OUTPUT [BYTES]
//
// With BYTES it still reads INPUT once, 128 KiB at a time, but writes BYTES
// bytes in all, spread over the input as it comes: by the end of each block
// it has written its share, the block again (or part of it) where BYTES is
// larger than the input, less of it where BYTES is smaller. It is the least
// that a filter pays whose output has that size.
//
// Every failed open, read, write or close is reported, with exit code 1.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kBlock = 128 * 1024;
char buffer[kBlock];

int Fail(const char* what, const char* name) {
  std::fprintf(stderr, "zev_copy: %s %s: %s\n", what, name, std::strerror(errno));
  return 1;
}

// Writes `count` bytes of `bytes`, again from its start while count is larger.
bool WriteRepeated(int out, const char* bytes, size_t size, uint64_t count) {
  while (count > 0) {
    size_t part = count < size ? static_cast<size_t>(count) : size;
    for (size_t done = 0; done < part;) {
      ssize_t put = write(out, bytes + done, part - done);
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += static_cast<size_t>(put);
    }
    count -= part;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fputs("usage: zev_copy INPUT OUTPUT [BYTES]\n", stderr);
    return 2;
  }
  const char* in_name = argv[1];
  const char* out_name = argv[2];
  const bool sized = argc == 4;
  uint64_t bytes = 0;
  if (sized) {
    char* end = nullptr;
    bytes = std::strtoull(argv[3], &end, 10);
    if (*argv[3] == '\0' || *end != '\0') {
      std::fputs("zev_copy: BYTES must be a whole number\n", stderr);
      return 2;
    }
  }
  int in = open(in_name, O_RDONLY);
  if (in < 0) return Fail("cannot open", in_name);
  int out = open(out_name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) return Fail("cannot create", out_name);
  struct stat info {};
  if (sized && fstat(in, &info) != 0) return Fail("cannot size", in_name);
  const uint64_t input_size = static_cast<uint64_t>(info.st_size);
  uint64_t read_so_far = 0, written = 0;
  for (;;) {
    ssize_t got = read(in, buffer, kBlock);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail("cannot read", in_name);
    }
    if (got == 0) break;
    read_so_far += static_cast<uint64_t>(got);
    uint64_t share = static_cast<uint64_t>(got);
    if (sized) {
      // The part of BYTES that the input read so far stands for.
      uint64_t due =
          read_so_far >= input_size
              ? bytes
              : static_cast<uint64_t>(static_cast<long double>(bytes) * read_so_far / input_size);
      share = due - written;
    }
    if (!WriteRepeated(out, buffer, static_cast<size_t>(got), share))
      return Fail("cannot write", out_name);
    written += share;
  }
  if (sized && written < bytes && !WriteRepeated(out, buffer, kBlock, bytes - written))
    return Fail("cannot write", out_name);
  if (close(out) != 0) return Fail("cannot close", out_name);
  close(in);
  return 0;
}
