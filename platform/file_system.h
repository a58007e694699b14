// Questions about names in the file system, asked without opening anything.
#ifndef ZEV_PLATFORM_FILE_SYSTEM_H_
#define ZEV_PLATFORM_FILE_SYSTEM_H_

#include <string_view>

namespace zev {

// True exactly when `name` designates an existing entry that is not a
// directory. An empty name is never present. The name is used as given.
bool FileIsPresent(std::string_view name);

}  // namespace zev

#endif  // ZEV_PLATFORM_FILE_SYSTEM_H_
