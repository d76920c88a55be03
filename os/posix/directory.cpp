// The working directory on a POSIX host: the run lock,
// flushing its entries, and names in any case.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/os.h"
#include "os/posix/errors.h"

namespace velt::os {

using posix::lastError;
using posix::retried;

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringAsciiCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (lowerAscii(*a) != lowerAscii(*b)) return false;
  return *a == *b;
}

bool isDirectoryEntry(DIR* directory, const dirent* entry) {
  if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return entry->d_type == DT_DIR;
  struct stat status {};
  return ::fstatat(::dirfd(directory), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

namespace {

// The lock this process holds: the lock file, the folder it lies in, and the file's identity,
// so that it is removed only while its name still leads to it. Each folder's run releases its
// lock before the next folder's, so one is held at a time.
struct HeldLock {
  int file = -1;
  // Where the folder could not be held (-1), its name is removed in the working directory,
  // which is still the folder at the run's end.
  int folder = -1;
  dev_t device = 0;
  ino_t inode = 0;
};
HeldLock held;

bool isSameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The owner of the last lock file refused as another user's.
uid_t refusedOwner = 0;

// What the name holds where it is not this user's lock file.
Error refusedLockFile(const struct stat& status) {
  if (status.st_uid != ::geteuid()) {
    refusedOwner = status.st_uid;
    return {HeldByAnotherRun, 0, Detail::OtherUsersFile};
  }
  if (!S_ISREG(status.st_mode)) return {HeldByAnotherRun, 0, Detail::NotRegularFile};
  return {HeldByAnotherRun, 0};
}

// Opened without following a link and without waiting (a FIFO), never written or cut.
constexpr int LockFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The lock file, opened for the lock: created for the user alone where it is missing. Where the
// folder takes no new file (its rights, a read-only file system) or the file's mode refuses
// writing, the user's own file is opened for reading, which is enough for the lock. -1 with
// `refused` clear where none can be had (the run goes on without the lock); else the refusal
// of what the name holds.
int openLockFile(Error& refused) {
  refused = {};
  const int file = retried([] { return ::open(LockFileName, O_RDWR | O_CREAT | LockFlags, 0600); });
  if (file >= 0) return file;
  struct stat named {};
  if (::lstat(LockFileName, &named) != 0) return -1;
  refused = refusedLockFile(named);
  if (refused.detail != Detail::None) return -1;
  refused = {};
  return retried([] { return ::open(LockFileName, O_RDONLY | LockFlags); });
}

}  // namespace

Error lockDirectory() {
  // A file in the folder, not a name any user could take: only who may write the folder can
  // hold it, and runs in other namespaces (containers) that share the folder see it too. No
  // one else may open it (a member of a setgid folder's group who could read it could hold the
  // lock for as long as she likes).
  // A run that removes its file between this run's open and lock leaves it a file without a
  // name: opened again, the name's file this time.
  for (;;) {
    Error refused;
    const int file = openLockFile(refused);
    if (file < 0) return refused;
    // A file that cannot be looked at through its handle is judged by its name, so that even
    // then it is removed at the end.
    struct stat opened {};
    const bool identified = ::fstat(file, &opened) == 0;
    if (!identified && ::lstat(LockFileName, &opened) != 0) {
      ::close(file);
      return {};
    }
    if (const Error other = refusedLockFile(opened); other.detail != Detail::None) {
      ::close(file);
      return other;
    }
    // A run that loses the race to another run leaves the file as it is: that run holds it.
    if (retried([&] { return ::flock(file, LOCK_EX | LOCK_NB); }) != 0) {
      const int cause = errno;
      ::close(file);
      // A file system without locks: no lock, as where none can be created.
      return cause == EWOULDBLOCK ? Error{HeldByAnotherRun, 0} : Error{};
    }
    struct stat named {};
    if (::lstat(LockFileName, &named) == 0 && (!identified || isSameFile(named, opened))) {
      // A file taken over from an earlier run (or cut down by the umask) is the user's alone
      // again; a read-only file system keeps it as it is.
      if ((named.st_mode & 07777) != 0600) (void)::fchmod(file, 0600);
      held = {file, retried([] { return ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC); }), named.st_dev, named.st_ino};
      return {};
    }
    ::close(file);
  }
}

void refusedLockFileOwner(char* text, std::size_t room) {
  if (room == 0) return;
  std::snprintf(text, room, "%lu", static_cast<unsigned long>(refusedOwner));
  passwd entry {};
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwuid_r(refusedOwner, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr)
    std::snprintf(text, room, "%s", found->pw_name);
}

void currentFolderPath(char* text, std::size_t room) {
  if (room == 0) return;
  if (::getcwd(text, room) == nullptr) std::snprintf(text, room, ".");
}

void unlockDirectory() {
  posix::removeLockFile();
  if (held.file >= 0) ::close(held.file);
  if (held.folder >= 0) ::close(held.folder);
  held = {};
}

// Safe in a signal handler: a break removes the file too.
void posix::removeLockFile() {
  if (held.file < 0 || held.inode == 0) return;
  const int folder = held.folder >= 0 ? held.folder : AT_FDCWD;
  struct stat named {};
  if (::fstatat(folder, LockFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.device &&
      named.st_ino == held.inode)
    ::unlinkat(folder, LockFileName, 0);
  held.inode = 0;
}

Error flushDirectory(const char* fileInIt) {
  const int handle = retried([] { return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (handle < 0) {
    // A directory that may not be read: its entries reach the disk with the whole file system,
    // through a file in it (opened without waiting and without being cut).
    if (fileInIt == nullptr) return {};
    const int file = retried([&] { return ::open(fileInIt, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    if (file < 0) return {};
    Error error;
    if (::syncfs(file) != 0) error = lastError();
    ::close(file);
    return error;
  }
  Error error;
  if (retried([&] { return ::fsync(handle); }) != 0 && errno != EINVAL) error = lastError();
  ::close(handle);
  return error;
}

NameMatch findIgnoringCase(const char* name, char* found, std::size_t room) {
  DIR* directory = ::opendir(".");
  if (directory == nullptr) return NameMatch::None;
  int matches = 0;
  while (const dirent* entry = ::readdir(directory)) {
    if (!equalIgnoringAsciiCase(entry->d_name, name) || isDirectoryEntry(directory, entry)) continue;
    if (++matches == 1 && std::strlen(entry->d_name) < room) std::strcpy(found, entry->d_name);
  }
  ::closedir(directory);
  if (matches > 1) return NameMatch::Several;
  return matches == 1 ? NameMatch::One : NameMatch::None;
}

void visitNamesIgnoringCase(const char* const* names, std::size_t count,
                            void (*visit)(const char* found, void* context), void* context) {
  DIR* directory = ::opendir(".");
  if (directory == nullptr) return;
  while (const dirent* entry = ::readdir(directory)) {
    std::size_t i = 0;
    while (i < count && !equalIgnoringAsciiCase(entry->d_name, names[i])) ++i;
    if (i < count && !isDirectoryEntry(directory, entry)) visit(entry->d_name, context);
  }
  ::closedir(directory);
}

}  // namespace velt::os
