// The archive folders of the command line on a POSIX host: each is held by a descriptor from
// its check on, so that entering it later never looks its name up again.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/os.h"
#include "os/posix/errors.h"

namespace velt::os {

namespace {

#ifdef O_PATH
// A descriptor that only names the folder: it needs no read access.
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

}  // namespace

Error openFolder(const char* path, Folder& folder) {
  const int handle = posix::retried([path] { return ::open(path, FolderFlags); });
  if (handle < 0) return posix::lastError();
  struct stat status {};
  // Entering needs the right to search the folder, for this process's own identity.
  if (::fstat(handle, &status) != 0 || ::faccessat(handle, ".", X_OK, AT_EACCESS) != 0) {
    const Error error = posix::lastError();
    ::close(handle);
    return error;
  }
  folder.value = handle;
  folder.identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), false};
  return {};
}

Error enterFolder(const Folder& folder) {
  if (::fchdir(static_cast<int>(folder.value)) != 0) return posix::lastError();
  return {};
}

void closeFolder(Folder& folder) {
  if (folder.value >= 0) ::close(static_cast<int>(folder.value));
  folder.value = -1;
}

void allowHeldFolders(std::size_t count) {
  // The run's own files besides: the standard streams, the lock, an old and a new file, the
  // directory's flush, with room to spare.
  constexpr rlim_t RunsOwnFiles = 64;
  const rlim_t wanted = static_cast<rlim_t>(count) + RunsOwnFiles;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return;
  limit.rlim_cur = limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted ? limit.rlim_max : wanted;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace velt::os
