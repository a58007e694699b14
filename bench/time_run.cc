// Runs one command and prints its wall time in seconds, its peak resident
// memory in KiB and its exit code, tab-separated, on one line:
//
//   zev_time_run [--in FILE] [--out FILE] -- PROGRAM ARGS...
//
// --in gives the command's standard input, --out its standard output
// (created or emptied, inside the timed span, as a shell redirection would);
// both default to /dev/null. The program is run directly, not through a
// shell, so the memory figure is its own; a pipeline is measured by running
// it under sh -c, which then reports the largest process of the pipeline.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const char* in = "/dev/null";
  const char* out = "/dev/null";
  int i = 1;
  for (; i < argc; ++i) {
    if (std::strcmp(argv[i], "--in") == 0 && i + 1 < argc) {
      in = argv[++i];
    } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
      out = argv[++i];
    } else if (std::strcmp(argv[i], "--") == 0) {
      ++i;
      break;
    } else {
      break;
    }
  }
  if (i >= argc) {
    std::fputs("usage: zev_time_run [--in FILE] [--out FILE] -- PROGRAM ARGS...\n", stderr);
    return 2;
  }
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child < 0) {
    std::perror("fork");
    return 2;
  }
  if (child == 0) {
    int in_fd = open(in, O_RDONLY);
    int out_fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in_fd < 0 || out_fd < 0 || dup2(in_fd, 0) < 0 || dup2(out_fd, 1) < 0) {
      std::perror("zev_time_run: redirection");
      _exit(127);
    }
    close(in_fd);
    close(out_fd);
    execvp(argv[i], argv + i);
    std::perror(argv[i]);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) {
    std::perror("wait4");
    return 2;
  }
  auto stop = std::chrono::steady_clock::now();
  double seconds = std::chrono::duration<double>(stop - start).count();
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.6f\t%ld\t%d\n", seconds, usage.ru_maxrss, code);
  return 0;
}
