// The new files a conversion keeps. The comparison before step 1 remembers what each step's new
// name holds (identity and stamp, or nothing) and judges its file (run/own_output.h); a file that
// holds other data, or cannot be read, ends the run with 106 and touches nothing, unless
// --overwrite was given: then it is moved into a Sicherung- folder at its step, just before its
// new file is made. At each step the name must still hold what the comparison saw: a file changed,
// replaced or made since is kept, and the run ends with 106 at that step's create. Where a person
// at the terminal reads a 106, the question takes the wait's place: yes runs the folder anew from
// the comparison, with --overwrite.
#pragma once

#include <cstddef>

#include "files/record_file.h"
#include "os/kept_files.h"
#include "os/os.h"
#include "run/options.h"
#include "run/steps.h"

namespace velt {

// What the comparison saw at one step's new name.
struct SeenName {
  // The name the step's create writes (an existing case variant of a missing name).
  char name[MaxNameLength + 1] = {};
  os::NameState state;
  // --overwrite: the file holds other data (or cannot be read) and is moved aside at its step.
  bool moves = false;
};

struct Comparison {
  SeenName names[StepCount];
  os::KeepFolder folder;
};

// The comparison, after the banner: true where the steps follow; false where a person said yes
// to converting anew, the folder's lock given up (the run takes it again and compares anew with
// --overwrite). Under --overwrite each file to move is announced on a line of its own and the
// Sicherung- folder is made.
bool compareNewFiles(const RunOptions& options, Comparison& comparison);

// At the step of index, right before its new file is made: false, as above, where the name holds
// other than what the comparison saw and a person said yes; otherwise, where that is so, the run
// ends with 106. A file to move is moved into the Sicherung- folder, and `name` becomes the name
// the fresh file is made under (the moved file's, in its letter case).
bool prepareNewName(const ConversionStep& step, std::size_t index, Comparison& comparison, const char*& name);

// After the step of index moved or replaced its file: the other new names of that file (links
// made to it) saw their stamp change with it, and are seen anew.
void seeOtherNamesAnew(const ConversionStep& step, std::size_t index, Comparison& comparison);

}  // namespace velt
