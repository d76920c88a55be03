#include "run/arguments.h"

#include <string_view>

#include "console/console.h"
#include "files/check_site.h"
#include "files/io_failure.h"

namespace velt {

namespace {

constexpr const char* HelpLines[] = {
    "Usage: veltconv [DIRECTORY]",
    "       veltconv --check | --verify [--] [DIRECTORY]",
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
    "  --check    say what a conversion would do and with which status it would",
    "             end, changing no file",
    "  --verify   compare the new files with what the old files give: 0 when all",
    "             nine agree, 104 when one differs or is missing; writes nothing",
    "  --help     show this text and end, touching no file",
    "  --version  show the version and end, touching no file",
    "",
    "Two or more arguments are ignored. The manual page tells all: man veltconv",
};

// The modes: each mode option before a "--" counts, and the first other argument is the folder.
bool readModes(int argc, const char* const argv[], Arguments& arguments) {
  bool check = false, verify = false, optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!optionsEnded && argument == "--check") {
      check = true;
    } else if (!optionsEnded && argument == "--verify") {
      verify = true;
    } else if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (arguments.directory == nullptr) {
      arguments.directory = argv[i];
    }
  }
  if (!check && !verify) {
    arguments.directory = nullptr;
    return false;
  }
  arguments.action = check && verify ? Action::RefuseModes : check ? Action::Check : Action::Verify;
  return true;
}

}  // namespace

Arguments readArguments(int argc, const char* const argv[]) {
  Arguments arguments;
  if (readModes(argc, argv, arguments)) return arguments;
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

namespace velt {

void refuseModes() {
  char first[ReportLineRoom];
  constexpr int InvalidArgument = 22;
  formatFailureReport(first, InvalidArgument, CheckSite::ReadArguments);
  os::endWithReport(first, "  --verify: nicht zusammen mit --check", InvalidArgument);
}

}  // namespace velt
