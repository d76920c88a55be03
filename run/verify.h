// The verification of a folder after its conversion: the old records are converted again in
// memory, block by block, and compared with the new files, byte for byte where a byte carries
// meaning (not behind a text's length). Nothing is written.
#pragma once

#include "os/numbers.h"
#include "run/options.h"

namespace velt {

// Verifies the nine new files in the working directory under its run lock: one line per new
// file and the verdict, on standard output. Returns 0 when all agree, else NewFilesDiffer. A
// missing or unreadable old file, and a new file that exists but cannot be read, end the program
// with the failure report. No option changes what it does.
int verifyFolder(const RunOptions& options);

}  // namespace velt
