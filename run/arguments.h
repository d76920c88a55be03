// The command line, read in this one place:
//
//   veltconv [--overwrite] [--] [FOLDER...]
//   veltconv --check [--overwrite] | --verify [--] [FOLDER...]
//   veltconv --export [--overwrite] [--] [FOLDER...]      (on Windows also /export)
//   veltconv --help | -h          (on Windows also /?)
//   veltconv --version
//
// Before "--", --help or -h asks for the usage text and, where neither is given, --version for
// the version; they win over everything else. Any other argument there that begins with "-" is
// an unknown option, refused before anything is touched; so is --check together with --verify,
// and --export together with either. --check, --verify or --export asks for that mode in each
// folder instead of the conversion. --overwrite lets the conversion write over new files that
// hold data their old files do not give, in every folder, and the export over export files that
// hold other data; it means nothing to --verify, which refuses it. On Windows every option also
// has its slash form, /WORD in any letter case (/check, /H, /overwrite, /export); any other
// argument that begins with "/" is a folder there. Every other argument, and every one after
// "--", names an archive folder; with none, the current directory is the one folder.
#pragma once

#include <cstddef>
#include <vector>

#include "run/options.h"

namespace velt {

enum class Action { Convert, Check, Verify, Export, ShowHelp, ShowVersion, RefuseOption, RefuseModes, RefuseOverwrite,
                    RefuseExportWithMode };

struct Arguments {
  Action action = Action::Convert;
  // The archive folders in the order given, for Convert, Check and Verify.
  std::vector<const char*> folders;
  // The first unknown option, for RefuseOption.
  const char* unknownOption = nullptr;
  // What the mode is given in each folder (--overwrite: Convert, Check and Export).
  RunOptions options;
  // For RefuseOverwrite: --overwrite and --verify as written, the later one first; for
  // RefuseExportWithMode: --export and the first --check or --verify.
  const char* laterOption = nullptr;
  const char* earlierOption = nullptr;
};

// argv as main() gets it: the program's name first.
Arguments readArguments(int argc, const char* const argv[]);

// The usage text and the version lines, on standard output in the user's language (German or
// English). A text that cannot be written ends the program with the failure report; a reader
// that has gone ends it quietly. Both end the program with 0 when the text is out.
[[noreturn]] void showHelp();
[[noreturn]] void showVersion();

}  // namespace velt
