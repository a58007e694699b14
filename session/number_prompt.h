// The numeric prompts of the options that ask for a number (the margin of A,
// the line length of E): the prompt on the status row, the typed reply read
// as one whole number, and the asking again until the number is in range.
#ifndef ZEV_SESSION_NUMBER_PROMPT_H_
#define ZEV_SESSION_NUMBER_PROMPT_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "session/run.h"

namespace zev {

struct TypedNumber {
  bool input_ended = false;      // the keyboard input ended before a reply
  std::optional<int32_t> value;  // empty when the reply is not a whole number
};

// Reads one reply from the keyboard: codes 0 to 32 are skipped, across typed
// lines too; the reply is the run of characters above 32 that follows; the
// rest of its typed line is discarded.
TypedNumber ReadWholeNumber();

// Shows `prompt` on the status row (white on black from column 2 on the
// command line, from column 3 in the menu's colours in the menu) and reads
// replies until one is a number from `low` to `high`; a reply that is not a
// whole number is asked again like one out of range. Nothing when the
// keyboard input ended.
std::optional<int32_t> AskNumberInRange(const Run& run, std::string_view prompt, int32_t low,
                                        int32_t high);

}  // namespace zev

#endif  // ZEV_SESSION_NUMBER_PROMPT_H_
