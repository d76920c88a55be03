// Shared by the data files and the new names of the POSIX side (os/posix/files.cpp,
// os/posix/new_names.cpp): a file's handle and identity, the devices that reach nobody, and the
// calls on a name, made where posix::reach() says.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "os/os.h"
#include "os/posix/sharing.h"

namespace velt::os::posix {

inline int descriptor(File file) { return static_cast<int>(file.value); }

inline FileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          S_ISREG(status.st_mode), S_ISCHR(status.st_mode)};
}

// The null and the full device by their numbers, whatever name leads to them: writing them
// reaches nobody. Every other device, a terminal above all, may belong to someone else.
inline bool isHarmlessDevice(const struct stat& status) {
  return S_ISCHR(status.st_mode) && (status.st_rdev == makedev(1, 3) || status.st_rdev == makedev(1, 7));
}

inline bool mayWait(const struct stat& status) {
  return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || (S_ISCHR(status.st_mode) && !isHarmlessDevice(status));
}

// The calls on a name: a name in the program's own folder through that folder's handle, any
// other from the working directory.
inline int openName(const char* name, int flags, mode_t mode = 0) {
  const Reach at = reach(name);
  return at.directory == AT_FDCWD ? ::open(name, flags, mode) : ::openat(at.directory, at.leaf, flags, mode);
}

inline int lookAtEntry(const char* name, struct stat& status) {
  const Reach at = reach(name);
  return at.directory == AT_FDCWD ? ::lstat(name, &status) : ::fstatat(at.directory, at.leaf, &status, AT_SYMLINK_NOFOLLOW);
}

inline int lookThrough(const char* name, struct stat& status) {
  const Reach at = reach(name);
  return at.directory == AT_FDCWD ? ::stat(name, &status) : ::fstatat(at.directory, at.leaf, &status, 0);
}

inline int removeName(const char* name) {
  const Reach at = reach(name);
  return at.directory == AT_FDCWD ? ::unlink(name) : ::unlinkat(at.directory, at.leaf, 0);
}

}  // namespace velt::os::posix
