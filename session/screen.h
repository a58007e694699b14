// Screen texts that several parts of the program share: the status row of
// the menu, the command-line texts, the failure signal and the input/output
// error stop.
#ifndef ZEV_SESSION_SCREEN_H_
#define ZEV_SESSION_SCREEN_H_

#include <string>
#include <string_view>

#include "platform/io_error.h"

namespace zev {

inline constexpr int kStatusRow = 23;

// A file name as a message shows it: ASCII letters raised (command-line
// names are never cut), control characters in caret notation, so that a line
// end in a name never breaks the message.
std::string NameInMessage(std::string_view name);

// Blanks columns 2 to 75 of the status row and leaves the cursor at column 2;
// columns 76 to 78 keep what they hold.
void ClearStatusRow();

// ClearStatusRow, then `text` at column 2 of the status row, no line end.
void ShowStatus(std::string_view text);

// White on black, then `text` at the cursor: the command-line form of a
// progress or completion text.
void ShowCommandLineText(std::string_view text);

// The short rising signal that comes before a failure report.
void FailureSignal();

// The input/output error stop: "Runtime error NNN at <where>: <reason>." on
// its own line (no reason when the system gave none). Returns the exit code, the error number.
int ReportIoError(const IoError& error);

// The same stop with 203 when memory runs out: writes "Runtime error 203 at
// allocating memory: Cannot allocate memory." without taking memory itself
// and ends the program. A new-handler (std::set_new_handler).
[[noreturn]] void StopOutOfMemory();

}  // namespace zev

#endif  // ZEV_SESSION_SCREEN_H_
