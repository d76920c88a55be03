// veltconv: converts the nine data files of an archive in the current directory into the files
// that release 5.1 reads. It takes no arguments and reads no settings.
#include "os/os.h"
#include "run/steps.h"

int main(int, char** argv) {
  velt::os::prepareProcess(argv[0]);
  velt::runConversion();
}
