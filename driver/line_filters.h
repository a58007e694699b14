// The line-filter rows of the option table: each binds a pure transform of
// the filters/ layer to the line loop.
#ifndef ZEV_DRIVER_LINE_FILTERS_H_
#define ZEV_DRIVER_LINE_FILTERS_H_

#include <string_view>

#include "driver/options.h"

namespace zev {

// Z: empty lines are dropped; every other line, one of spaces or tabs
// included, is written unchanged.
LineAction ZapBlankLine(std::string_view line, ShortString& result, Run& run);

}  // namespace zev

#endif  // ZEV_DRIVER_LINE_FILTERS_H_
