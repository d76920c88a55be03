// The working directory on a POSIX host: entering it, the run lock, the owner's identity,
// flushing its entries, and names in any case.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The identity the program had before it took on a directory owner's.
bool ownerTakenOn = false;
// The kernel makes a process that changes its identity undumpable (no one may trace it, which is
// what keeps the owner out of a process whose saved identity is the administrator's); back as
// the administrator, it is made what it was.
int ownDumpable = 0;
gid_t ownGroups[256];
int ownGroupCount = 0;
// The bound socket of this folder's run lock, or -1.
int runLock = -1;

}  // namespace

Error lockDirectory() {
  // A socket in the abstract namespace named after the directory's device and number: it needs
  // no right to list the directory, leaves no file anywhere, is gone with the process, and no
  // lock that another program holds on the directory itself (flock) stands in its way.
  struct stat status {};
  if (::stat(".", &status) != 0) return {};
  const int handle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (handle < 0) return {};
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "veltconv-%llx-%llx",
                                   static_cast<unsigned long long>(status.st_dev),
                                   static_cast<unsigned long long>(status.st_ino));
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(length));
  // Kept open, and so held, until the folder's run ends (or the process).
  if (::bind(handle, reinterpret_cast<const sockaddr*>(&address), size) == 0) {
    runLock = handle;
    return {};
  }
  const int cause = errno;
  ::close(handle);
  if (cause == EADDRINUSE) return {HeldByAnotherRun, 0};
  return {};
}

void unlockDirectory() {
  if (runLock < 0) return;
  ::close(runLock);
  runLock = -1;
}

Error takeOnDirectoryOwner() {
  if (::geteuid() != 0) return {};
  // A directory whose owner cannot be learnt is worked in as it is, like one that cannot be
  // locked.
  struct stat status {};
  if (::stat(".", &status) != 0 || status.st_uid == 0) return {};
  ownDumpable = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
  ownGroupCount = ::getgroups(static_cast<int>(sizeof ownGroups / sizeof ownGroups[0]), ownGroups);
  if (ownGroupCount < 0) ownGroupCount = 0;
  if (::setgroups(0, nullptr) != 0 || ::setegid(status.st_gid) != 0 || ::seteuid(status.st_uid) != 0) {
    const Error error = lastError();
    ownerTakenOn = true;
    // The first failure is the one to report; a failed way back ends the run just the same.
    (void)returnToOwnIdentity();
    return error;
  }
  ownerTakenOn = true;
  return {};
}

// A way back that fails halfway would leave the next folder's run with the owner's group or
// without the administrator's groups: it is a failure, never ignored.
Error returnToOwnIdentity() {
  if (!ownerTakenOn) return {};
  ownerTakenOn = false;
  if (::seteuid(0) != 0 || ::setegid(::getgid()) != 0 ||
      ::setgroups(static_cast<std::size_t>(ownGroupCount), ownGroups) != 0)
    return lastError();
  if (ownDumpable > 0) ::prctl(PR_SET_DUMPABLE, ownDumpable, 0, 0, 0);
  return {};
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
