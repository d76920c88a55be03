// The reports of a command line that is refused before the banner: an unknown option, a folder
// that cannot be entered, the usage text that cannot be written. Each ends the program at once
// with the failure report's two lines, touching no file.
#pragma once

#include <cstddef>

#include "files/failure_place.h"
#include "os/os.h"

namespace velt {

// The report's second line for a folder that cannot be entered, e.g. "  Archiv: Ordner nicht
// gefunden".
void formatFolderCause(char* text, const char* name, const os::Error& error);

[[noreturn]] void refuseOption(const char* option);
// --check together with --verify: 22, the second mode named.
[[noreturn]] void refuseModes();
// --overwrite together with --verify: 22, the later of the two named, as written.
[[noreturn]] void refuseOverwrite(const char* laterOption, const char* earlierOption);
// --export together with --check or --verify: 22 in the same words.
[[noreturn]] void refuseModes(const char* laterOption, const char* earlierOption);
[[noreturn]] void refuseFolder(const char* name, const os::Error& error);
[[noreturn]] void refuseAnswer(const os::Error& error);
// The run's folder is held by another run (103), or its lock fails otherwise: the report names
// the folder by its whole path.
[[noreturn]] void failOnRunFolder(const char* path, const os::Error& error, FailurePlace place);
// The run lock's name holds another user's file (103): the report names that user, where the
// host can tell who it is.
[[noreturn]] void failOnOtherUsersLockFile(const os::Error& error);
// A folder that was checked but cannot be entered when its turn comes (removed meanwhile): a
// failure of the run like any other, with its wait where a person watches.
[[noreturn]] void failOnFolder(const char* name, const os::Error& error);

}  // namespace velt
