// What a check of a conversion looks at on a POSIX host: kinds of names, write access without a
// write, and the space of the file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "os/os.h"
#include "os/posix/errors.h"

namespace velt::os {

using posix::lastError;
using posix::retried;

Error kindOfName(const char* name, FileKind& kind) {
  struct stat status {};
  if (retried([&] { return ::stat(name, &status); }) != 0) {
    if (errno != ENOENT) return lastError();
    kind = FileKind::Missing;
    return {};
  }
  kind = S_ISREG(status.st_mode) ? FileKind::Regular : S_ISDIR(status.st_mode) ? FileKind::Directory : FileKind::Other;
  return {};
}

Error probeWriting(const char* name) {
  // No O_CREAT and no O_TRUNC: an open for writing alone changes neither content nor times.
  // O_NONBLOCK and O_NOCTTY in case the name was replaced by a FIFO or a terminal meanwhile.
  const int handle = retried([&] { return ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (handle < 0) return lastError();
  ::close(handle);
  return {};
}

Error probeCreating() {
  // The effective user, as the create itself would be; a read-only file system gives 30.
  if (::faccessat(AT_FDCWD, ".", W_OK | X_OK, AT_EACCESS) != 0) return lastError();
  return {};
}

Error freeSpace(Space& space) {
  struct statvfs status {};
  if (retried([&] { return ::statvfs(".", &status); }) != 0) return lastError();
  space.blockBytes = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
  space.freeBlocks = status.f_bavail;
  return {};
}

Error storedSize(const char* name, Stored& stored) {
  struct stat status {};
  if (retried([&] { return ::stat(name, &status); }) != 0) return lastError();
  // st_blocks counts 512-byte units on every POSIX host.
  stored.bytes = static_cast<std::uint64_t>(status.st_blocks) * 512;
  stored.soleName = S_ISREG(status.st_mode) && status.st_nlink == 1;
  return {};
}

}  // namespace velt::os
