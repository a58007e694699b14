#include "driver/menu.h"

#include "driver/screen.h"
#include "platform/console.h"

namespace zev {

// Placeholder until the menu is built.
std::optional<int> ShowMenu(Run&) {
  console::WriteText("The menu is not built yet.");
  console::WriteLineEnd();
  return kExitReportedFailure;
}

}  // namespace zev
