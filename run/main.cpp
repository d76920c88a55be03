// veltconv: converts the nine data files of an archive in the current directory into the files
// that release 5.1 reads. It reads no settings; of its arguments only a lone --help or --version
// has a meaning (run/arguments.h).
#include "console/process.h"
#include "run/arguments.h"
#include "run/steps.h"

int main(int argc, char* argv[]) {
  velt::prepareProcess();
  switch (velt::readArguments(argc, argv).action) {
    case velt::Action::ShowHelp:
      velt::showHelp();
      return 0;
    case velt::Action::ShowVersion:
      velt::showVersion();
      return 0;
    case velt::Action::Convert:
      break;
  }
  return velt::runConversion();
}
