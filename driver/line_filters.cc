#include "driver/line_filters.h"

namespace zev {

LineAction ZapBlankLine(std::string_view line, ShortString&, Run&) {
  return line.empty() ? LineAction::kSkip : LineAction::kWriteInput;
}

}  // namespace zev
