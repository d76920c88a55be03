// The conversion run: the lock, the banner, the steps of the table (run/steps.h) one after the
// other, the flush of the directory and the end lines, or the abort lines of a folder that holds
// no archive.
#pragma once

#include "run/options.h"

namespace velt {

// One conversion run in the working directory, exactly as if the program had been started
// there: its lock, the banner, the nine steps, the flush of the directory and the end lines.
// Returns 0 when it completed, 1 after the early abort of a folder that holds no archive; a
// failure or a break ends the program where it is found, with its report and status.
int convertWorkingDirectory(const RunOptions& options);

}  // namespace velt
