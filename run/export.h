// The export: the records of the new files as spreadsheet files, in a folder "Export" inside the
// archive folder (run/export_tables.h says what each holds, convert/csv_cells.h how).
//
// It reads the four new record files, changes no old or new file and takes the folder's run
// lock, as a conversion does; it writes no banner. Its files follow the rules of new files: no
// link followed, no more readable than the new file each comes from, flushed before the last
// line. An export file that holds neither the cells this export writes nor their start (a
// spreadsheet saved over it) is kept, with 106, unless the user allows overwriting it; one of
// the same cells in another quoting, as earlier exports wrote them, is written anew
// (run/export_held.h). A file of more rows than a spreadsheet shows is written whole, and the
// report says so in a line of its own.
#pragma once

#include "run/options.h"

namespace velt {

// One export in the working directory, with the export files that hold other data written over
// where options.overwrite says so. Returns 0 when it completed; a failure or a break ends
// the program where it is found, with its report and status.
int exportWorkingDirectory(const RunOptions& options);

}  // namespace velt
