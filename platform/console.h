// The screen. On a terminal (the console's descriptor is a tty) the operations become
// ANSI/VT sequences, the PC colour numbers mapped to the 16 ANSI colours.
// After ClearScreen the program owns the top-left 80 x 25 cells (80 x 24 on a
// terminal of 24 rows, whose bottom row is then never scrolled away); before
// it, as in a command-line run, a text meant for a row of its own goes on the
// line below the cursor, so the shell's earlier output is never overwritten.
// Without a terminal (pipes, files, CI) the same texts come out in the same
// order as plain lines: no escape sequences, no filler blanks, and a text
// that a terminal would show on another row starts on a new line.
//
// Output is gathered and written when the program waits for a key, when
// Flush is called and when the run ends. What reached the terminal is
// mirrored, so that the screen can be drawn again after a stop.
#ifndef ZEV_PLATFORM_CONSOLE_H_
#define ZEV_PLATFORM_CONSOLE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zev::console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

// Starts a fresh screen (nothing gathered, cursor and colours unknown),
// chooses terminal or plain output by looking at standard output (see
// KeepStandardOutputForData), and asks
// the terminal for its size.
void Start();
// Standard output carries the run's output file from here on: every text
// goes to standard error instead, drawn for a terminal when that is one.
// Called before the run's first text.
void KeepStandardOutputForData();
// The descriptor the texts go to.
int Descriptor();
// Plain output from here on (tests of the plain form; a terminal too small
// for the menu).
void StartPlain();
bool IsTerminal();
// The terminal's size as it was at Start (80 x 25 when it does not say).
int TerminalColumns();
int TerminalRows();

void MoveCursor(int column, int row);
// PC colours: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey, 8-15 their bright forms (14 yellow, 15 white).
void SetTextColour(int colour);
void SetBackColour(int colour);
// The whole screen blank in the current background colour, cursor at 1,1.
void ClearScreen();
// Text as typed (file names are written back as the user gave them), except
// that no control character ever reaches the screen: codes 0-31 and 127 are
// shown in caret notation (ESC as ^[, DEL as ^?), and the UTF-8 forms of
// U+0080-U+009F as M-^@ to M-^_. A name can thus not move the cursor, change
// the title or write to the clipboard.
void WriteText(std::string_view bytes);
// A report on a line of its own (after a line end if the cursor is not at
// column 1), written at once with everything gathered before it, without
// taking memory: for the report that memory has run out.
void WriteReportAtOnce(std::string_view text);
// Takes back the last cell written on the line (the echo of a Backspace).
void EraseLastCell();
// A code page 437 graphic that the program draws itself, shown as its
// Unicode glyph.
void WriteGlyph(unsigned char cp437);
// Blanks that only fill out the screen; plain output leaves them out.
void WritePadding(size_t count);
void WriteLineEnd();
// Plain output: the line was ended by the terminal's own echo of Enter, so
// the next text starts on a new line without one being written.
void NoteLineEnd();
// Blanks `count` cells from (column, row) in the current colours and leaves
// the cursor at (column, row); the cells behind the stretch keep what they
// hold.
void ClearStretch(int column, int row, size_t count);
// The terminal bell; nothing in plain output.
void Beep();
void Flush();
// The end of a run: attributes reset and, if the cursor is not at column 1,
// a line end so that what follows starts on its own line.
void Finish();

// The tracked cursor column (1-based) of the line being written.
int Column();

// For signal handlers (async-signal-safe). LeaveScreen resets the attributes
// and, unless the cursor is at the start of a line, ends the line, so that
// the shell writes on a line of its own. Redraw puts back everything that
// the terminal showed of the program's output: after a clear screen the
// whole screen, before one the cursor's line; then the cursor and colours.
void LeaveScreen();
void Redraw();

}  // namespace zev::console

#endif  // ZEV_PLATFORM_CONSOLE_H_
