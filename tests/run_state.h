// What a run that stops part-way must have left behind, derived from how far its console report
// got: the steps whose last line was written are finished and their new files complete; the
// step in progress has a new file that is a prefix of its complete form, or none yet; later
// steps have created nothing; the old files are unchanged.
#pragma once

#include <string>

#include "program.h"

namespace run_state {

// The number of the step whose last line is the last line of this output (0 before step 1).
int finishedSteps(const std::string& out);

// Checks the files of a directory after a run that wrote "out", against a complete run over
// an archive of these sizes; "oldFiles" is the snapshot of the old files taken before the run.
// Returns a description of every difference, empty when all is as it must be.
std::string checkFiles(const std::filesystem::path& directory, const sample::Sizes& sizes, const std::string& out,
                       const std::map<std::string, std::string>& oldFiles);

}  // namespace run_state
