// Questions about names in the file system, asked without opening anything.
#ifndef ZEV_PLATFORM_FILE_SYSTEM_H_
#define ZEV_PLATFORM_FILE_SYSTEM_H_

#include <string_view>

namespace zev {

// The name that stands for standard input (as an input name) or standard
// output (as an output name).
inline constexpr std::string_view kStandardStreamName = "-";

// True exactly when `name` designates an existing entry that is not a
// directory. An empty name is never present. The name is used as given.
bool FileIsPresent(std::string_view name);

// True when `name` is "-" or names the open file of standard input
// (descriptor 0): /dev/stdin, /dev/fd/0, or any name of the same file
// (same device and inode).
bool NamesStandardInput(std::string_view name);

// The same for standard output (descriptor 1): "-", /dev/stdout,
// /dev/fd/1, /proc/self/fd/1 or any name of the file it writes to.
bool NamesStandardOutput(std::string_view name);

}  // namespace zev

#endif  // ZEV_PLATFORM_FILE_SYSTEM_H_
