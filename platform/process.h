// Start and end of the process: the console, the signal handling that keeps
// the terminal sane, and the exit.
#ifndef ZEV_PLATFORM_PROCESS_H_
#define ZEV_PLATFORM_PROCESS_H_

namespace zev {

// Starts the console and installs the handlers that restore the terminal on
// SIGINT and SIGTERM (the run then ends with the conventional 128 + signal).
// A closed standard output (SIGPIPE) does not end the run.
void StartProcess();

// Ends the run: the console is finished, the terminal restored, and the
// process exits with `exit_code`.
[[noreturn]] void EndProgram(int exit_code);

// Ends the run at once with the terminal restored, nothing else done (no
// console end, no exit handlers): for a failure on the way out.
[[noreturn]] void EndProgramAtOnce(int exit_code);

}  // namespace zev

#endif  // ZEV_PLATFORM_PROCESS_H_
