// The options a run was given on the command line (run/arguments.h), as one value: the modes get
// it for each folder they work in, so that nothing of the command line is held anywhere else.
#pragma once

namespace velt {

struct RunOptions {
  // --overwrite: a conversion writes over new files that hold data their old files do not give
  // (and its check says so), an export over export files that hold other data.
  bool overwrite = false;
};

}  // namespace velt
