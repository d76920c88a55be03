// The archive folders of the command line on a POSIX host: each is held by a descriptor from
// its check on, so that entering it later never looks its name up again.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/os.h"
#include "os/posix/errors.h"
#include "os/posix/sharing.h"

namespace velt::os {

namespace {

#ifdef O_PATH
// A descriptor that only names the folder: it needs no read access.
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The most open mode a file made from `likes` could have (as new_names.cpp makes them), for a folder:
// a group or others that may read none of them get no access to it either, and none writes it.
Error subfolderMode(const File* likes, std::size_t count, mode_t& mode) {
  bool groupReads = false;
  bool othersRead = false;
  for (std::size_t i = 0; i < count; ++i) {
    struct stat status {};
    if (::fstat(static_cast<int>(likes[i].value), &status) != 0) return posix::lastError();
    groupReads = groupReads || (status.st_mode & (S_IRGRP | S_IROTH)) != 0;
    othersRead = othersRead || (status.st_mode & S_IROTH) != 0;
  }
  // As for new files: whom others may read, the group may too, and neither writes.
  mode = S_IRWXU | (groupReads ? S_IRGRP | S_IXGRP : 0) | (othersRead ? S_IROTH | S_IXOTH : 0);
  return {};
}

}  // namespace

Error openSubfolder(const char* name, const File* likes, std::size_t count, FileIdentity& identity, bool& created) {
  mode_t mode = 0;
  if (const Error error = subfolderMode(likes, count, mode)) return error;
  created = ::mkdir(name, mode) == 0;
  if (!created && errno != EEXIST) return posix::lastError();
  // O_NOFOLLOW: a link at the name, made before or after the mkdir, is never entered.
  const int handle = posix::retried([name] { return ::open(name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  if (handle < 0) {
    // A link to a folder is refused by O_DIRECTORY as no folder: the entry tells which it is.
    const Error error = posix::lastError();
    struct stat entry {};
    if (::lstat(name, &entry) == 0 && S_ISLNK(entry.st_mode)) return {SymbolicLink, 0};
    return error;
  }
  struct stat status {};
  Error error;
  if (::fstat(handle, &status) != 0) {
    error = posix::lastError();
  } else if (status.st_uid != ::geteuid()) {
    // Another user could change what is in it at any moment, also after the checks of a file.
    error = {AccessDenied, 0};
  } else {
    identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino), false};
    // Judged by what was opened: where others may write it, its files are treated as in a shared
    // folder.
    posix::judgeSubfolder(name, handle, status);
  }
  if (::close(handle) != 0 && !error && errno != EINTR) error = posix::lastError();
  return error;
}

Error flushSubfolder(const char* name) {
  const int handle = posix::retried([name] { return ::open(name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  if (handle < 0) return posix::lastError();
  Error error;
  if (posix::retried([handle] { return ::fsync(handle); }) != 0 && errno != EINVAL) error = posix::lastError();
  if (::close(handle) != 0 && !error && errno != EINTR) error = posix::lastError();
  return error;
}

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
