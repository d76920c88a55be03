// What openForReading() (os/windows/files.cpp) refuses by the kind of what an old name leads to.
#include "os/os.h"

namespace velt::os {

// Windows knows no kind of name that its open refuses before it opens: it opens what it finds.
bool openRefusesOldFile(FileKind) { return false; }

}  // namespace velt::os
