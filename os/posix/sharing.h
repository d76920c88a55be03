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

// Where the calls on a name go: a name in the judged folder through that folder's handle, held
// since it was judged, so that the folder's name swapped for a link or another folder meanwhile
// leads no create, removal or look anywhere else; any other name as it is, from the working
// directory (directory is then AT_FDCWD and leaf the whole name).
struct Reach {
  int directory;
  const char* leaf;
};
Reach reach(const char* name);

}  // namespace velt::os::posix
