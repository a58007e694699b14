// The full-screen menu of a run without parameters: the boxed summary of the
// options and the prompts for the input name, the output name and the option.
#ifndef ZEV_DRIVER_MENU_H_
#define ZEV_DRIVER_MENU_H_

#include <optional>

#include "session/run.h"

namespace zev {

// Draws the menu and takes the answers into `run` (input_name, output_name,
// option). Returns nothing when the run goes on, or the exit code with which
// the run ends (0: the input name was left empty; 1: keyboard input ended).
std::optional<int> ShowMenu(Run& run);

}  // namespace zev

#endif  // ZEV_DRIVER_MENU_H_
