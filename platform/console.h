// The screen. The console is standard output; for the menu's dialogue it is
// the terminal the user is at: standard output when it is a terminal, else
// the terminal of the keyboard (/dev/tty) when standard input is one, so
// that `zev > log.txt` still shows its dialogue there and writes none of it
// into the log. When standard output carries the run's output file, the
// console is standard error, so that the output's bytes stay alone.
// PickDescriptor is the one place that chooses.
//
// On a terminal that takes cursor addressing the operations become ANSI/VT
// sequences, the PC colour numbers mapped to the 16 ANSI colours (none with
// NO_COLOR set). After ClearScreen the program draws into an 80 x 25 screen
// that it holds (platform/held_screen.h); an 80 x 25 terminal gets the
// sequences as they are, any other the held screen's top-left part cell by
// cell, so a terminal of 24 rows never scrolls. A terminal smaller than
// 80 x 24 gets a one-line notice and the plain form; the form is chosen
// again at each prompt after a resize. Before ClearScreen, as in a
// command-line run, a text meant for a row of its own goes on the line below
// the cursor, so the shell's earlier output is never overwritten.
// Without a terminal (pipes, files, CI, TERM=dumb) the same texts come out in
// the same order as plain lines: no escape sequences, no filler blanks, and
// a text that a terminal would show on another row starts on a new line.
//
// Output is gathered and written when the program waits for a key, when
// Flush is called and when the run ends; a run in the background writes
// nothing and draws the screen again when it is back in the foreground.
#ifndef ZEV_PLATFORM_CONSOLE_H_
#define ZEV_PLATFORM_CONSOLE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zev::console {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

// Starts a fresh screen (nothing gathered, cursor and colours unknown),
// picks the console's descriptor, chooses terminal or plain output and asks
// the terminal for its size.
void Start();
// Start for the menu's dialogue: the console may be the keyboard's terminal.
void StartDialogue();
// Standard output carries the run's output file from here on: every text
// goes to standard error instead (the console is picked again, drawn for a
// terminal when standard error is one). Called before the run's first text.
void KeepStandardOutputForData();
// Plain output from here on (tests of the plain form).
void StartPlain();
// True while the console draws with escape sequences (the box or a
// command-line run on a terminal); false in the plain form.
bool IsTerminal();
// True for the plain form on a terminal (too small for the box, TERM=dumb).
bool PlainOnTerminal();
// The descriptor the console writes to.
int Descriptor();
// The terminal's size as last asked (80 x 24 when it says 0 x 0).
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
// The echo of what the keyboard gives. Echo goes on the held screen (and so
// on a terminal that shows it), never into plain output: answers that came
// from a pipe, or that the terminal has shown itself. EchoKey is the echo of
// a key read one by one: in the plain form on a terminal it is shown in the
// plain lines too, and so are EchoErase, which takes back `cells` cells
// before the cursor (a Backspace), and EchoDroppedKey, a cursor or function
// key that the answer leaves out, shown as the terminal would have shown it
// (^[[D). EchoLineEnd is the echo of Enter; `echoed` says that the terminal
// has shown it itself (it edits lines).
void Echo(std::string_view bytes);
void EchoKey(std::string_view bytes);
void EchoDroppedKey(std::string_view bytes);
void EchoErase(size_t cells);
void EchoLineEnd(bool echoed);
// The box and other drawing that only a screen shows: between BeginFrame and
// EndFrame nothing goes into plain output on a terminal (it does into a
// file or pipe, as a record of the screen).
void BeginFrame();
void EndFrame();
// A code page 437 graphic that the program draws itself, shown as its
// Unicode glyph.
void WriteGlyph(unsigned char cp437);
// Blanks that only fill out the screen; plain output leaves them out.
void WritePadding(size_t count);
void WriteLineEnd();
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

// The start of a prompt: after a resize, the form (box or plain lines) is
// chosen again for the terminal's new size.
void AtPrompt();
// Ctrl-L: the terminal drawn again from the held screen.
void RedrawNow();
// True when the terminal was resized since the last TakeResize, which
// asks for the new size and draws the screen again.
bool Resized();
void TakeResize();
// For the SIGWINCH handler (async-signal-safe): notes that the size changed.
void NoteResize();

// For signal handlers (async-signal-safe). LeaveScreen resets the attributes
// and, unless the cursor is at the start of a line, ends the line, so that
// the shell writes on a line of its own (nothing in the background). Redraw
// draws the held screen (after a clear screen the whole screen, before one
// the cursor's line; then the cursor and colours) when the run is in the
// foreground.
void LeaveScreen();
void Redraw();

}  // namespace zev::console

#endif  // ZEV_PLATFORM_CONSOLE_H_
