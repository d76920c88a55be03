// The causes of failures, in one table keyed by error number and situation (their German words
// are in console/texts.h): the
// same number reads differently for a file, for a folder named on the command line, or for a
// name of several letter cases. Used by the failure report, the refused command line, the check
// and the verification, on every host.
#pragma once

#include "os/os.h"

namespace velt {

enum class CauseSituation {
  // A data file, or anything else the program names (the standard output, the directory).
  File,
  // An archive folder named on the command line.
  Folder,
  // A missing old file of which several variants in other letter case exist.
  SeveralLetterCases,
  // A new name refused with 102 as the same file as an old one (the old name follows).
  SameAsOldFile,
  SameAsConsoleOutput,
  SameAsSymbolicLink,
  // A command line's unknown option, or its second mode.
  UnknownOption,
  SecondMode,
};

// Two names of at most 79 characters and the longest cause fit.
inline constexpr std::size_t ReportLineRoom = 224;

// "  NAME: CAUSE" for a name that is already as it can be shown. A host code that maps to no
// number of its own is shown as the host's number; a number without words as "Fehler N".
// otherName is the old file's name for SameAsOldFile.
void formatCause(char* text, const char* name, const os::Error& error, CauseSituation situation,
                 const char* otherName = "");

}  // namespace velt
