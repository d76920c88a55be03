// The one text that the build completes: the version line, with the project's version.
#include "console/texts.h"

namespace velt::texts {

const char VersionLine[] = "veltconv " VELTCONV_VERSION;

}  // namespace velt::texts
