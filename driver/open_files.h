// Opening the two files of a run, with the reports of a missing input file
// and of an output that is the input.
#ifndef ZEV_DRIVER_OPEN_FILES_H_
#define ZEV_DRIVER_OPEN_FILES_H_

#include "session/run.h"

namespace zev {

// Takes the names from the parameters (command line), checks that the input
// exists and is not the output, opens the input and creates the output.
// Returns false after reporting a missing input or a same-file output;
// nothing has been created then. A failed open throws IoError.
bool OpenFiles(Run& run);

}  // namespace zev

#endif  // ZEV_DRIVER_OPEN_FILES_H_
