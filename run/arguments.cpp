#include "run/arguments.h"

#include <string_view>

#include "console/console.h"

namespace velt {

namespace {

constexpr const char* HelpLines[] = {
    "Usage: veltconv [DIRECTORY]",
    "       veltconv --help | --version",
    "",
    "Converts the nine data files of a Velt archive (D-VELT.INX, D-VELT.DAT and the",
    "others) into the nine files that release 5.1 of Velt reads (VELTINX.DAT and the",
    "others). It works in the current directory, or in DIRECTORY when that is given:",
    "best in a copy of the archive folder. Old names are found in any letter case.",
    "The old files are only read; new files of the same names are overwritten",
    "without asking. Every stage is reported on the console.",
    "",
    "  DIRECTORY  the archive folder; a name that is no folder ends the run at once",
    "  --help     show this text and end, touching no file",
    "  --version  show the version and end, touching no file",
    "",
    "Two or more arguments are ignored. The manual page tells all: man veltconv",
};

}  // namespace

Arguments readArguments(int argc, const char* const argv[]) {
  Arguments arguments;
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help") {
      arguments.action = Action::ShowHelp;
    } else if (only == "--version") {
      arguments.action = Action::ShowVersion;
    } else {
      arguments.directory = argv[1];
    }
  }
  return arguments;
}

void showHelp() {
  for (const char* line : HelpLines) console::writeLine(line);
}

void showVersion() {
  console::writeText("veltconv ");
  console::writeText(VELTCONV_VERSION);
  console::endLine();
}

}  // namespace velt
