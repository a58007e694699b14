// Start and end of the process: the standard descriptors, the console, the
// signal handling that keeps the terminal sane, and the exit.
#ifndef ZEV_PLATFORM_PROCESS_H_
#define ZEV_PLATFORM_PROCESS_H_

namespace zev {

// Opens on /dev/null any of descriptors 0, 1 and 2 that is closed, so that no
// file the run opens can take one; starts the console; installs the signal
// handling:
// - every signal whose default action ends the process (Ctrl-C, Ctrl-\,
//   SIGTERM, SIGHUP, SIGUSR1 and the rest) restores the terminal's mode and
//   attributes and ends the run as that signal would, exit status 128 plus
//   its number, without a core file;
// - Ctrl-Z (SIGTSTP) restores the terminal, then stops; when the run goes on
//   in the foreground (SIGCONT), keys are read one by one again and the
//   screen is drawn as it was;
// - a resize (SIGWINCH) draws the screen again for the new size;
// - a closed standard output (SIGPIPE) does not end the run, and a file
//   size limit (SIGXFSZ) makes the write fail instead.
// A signal that already has a handler keeps it, and so does a SIGHUP that
// the parent left ignored (nohup).
void StartProcess();

// Ends the run: the console is finished, the terminal restored, and the
// process exits with `exit_code`.
[[noreturn]] void EndProgram(int exit_code);

// Ends the run at once with the terminal restored, nothing else done (no
// console end, no exit handlers): for a failure on the way out.
[[noreturn]] void EndProgramAtOnce(int exit_code);

}  // namespace zev

#endif  // ZEV_PLATFORM_PROCESS_H_
