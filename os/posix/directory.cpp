// The working directory on a POSIX host: the run lock,
// flushing its entries, and names in any case.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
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

// What the name holds where it is not this user's lock file.
Error refusedLockFile(const struct stat& status) {
  if (status.st_uid != ::geteuid()) return {HeldByAnotherRun, 0, Detail::OtherUsersFile};
  if (!S_ISREG(status.st_mode)) return {HeldByAnotherRun, 0, Detail::NotRegularFile};
  return {HeldByAnotherRun, 0};
}

}  // namespace

Error lockDirectory() {
  // A file in the folder, not a name any user could take: only who may write the folder can
  // hold it, and runs in other namespaces (containers) that share the folder see it too.
  // Opened without following a link and without waiting (a FIFO), never written or cut.
  struct stat folder {};
  if (::stat(".", &folder) != 0) return {};
  const mode_t mode = (folder.st_mode & S_ISGID) != 0 ? 0660 : 0600;
  constexpr int Flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  // A run that removes its file between this run's open and lock leaves it a file without a
  // name: opened again, the name's file this time.
  for (;;) {
    const int file = retried([&] { return ::open(LockFileName, Flags, mode); });
    struct stat named {};
    if (file < 0) {
      // No file can be created here (no write right, a read-only file system): no lock.
      if (::lstat(LockFileName, &named) != 0) return {};
      const Error refused = refusedLockFile(named);
      return refused.detail != Detail::None ? refused : Error{HeldByAnotherRun, 0, Detail::OtherUsersFile};
    }
    // A file that cannot be looked at through its handle is judged by its name, so that even
    // then it is removed at the end.
    struct stat opened {};
    const bool identified = ::fstat(file, &opened) == 0;
    if (!identified && ::lstat(LockFileName, &opened) != 0) {
      ::close(file);
      return {};
    }
    if (const Error refused = refusedLockFile(opened); refused.detail != Detail::None) {
      ::close(file);
      return refused;
    }
    if (retried([&] { return ::flock(file, LOCK_EX | LOCK_NB); }) != 0) {
      const int cause = errno;
      ::close(file);
      // A file system without locks: no lock, as where none can be created.
      return cause == EWOULDBLOCK ? Error{HeldByAnotherRun, 0} : Error{};
    }
    if (::lstat(LockFileName, &named) == 0 && (!identified || isSameFile(named, opened))) {
      held = {file, retried([] { return ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC); }), named.st_dev, named.st_ino};
      return {};
    }
    ::close(file);
  }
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

void visitNamesIgnoringCase(const char* name, void (*visit)(const char* found, void* context), void* context) {
  DIR* directory = ::opendir(".");
  if (directory == nullptr) return;
  while (const dirent* entry = ::readdir(directory))
    if (equalIgnoringAsciiCase(entry->d_name, name) && !isDirectoryEntry(directory, entry)) visit(entry->d_name, context);
  ::closedir(directory);
}

}  // namespace velt::os
