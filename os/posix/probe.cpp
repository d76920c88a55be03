// What a check of a conversion looks at on a POSIX host: kinds of names, the full device, and the
// space of the file system.
#include <cstdio>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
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

namespace {

constexpr unsigned long Ext4Magic = 0xEF53;

// The blocks an ext4 file system keeps for itself (its reserved clusters, a cluster a block but
// with bigalloc), which no one may fill, root neither; false where the figure cannot be read.
bool ext4OwnReserve(std::uint64_t& blocks) {
  struct stat folder {};
  if (::stat(".", &folder) != 0) return false;
  char path[96];
  std::snprintf(path, sizeof path, "/sys/dev/block/%u:%u", major(folder.st_dev), minor(folder.st_dev));
  char device[256];
  const ssize_t length = ::readlink(path, device, sizeof device - 1);
  if (length <= 0) return false;
  device[length] = '\0';
  const char* slash = std::strrchr(device, '/');
  char figure[320];
  std::snprintf(figure, sizeof figure, "/sys/fs/ext4/%s/reserved_clusters", slash != nullptr ? slash + 1 : device);
  std::FILE* file = std::fopen(figure, "re");
  if (file == nullptr) return false;
  unsigned long long clusters = 0;
  const bool read = std::fscanf(file, "%llu", &clusters) == 1;
  std::fclose(file);
  blocks = clusters;
  return read;
}

// The blocks the administrator's run may fill: those reserved for root too, but not those an
// ext4 file system keeps for itself (where that figure cannot be read, only what others may fill).
std::uint64_t administratorsBlocks(const struct statvfs& status) {
  struct statfs system {};
  if (::statfs(".", &system) != 0 || static_cast<unsigned long>(system.f_type) != Ext4Magic) return status.f_bfree;
  std::uint64_t reserve = 0;
  if (!ext4OwnReserve(reserve)) return status.f_bavail;
  return status.f_bfree > reserve ? status.f_bfree - reserve : 0;
}

}  // namespace

Error freeSpace(Space& space) {
  struct statvfs status {};
  if (retried([&] { return ::statvfs(".", &status); }) != 0) return lastError();
  space.blockBytes = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
  // The blocks and inodes reserved for root are root's to fill; a run that has become the
  // folder's owner has given them up with root.
  const bool administrator = ::geteuid() == 0;
  space.freeBlocks = administrator ? administratorsBlocks(status) : status.f_bavail;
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
