// The timed sides of the benchmark's pairs: the converter in each of its modes, and the plain
// programs it is measured against.
#pragma once

#include <string>
#include <vector>

#include "timing.h"

namespace bench {

// A conversion over a folder holding only old files.
Side firstRun(const std::string& converter, const fs::path& directory);
// The converter with its options in the folder as it is.
Side run(const std::string& converter, const fs::path& directory, const std::vector<std::string>& options);
// The export of a converted folder into a fresh Export folder.
Side exportRun(const std::string& converter, const fs::path& directory);

// `cp` of the old files into an empty folder.
Side copy(const fs::path& directory);
// `dd bs=64K conv=fsync` of each old file into an empty folder, the times added up.
Side flushedCopy(const fs::path& directory);
// The copy through user space that writes as many bytes as the conversion (widening_copy.h), of
// the old files into an empty folder; the byte counts are taken from a conversion of the folder.
Side wideningCopy(const std::string& converter, const fs::path& directory);
// `cat` of the files to /dev/null.
Side cat(const fs::path& directory, const std::vector<std::string>& names);

// The side's time divided by the mebibytes of the folder's old files: time per MiB.
Side perMebibyte(const Side& side, const fs::path& directory);

// The peak resident memory of every mode over one folder of old files, each the largest of runs
// runs.
struct Peaks {
  long conversion = 0, checkBefore = 0, checkConverted = 0, verify = 0, secondRun = 0, secondRunOverwrite = 0,
       exported = 0;
};
Peaks peaksOf(const std::string& converter, const fs::path& directory, int runs);

}  // namespace bench
