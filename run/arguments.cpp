#include "run/arguments.h"

#include <string_view>

#include "console/console.h"

namespace velt {

namespace {

constexpr const char* HelpLines[] = {
    "Usage: veltconv",
    "       veltconv --help | --version",
    "",
    "Converts the nine data files of a Velt archive (D-VELT.INX, D-VELT.DAT and the",
    "others) into the nine files that release 5.1 of Velt reads (VELTINX.DAT and the",
    "others). It works in the current directory only: run it there, in a copy of the",
    "archive directory. The old files are only read; new files of the same names are",
    "overwritten without asking. Every stage is reported on the console.",
    "",
    "  --help     show this text and end, touching no file",
    "  --version  show the version and end, touching no file",
    "",
    "Any other arguments are ignored. The manual page tells all: man veltconv",
};

}  // namespace

Arguments readArguments(int argc, const char* const argv[]) {
  Arguments arguments;
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help") arguments.action = Action::ShowHelp;
    if (only == "--version") arguments.action = Action::ShowVersion;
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
