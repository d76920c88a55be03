// What a run must have left behind in its directory, checked in one place for every kind of
// test that ends a run: the table of whole runs, the breaks, the faults and the disks.
//
// Each new file is expected complete, with exactly some bytes, as a prefix of its complete form
// (or not there yet), or untouched: as it was before the run, or still absent. Every other entry
// of the directory is unchanged and nothing else has appeared; the old files above all.
//
// Where a run stops part-way, how far its console report got says what is left: the steps
// whose last line was written are finished and their new files complete; the step in progress
// has a new file that is a prefix of its complete form, or none yet; later steps have touched
// nothing.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>

#include "expected.h"
#include "program.h"

namespace run_state {

struct Left {
  enum Kind { Untouched, Complete, Exactly, PrefixOrNone };
  Kind kind = Untouched;
  sample::Bytes bytes = {};  // for Exactly
};

// One for each of expected::NewFiles, in their order.
using NewFilesLeft = std::array<Left, std::size(expected::NewFiles)>;

// The number of the step whose last line is the last line of this output (0 before step 1).
int finishedSteps(const std::string& out);

// What a run that wrote "out" and then stopped leaves.
NewFilesLeft leftAfter(const std::string& out);

// Checks the files of a directory after a run over an archive of these sizes; "before" is the
// snapshot of the directory taken before the run. Returns a description of every difference,
// empty when all is as it must be.
std::string checkFiles(const std::filesystem::path& directory, const sample::Sizes& sizes, const NewFilesLeft& left,
                       const std::map<std::string, std::string>& before);

// The same for a run that wrote "out" and then stopped.
std::string checkFiles(const std::filesystem::path& directory, const sample::Sizes& sizes, const std::string& out,
                       const std::map<std::string, std::string>& before);

}  // namespace run_state
