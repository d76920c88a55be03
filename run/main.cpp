// veltconv: converts the nine data files of an archive in the current directory, or in the folder
// given as the one argument, into the files that release 5.1 reads. It reads no settings; of its
// arguments only a lone one has a meaning (run/arguments.h).
#include "os/os.h"
#include "files/record_file.h"
#include "run/arguments.h"
#include "run/check.h"
#include "run/steps.h"
#include "run/verify.h"

namespace {

// A mode in the archive folder (nullptr: the current directory), entered as a conversion
// enters it.
[[noreturn]] void runMode(int (*mode)(), const char* directory) {
  if (directory != nullptr) {
    velt::failOn(directory, velt::os::enterDirectory(directory));
    velt::checkIo(velt::CheckSite::EnterDirectory);
  }
  velt::os::endRun(mode());
}

}  // namespace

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
    case velt::Action::Check:
      runMode(velt::checkFolder, arguments.directory);
    case velt::Action::Verify:
      runMode(velt::verifyFolder, arguments.directory);
    case velt::Action::RefuseModes:
      velt::refuseModes();
    case velt::Action::Convert:
      velt::runConversion(arguments.directory);
  }
}
