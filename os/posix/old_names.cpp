// What openForReading() (os/posix/files.cpp) refuses by the kind of what an old name leads to,
// before it opens anything for data.
#include "os/os.h"

namespace velt::os {

// Never a device; in a shared folder nothing but a regular file (a directory is refused by the
// open itself, with its own number).
bool openRefusesOldFile(FileKind kind) {
  if (kind == FileKind::Device) return true;
  return workingDirectoryShared() && kind == FileKind::Other;
}

}  // namespace velt::os
