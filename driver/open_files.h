// Opening the two files of a run, with the reports of a missing input file
// and of an output that is the input.
#ifndef ZEV_DRIVER_OPEN_FILES_H_
#define ZEV_DRIVER_OPEN_FILES_H_

#include "session/run.h"

namespace zev {

// Takes the names from the parameters (command line), checks that the input
// exists, opens it ("-" is standard input), opens or creates the output
// (which is standard output, as it stands, when it names that), checks that
// the two are not one file and only then empties the output. Returns false after reporting a
// missing input (nothing opened or created) or a same-file output (the input
// untouched). A failed open throws IoError.
bool OpenFiles(Run& run);

}  // namespace zev

#endif  // ZEV_DRIVER_OPEN_FILES_H_
