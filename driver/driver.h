// The spine of a run: start-up, the choice of run mode, the option check, the
// opening of the files, the line loop with its dispatch, and completion.
#ifndef ZEV_DRIVER_DRIVER_H_
#define ZEV_DRIVER_DRIVER_H_

namespace zev {

// Runs the program on its parameters (argv[1] on) and returns the exit code.
// The console must have been started (StartProcess).
int RunProgram(int argc, char** argv);

}  // namespace zev

#endif  // ZEV_DRIVER_DRIVER_H_
