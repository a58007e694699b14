// The keyboard is standard input (or the controlling terminal, see
// UseControllingTerminal). When it is a terminal and the console
// draws on one (the box, a command-line run, or plain lines on a terminal
// that echoes what is typed), keys are read one by one, without the
// terminal's echo, from the first HoldKeys or read to the end of the run:
// Backspace removes the last character the user sees (a grapheme cluster)
// and all of its cells, Esc alone the whole line, a cursor or function key
// or Alt with a key (an escape sequence that arrives in one burst) and other
// control characters are ignored, Ctrl-L draws the screen again, Enter ends
// the line (echoed as a line end), and Ctrl-D on an empty line ends the
// input. A byte that is not part of a well-formed UTF-8 character is a
// character of its own and is kept. Keys typed while the program works stay
// queued for the shell. Otherwise whole lines are read from standard input
// in blocks (a terminal then edits them itself); when the screen is a
// terminal they are shown there as if typed.
#ifndef ZEV_PLATFORM_KEYBOARD_H_
#define ZEV_PLATFORM_KEYBOARD_H_

#include <cstddef>
#include <optional>

#include "toolkit/short_string.h"

namespace zev::keyboard {

// Reads the keys from the controlling terminal (/dev/tty) from here on, for
// a run whose input file is standard input, so that no byte of the input is
// ever taken as an answer. False when the run has no controlling terminal.
bool UseControllingTerminal();

// Puts a terminal keyboard into key mode for the rest of the run, so that
// keys typed while an option works are neither echoed nor lost.
void HoldKeys();

// The user's typed line, cut to `max_length` characters as the screen shows
// them (grapheme clusters; the echo shows all that were typed); nothing when
// the keyboard input has ended.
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

// The terminal back in the mode it had before key mode, for a stop
// (SuspendKeys) and back in key mode after it (ResumeKeys, only if the run
// holds keys). Async-signal-safe.
void SuspendKeys();
void ResumeKeys();

// Puts the terminal back into the mode it had before the program started
// reading keys, for good. Async-signal-safe.
void RestoreTerminal();

// Gives back to a file on standard input what was read ahead but not used.
void ReturnUnreadInput();

}  // namespace zev::keyboard

#endif  // ZEV_PLATFORM_KEYBOARD_H_
