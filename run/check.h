// The check of a folder before its conversion: what the conversion would meet and with which
// status it would end, found by reading the old files and looking at the new names, with no file
// created, truncated or written and every file's content and times as they were.
#pragma once

#include "run/options.h"

namespace velt {

// Checks the archive in the working directory under its run lock: one line per old file and per
// new name, the space, and the verdict, on standard output. Returns the status the conversion
// would end with, as far as reading can tell. An old file whose open or read fails with an I/O
// error ends the program with the failure report at the conversion's place.
int checkFolder(const RunOptions& options);

}  // namespace velt
