// The keyboard is standard input. On a terminal each key is read in raw mode
// and echoed: Backspace removes the last character, Esc the whole line, other
// control characters are ignored, Enter ends the line (echoed as a line end),
// and Ctrl-D on an empty line ends the input. Otherwise whole lines are read
// from standard input; when the screen is a terminal they are shown there as
// if typed. The terminal mode is restored after every read and on
// every way out.
#ifndef ZEV_PLATFORM_KEYBOARD_H_
#define ZEV_PLATFORM_KEYBOARD_H_

#include <cstddef>
#include <optional>

#include "toolkit/short_string.h"

namespace zev::keyboard {

// The user's typed line, cut to `max_length` characters (the echo shows all
// that were typed); nothing when the keyboard input has ended.
std::optional<ShortString> ReadTextLine(size_t max_length);

// The next character of the line the user typed, then its CR (13), then its
// LF (10); a new line is read only when the previous one is used up. Nothing
// when the keyboard input has ended.
std::optional<char> ReadTypedChar();

// Forgets what is left of the current typed line, its CR and LF included.
void DiscardTypedLine();

// Forgets everything read so far and that the input ended: a new run in the
// same process (the whole-program fuzz target) starts with a fresh keyboard.
void Restart();

// Puts the terminal back into the mode it had before the program started
// reading keys. Async-signal-safe.
void RestoreTerminal();

}  // namespace zev::keyboard

#endif  // ZEV_PLATFORM_KEYBOARD_H_
