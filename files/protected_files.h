// The files that no new file may be: the old files that exist, under every name that equals
// theirs but for letter case, and the files that standard output and standard error write to
// (but for terminals and other character devices, which they share with other programs). The
// old files are given by name once; their identities are looked up afresh before each use, as a
// folder can change between them.
#pragma once

#include <cstddef>

#include "files/file_name.h"
#include "os/os.h"

namespace velt {

struct ProtectedFile {
  os::FileIdentity identity;
  // The old file's name as found; empty for a standard stream.
  char name[MaxNameLength + 1] = {};
};

inline constexpr std::size_t MaxOldFiles = 16;

// The old files, by name (at most MaxOldFiles): the names are copied.
void protectFiles(const char* const* names, std::size_t count);
// The first old file's name, for the report of a lookup that failed; empty before protectFiles().
const char* firstOldFileName();

// Looks up the old files under their exact names and every case variant and, where
// `withConsole` is set, the files of standard output and standard error. A missing old file is
// no failure.
os::Error identifyProtectedFiles(bool withConsole);
// The protected file of the last lookup that has this identity, or null.
const ProtectedFile* findProtectedFile(const os::FileIdentity& identity);

}  // namespace velt
