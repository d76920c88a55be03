// The causes of failures, and what a person can do about them, in one table keyed by error
// number and situation (their German words are in console/texts.h): the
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
  // A new file that does not exist yet, refused because its folder takes no new file.
  FolderNotWritable,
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
// number of its own is shown as the host's number; a number without words as "Fehlernummer N".
// otherName is the old file's name for SameAsOldFile.
void formatCause(char* text, const char* name, const os::Error& error, CauseSituation situation,
                 const char* otherName = "");

// The line saying what a person can do about a failure, after the report's two lines; none
// (nullptr) where there is nothing to say.
const char* adviceFor(const os::Error& error, CauseSituation situation);

// The longest folder path the report shows whole, and a line that holds it with its cause.
inline constexpr std::size_t FolderPathRoom = 4096 + 1;
inline constexpr std::size_t FolderLineRoom = FolderPathRoom + ReportLineRoom;
// The same for a whole folder path, into a text of FolderLineRoom.
void formatFolderPathCause(char* text, const char* path, const os::Error& error);

}  // namespace velt
