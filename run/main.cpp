// veltconv: converts the nine data files of an archive in the current directory, or in each
// folder named on the command line, into the files that release 5.1 reads. It reads no
// settings; its arguments are read in run/arguments.h.
#include "console/texts.h"
#include "os/os.h"
#include "run/arguments.h"
#include "run/check.h"
#include "run/conversion.h"
#include "run/export.h"
#include "run/folders.h"
#include "run/refusal.h"
#include "run/verify.h"

namespace {

[[noreturn]] void runInEachFolder(const velt::Arguments& arguments, velt::FolderRun run, velt::AfterNonZero after) {
  velt::runInEachFolder(arguments.folders.data(), arguments.folders.size(), run, arguments.options, after);
}

[[noreturn]] void runProgram(int argc, const char* const* argv) {
  const velt::Arguments arguments = velt::readArguments(argc, argv);
  switch (arguments.action) {
    case velt::Action::ShowHelp:
      velt::showHelp();
    case velt::Action::ShowVersion:
      velt::showVersion();
    case velt::Action::RefuseOption:
      velt::refuseOption(arguments.unknownOption);
    case velt::Action::RefuseModes:
      velt::refuseModes();
    case velt::Action::RefuseOverwrite:
      velt::refuseOverwrite(arguments.laterOption, arguments.earlierOption);
    case velt::Action::RefuseExportWithMode:
      velt::refuseModes(arguments.laterOption, arguments.earlierOption);
    case velt::Action::Check:
      runInEachFolder(arguments, velt::checkFolder, velt::AfterNonZero::GoOn);
    case velt::Action::Verify:
      runInEachFolder(arguments, velt::verifyFolder, velt::AfterNonZero::GoOn);
    case velt::Action::Export:
      runInEachFolder(arguments, velt::exportWorkingDirectory, velt::AfterNonZero::Stop);
    case velt::Action::Convert:
      break;
  }
  runInEachFolder(arguments, velt::convertWorkingDirectory, velt::AfterNonZero::Stop);
}

// The break-off signals get their meaning before anything else runs: before the C++ runtime's
// start and every constructor (the Linux program's .preinit_array, the Windows program's first
// constructor), so that a break in the first moments ends with 255, not by the signal.
#ifdef _WIN32
[[gnu::constructor(101)]] void handleBreakOffSignalsFirst() { velt::os::handleBreakOffSignals(); }
#else
void handleBreakOffSignalsFirst(int, char**, char**) { velt::os::handleBreakOffSignals(); }
[[gnu::used, gnu::section(".preinit_array")]] void (*const breakOffSignalsFirst)(int, char**, char**) =
    handleBreakOffSignalsFirst;
#endif

const velt::os::EndTexts ProgramEndTexts{velt::texts::WaitPrompt, velt::texts::InactiveTitleStart,
                                         velt::texts::InactiveTitleEnd};

}  // namespace

#ifdef _WIN32
// Windows hands the command line over in UTF-16; its narrow form loses what the code page lacks.
// The runtime's split of it is not used: it misreads cmd's "D:\Archiv Kopie\".
int wmain(int, wchar_t**) {
  velt::os::prepareProcess(ProgramEndTexts);
  int count = 0;
  char** arguments = velt::os::argumentsAsUtf8(count);
  runProgram(count, arguments);
}
#else
int main(int argc, char** argv) {
  velt::os::prepareProcess(ProgramEndTexts);
  runProgram(argc, argv);
}
#endif
