// The archive folders of the command line, one run in each: every folder is checked before the
// first is touched, a folder named again is left out, and the runs follow in the order given.
#pragma once

#include <cstddef>

#include "run/options.h"

namespace velt {

// A run in the working directory, which the loop has made the folder's, with the options of the
// command line; returns its status (a failure or a break ends the program from inside the run).
using FolderRun = int (*)(const RunOptions& options);

// What a run that ends with a status other than 0 means for the folders after it: a conversion
// stops there, untouched folders stay untouched; a check or a verification goes on, since it
// changes nothing and each folder's answer is worth having.
enum class AfterNonZero { Stop, GoOn };

// Runs in each folder in turn (none: once, in the current directory) and ends the program with
// the first status other than 0, or 0. A folder that cannot be entered is refused before any is
// touched. With several folders each run is preceded by the line "Ordner: NAME" (a control
// character shown as "?"), and an empty line separates the runs.
// Takes the working directory's run lock, or ends the run with its report (103 at 0402, naming
// the folder, or the lock file where that is another user's or no regular file).
void lockWorkingDirectory();

[[noreturn]] void runInEachFolder(const char* const* names, std::size_t count, FolderRun run, const RunOptions& options,
                                  AfterNonZero after);

// The folder of the run as the user knows it: its name on the command line, or, where none was
// given, the path of the current folder (never ".").
const char* runFolderName();
// The name of the folder a run works in, as the command line gave it; none for the current
// directory when no folder was given.
const char* currentFolderName();

}  // namespace velt
