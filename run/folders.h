// The archive folders of the command line, one run in each: every folder is checked before the
// first is touched, a folder named again is left out, and the runs follow in the order given.
#pragma once

#include <cstddef>

#include "run/steps.h"

namespace velt {

// A run in the working directory, which the loop has made the folder's.
using FolderRun = RunEnd (*)();

// Runs in each folder in turn (none: once, in the current directory) and ends the program: 0 when
// every run completed; 1 at the first early abort, and the later folders are not touched (a
// failure or a break ends the program from inside the run). A folder that cannot be entered is
// refused before any is touched. With several folders each run is preceded by the line
// "Ordner: NAME" (a control character shown as "?"), and an empty line separates the runs.
[[noreturn]] void runInEachFolder(const char* const* names, std::size_t count, FolderRun run);

}  // namespace velt
