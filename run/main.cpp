// veltconv: converts the nine data files of an archive in the current directory into the files
// that release 5.1 reads. It takes no arguments and reads no settings.
#include "console/process.h"
#include "run/steps.h"

int main() {
  velt::prepareProcess();
  return velt::runConversion();
}
