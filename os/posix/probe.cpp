// What a check of a conversion looks at on a POSIX host: kinds of names, the full device, and the
// space of the file system.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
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
  kind = S_ISREG(status.st_mode)                             ? FileKind::Regular
         : S_ISDIR(status.st_mode)                           ? FileKind::Directory
         : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? FileKind::Device
                                                             : FileKind::Other;
  return {};
}

bool fileSizeLimit(std::uint64_t& bytes) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
  bytes = static_cast<std::uint64_t>(limit.rlim_cur);
  return true;
}

void linkTarget(const char* name, char* target, std::size_t room) {
  if (room == 0) return;
  const ssize_t length = ::readlink(name, target, room - 1);
  target[length > 0 ? length : 0] = '\0';
}

Error leadsToFullDevice(const char* name, bool& full) {
  struct stat status {};
  if (retried([&] { return ::stat(name, &status); }) != 0) return lastError();
  full = S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 7);
  return {};
}

Error freeSpace(Space& space) {
  struct statvfs status {};
  if (retried([&] { return ::statvfs(".", &status); }) != 0) return lastError();
  space.blockBytes = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
  // The blocks and inodes reserved for root are root's to fill; a run that has become the
  // folder's owner has given them up with root.
  const bool administrator = ::geteuid() == 0;
  space.freeBlocks = administrator ? status.f_bfree : status.f_bavail;
  // A file system that creates inodes as it needs them reports none at all.
  space.filesCounted = status.f_files != 0;
  space.freeFiles = administrator ? status.f_ffree : status.f_favail;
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
