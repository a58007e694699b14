// The physical yardstick of the benchmark: the least that any filter which
// looks at every byte of a file must pay. Reads INPUT into one buffer and
// writes it to OUTPUT (created, or emptied), 128 KiB at a time:
//
//   zev_copy INPUT OUTPUT
//
// Every failed open, read, write or close is reported, with exit code 1.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kBlock = 128 * 1024;
char buffer[kBlock];

int Fail(const char* what, const char* name) {
  std::fprintf(stderr, "zev_copy: %s %s: %s\n", what, name, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: zev_copy INPUT OUTPUT\n", stderr);
    return 2;
  }
  const char* in_name = argv[1];
  const char* out_name = argv[2];
  int in = open(in_name, O_RDONLY);
  if (in < 0) return Fail("cannot open", in_name);
  int out = open(out_name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (out < 0) return Fail("cannot create", out_name);
  for (;;) {
    ssize_t got = read(in, buffer, kBlock);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail("cannot read", in_name);
    }
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return Fail("cannot write", out_name);
      }
      done += put;
    }
  }
  if (close(out) != 0) return Fail("cannot close", out_name);
  close(in);
  return 0;
}
