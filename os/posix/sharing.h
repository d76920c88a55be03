// Whether a name lies in a shared folder (os/posix/sharing.cpp): the working directory as
// judgeWorkingDirectory() judged it, or the program's own folder inside it.
#pragma once

#include <sys/stat.h>

namespace velt::os::posix {

// Judges the program's own folder of this name inside the working directory, held open for
// reading by the handle and looked at (status), by the same rules as the working directory;
// judgeWorkingDirectory() forgets it again.
void judgeSubfolder(const char* name, int handle, const struct stat& status);

// Whether a name (relative to the working directory) lies in a shared folder: the working
// directory is shared, or the name lies in a folder that is, or in one that was never judged.
bool inSharedFolder(const char* name);

}  // namespace velt::os::posix
