// A copy of an input that can be read only once (a pipe, a FIFO, a socket,
// a terminal, a device), for the options that read their input again from
// its start or backwards. The copy is an unnamed file in the temporary
// folder ($TMPDIR, else /tmp): it has no name while it is written or read,
// or from just after its creation where the file system cannot make a file
// without one, so nothing is left in the folder however the run ends.
#ifndef ZEV_PLATFORM_TEMPORARY_COPY_H_
#define ZEV_PLATFORM_TEMPORARY_COPY_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zev {

// The folder the copies go to: $TMPDIR when it is set and not empty, else
// /tmp.
std::string TemporaryFolder();

// Copies everything that can still be read from `fd` (named `name` in the
// reports) into a new unnamed file, through `buffer` of `size` bytes, and
// returns that file's descriptor, open for reading and writing at its
// start. A failed read, creation or write throws IoError: the read names
// the input, the others the copy and its folder.
int CopyToUnnamedFile(int fd, std::string_view name, char* buffer, size_t size);

}  // namespace zev

#endif  // ZEV_PLATFORM_TEMPORARY_COPY_H_
