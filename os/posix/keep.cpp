// The folder that keeps the files a run moves aside, on a POSIX host: made beside them through
// the handle of the folder that holds them, entered without following a link, and filled by
// renames alone, so that a moved file keeps its bytes, mode and times.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/kept_files.h"
#include "os/os.h"
#include "os/posix/errors.h"
#include "os/posix/sharing.h"

namespace velt::os {

namespace {

NameState stateOf(const struct stat& status) {
  NameState state;
  state.present = true;
  state.identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                    S_ISREG(status.st_mode), S_ISCHR(status.st_mode)};
  state.stamp = {status.st_size, static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
                 static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec,
                 S_ISREG(status.st_mode)};
  return state;
}

// A rename moves the change time with it: the file is the same where its number, size and
// modification time are.
bool sameMovedFile(const NameState& moved, const NameState& expected) {
  return moved.present && sameFile(moved.identity, expected.identity) && moved.stamp.size == expected.stamp.size &&
         moved.stamp.modified == expected.stamp.modified;
}

const char* lastPart(const char* name) {
  const char* separator = std::strrchr(name, '/');
  return separator != nullptr ? separator + 1 : name;
}

// Never over a name that exists, where the host can say so; the folder is the run's own, so that
// a host without it only gives up that guard.
int renameWithoutReplacing(int fromDirectory, const char* from, int toDirectory, const char* to) {
  const int result = posix::retried([&] { return ::renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE); });
  if (result == 0 || (errno != EINVAL && errno != ENOSYS)) return result;
  return posix::retried([&] { return ::renameat(fromDirectory, from, toDirectory, to); });
}

// The mode a keep folder gets: none for others where the folder it lies in is shared, else the
// rights of that folder.
Error keepFolderMode(const char* parent, const posix::Reach& inParent, mode_t& mode) {
  char probe[96];
  std::snprintf(probe, sizeof probe, "%s/x", parent);
  if (std::strcmp(parent, ".") == 0 ? workingDirectoryShared() : posix::inSharedFolder(probe)) {
    mode = S_IRWXU;
    return {};
  }
  struct stat status {};
  const bool held = inParent.directory != AT_FDCWD;
  if ((held ? ::fstat(inParent.directory, &status) : ::stat(parent, &status)) != 0) return posix::lastError();
  mode = status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
  return {};
}

// Opens the folder just made, not a link or another folder put at its name since, and gives it
// its mode; it was made for this user alone, so that no one else could enter it meanwhile.
Error enterKeepFolder(const posix::Reach& at, mode_t mode, int& handle) {
  handle = posix::retried([&] { return ::openat(at.directory, at.leaf, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
  if (handle < 0) return posix::lastError();
  struct stat status {};
  Error error;
  if (::fstat(handle, &status) != 0) {
    error = posix::lastError();
  } else if (status.st_uid != ::geteuid()) {
    error = {AccessDenied, 0, Detail::OtherUsersFile};
  } else if (::fchmod(handle, mode) != 0) {
    error = posix::lastError();
  }
  if (error) {
    ::close(handle);
    handle = -1;
  }
  return error;
}

}  // namespace

Error stateOfName(const char* name, NameState& state) {
  state = {};
  const posix::Reach at = posix::reach(name);
  struct stat status {};
  if (::fstatat(at.directory, at.leaf, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return posix::lastError();
  }
  state = stateOf(status);
  return {};
}

// The names of POSIX hosts tell letter case apart: a name that leads to an entry is its name.
void nameAsFound(const char* name, char* found, std::size_t room) {
  if (room > 0) std::snprintf(found, room, "%s", name);
}

LocalTime localTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

Error makeKeepFolder(const char* parent, const char* prefix, const LocalTime& at, KeepFolder& folder) {
  folder = {};
  char base[sizeof folder.name - 8];
  std::snprintf(base, sizeof base, "%s%04d-%02d-%02d-%02d%02d%02d", prefix, at.year, at.month, at.day, at.hour,
                at.minute, at.second);
  char probe[sizeof folder.path];
  std::snprintf(probe, sizeof probe, "%s/x", parent);
  const posix::Reach inParent = std::strcmp(parent, ".") == 0 ? posix::Reach{AT_FDCWD, "x"} : posix::reach(probe);
  mode_t mode = 0;
  if (const Error error = keepFolderMode(parent, inParent, mode)) return error;
  for (int suffix = 1;; ++suffix) {
    if (suffix == 1) {
      std::snprintf(folder.name, sizeof folder.name, "%s", base);
    } else {
      std::snprintf(folder.name, sizeof folder.name, "%s-%d", base, suffix);
    }
    // Through the parent's handle where it is held; else by the path from the working directory.
    char path[sizeof folder.path];
    if (std::strcmp(parent, ".") == 0) {
      std::snprintf(path, sizeof path, "%s", folder.name);
    } else {
      std::snprintf(path, sizeof path, "%s/%s", parent, folder.name);
    }
    const posix::Reach target =
        inParent.directory == AT_FDCWD ? posix::Reach{AT_FDCWD, path} : posix::Reach{inParent.directory, folder.name};
    if (::mkdirat(target.directory, target.leaf, S_IRWXU) != 0) {
      if (errno == EEXIST && suffix < 1000) continue;
      return posix::lastError();
    }
    std::snprintf(folder.path, sizeof folder.path, "%s", path);
    int handle = -1;
    if (const Error error = enterKeepFolder(target, mode, handle)) return error;
    folder.value = handle;
    return {};
  }
}

Error moveIntoKeepFolder(const char* name, const NameState& expected, const KeepFolder& folder, bool& moved) {
  moved = false;
  const posix::Reach from = posix::reach(name);
  const int into = static_cast<int>(folder.value);
  const char* leaf = lastPart(name);
  if (renameWithoutReplacing(from.directory, from.leaf, into, leaf) != 0) return posix::lastError();
  struct stat status {};
  if (::fstatat(into, leaf, &status, AT_SYMLINK_NOFOLLOW) != 0) return posix::lastError();
  if (sameMovedFile(stateOf(status), expected)) {
    moved = true;
    return {};
  }
  // Another file took the name in the moment before the move: it goes back where it was.
  if (renameWithoutReplacing(into, leaf, from.directory, from.leaf) != 0) return posix::lastError();
  return {};
}

void closeKeepFolder(KeepFolder& folder) {
  if (folder.value >= 0) ::close(static_cast<int>(folder.value));
  folder.value = -1;
}

}  // namespace velt::os
