// veltconv: converts the nine data files of an archive in the current directory, or in the folder
// given as the one argument, into the files that release 5.1 reads. It reads no settings; of its
// arguments only a lone one has a meaning (run/arguments.h).
#include "os/os.h"
#include "run/arguments.h"
#include "run/steps.h"

int main(int argc, char** argv) {
  velt::os::prepareProcess(argv[0]);
  const velt::Arguments arguments = velt::readArguments(argc, argv);
  switch (arguments.action) {
    case velt::Action::ShowHelp:
      velt::showHelp();
      velt::os::endRun(0);
    case velt::Action::ShowVersion:
      velt::showVersion();
      velt::os::endRun(0);
    case velt::Action::Convert:
      velt::runConversion(arguments.directory);
  }
}
