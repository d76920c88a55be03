// The end of the run by a failed file operation: the failure report, then the exit with the
// error number as status. Nothing more goes to the console and no file is closed by the
// program; every record written before the failure stays in its file.
//
// The report is two lines: "Runtime error NNN at 0001:XXXX." with the error number and the
// place of the operation that failed, then the file's name and the cause in words, e.g.
// "  VELTDATA.DAT: Zugriff verweigert".
#pragma once

#include <cstddef>

#include "files/causes.h"
#include "files/file_name.h"
#include "files/failure_place.h"
#include "os/os.h"

namespace velt {

// Why a new name was refused with 102.
enum class SameFileCause { Unnamed, OldFile, ConsoleOutput, LinkAtNewName };

struct PendingFailure {
  os::Error error;
  char name[80] = {};
  // A missing old file of which several variants in other letter case exist.
  bool ambiguousName = false;
  // A new file that does not exist and that its folder refuses to take (13).
  bool folderRefuses = false;
  SameFileCause sameFileCause = SameFileCause::Unnamed;
  // The old file's name as the run found it, for SameFileCause::OldFile.
  char oldName[80] = {};
};

// The failure of a call on a name, with nothing more to say about it.
PendingFailure failureOf(const char* name, os::Error error);

// The report's first line for an error number and a check place.
void formatFailureReport(char* text, int number, FailurePlace place);
// The report's second line: the file's name and the cause. A control character in a name is
// shown as '?', so that no name can move the cursor or fake a line of the report.
void formatFailureCause(char* text, const PendingFailure& failure);

[[noreturn]] void reportIoFailure(const PendingFailure& failure, FailurePlace place);
// The same where the failure is one (its number is not 0).
void endOnFailure(const PendingFailure& failure, FailurePlace place);

}  // namespace velt
