#include "session/number_prompt.h"

#include "platform/console.h"
#include "platform/keyboard.h"
#include "session/screen.h"
#include "toolkit/whole_number.h"

namespace zev {

TypedNumber ReadWholeNumber() {
  TypedNumber typed;
  std::optional<char> c;
  do {
    c = keyboard::ReadTypedChar();
    if (!c) {
      typed.input_ended = true;
      return typed;
    }
  } while (static_cast<unsigned char>(*c) <= 32);
  // One character more than a number can have is kept, so that a longer
  // reply is refused instead of being read as its first part.
  char reply[kMaxNumberReplyLength + 1];
  size_t length = 0;
  while (c && static_cast<unsigned char>(*c) > 32) {
    if (length < sizeof(reply)) reply[length++] = *c;
    c = keyboard::ReadTypedChar();
  }
  keyboard::DiscardTypedLine();
  typed.value = ParseWholeNumber(std::string_view(reply, length));
  return typed;
}

std::optional<int32_t> AskNumberInRange(const Run& run, std::string_view prompt, int32_t low,
                                        int32_t high) {
  if (!run.Interactive()) {
    console::SetTextColour(15);
    console::SetBackColour(0);
  }
  for (;;) {
    ClearStatusRow();
    if (run.Interactive()) console::MoveCursor(3, kStatusRow);
    console::WriteText(prompt);
    TypedNumber typed = ReadWholeNumber();
    if (typed.input_ended) return std::nullopt;
    if (typed.value && *typed.value >= low && *typed.value <= high) return typed.value;
  }
}

}  // namespace zev
