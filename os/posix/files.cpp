// Data files on a POSIX host: plain descriptors, opened close-on-exec. New files are opened
// without following a link at their name and checked through the open descriptor, so that a
// folder someone else prepared cannot turn a write into one elsewhere.
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/fs.h>
#endif

#include "os/os.h"
#include "os/posix/errors.h"
#include "os/posix/sharing.h"

namespace velt::os {

using posix::lastError;
using posix::retried;
using posix::waited;

namespace {

int descriptor(File file) { return static_cast<int>(file.value); }

FileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          S_ISREG(status.st_mode), S_ISCHR(status.st_mode)};
}

mode_t processUmask() {
  static const mode_t mask = [] {
    const mode_t current = ::umask(0);
    ::umask(current);
    return current;
  }();
  return mask;
}

// The old file a new file is made from, as far as it tells who may read the new one.
struct Like {
  bool known = false;
  bool throughLink = false;
  struct stat status {};
};

Error lookAtLike(File like, Like& found) {
  found = {};
  if (like.value < 0) return {};
  if (::fstat(descriptor(like), &found.status) != 0) return lastError();
  found.known = true;
  found.throughLink = like.throughLink;
  return {};
}

// A new file is created 0600 and widened to this once its group is known: no one may read it who
// could not read the old file. Others read it only where the old file lets others read; its
// group where the old file lets others read, or where it is the old file's group and the old
// file lets its group read; all within the umask, and never written by group or others. (No old
// file: what the umask gives of 0644.) An old file reached through a link grants nothing.
mode_t newFileMode(const Like& like, gid_t group) {
  mode_t mode = S_IRUSR | S_IWUSR;
  if (!like.known) {
    mode |= S_IRGRP | S_IROTH;
  } else if (!like.throughLink) {
    const mode_t old = like.status.st_mode;
    if ((old & S_IROTH) != 0) mode |= S_IRGRP | S_IROTH;
    if ((old & S_IRGRP) != 0 && group == like.status.st_gid) mode |= S_IRGRP;
  }
  return mode & ~processUmask();
}

constexpr mode_t CreatedMode = S_IRUSR | S_IWUSR;

// Gives a file just created its mode, now that its group is known.
Error widenCreated(int handle, const Like& like) {
  struct stat created {};
  if (::fstat(handle, &created) != 0) return lastError();
  const mode_t mode = newFileMode(like, created.st_gid);
  if (mode != (created.st_mode & 07777) && retried([&] { return ::fchmod(handle, mode); }) != 0) return lastError();
  return {};
}

// The null and the full device by their numbers, whatever name leads to them: writing them
// reaches nobody. Every other device, a terminal above all, may belong to someone else.
bool isHarmlessDevice(const struct stat& status) {
  return S_ISCHR(status.st_mode) && (status.st_rdev == makedev(1, 3) || status.st_rdev == makedev(1, 7));
}

// An existing regular file that can be cut in place: nobody else reaches its content through it
// (another name, another owner, read bits a fresh file would not have), and it lies in a folder
// no one else may write, where no other name of it can go away between the look and the cut.
bool mayBeCutInPlace(const struct stat& status, const Like& like, bool shared) {
  const mode_t allowedReads = newFileMode(like, status.st_gid) & (S_IRGRP | S_IROTH);
  return !shared && status.st_nlink == 1 && status.st_uid == ::geteuid() &&
         (status.st_mode & (S_IRGRP | S_IROTH) & ~allowedReads) == 0;
}

bool mayWait(const struct stat& status) {
  return S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) || (S_ISCHR(status.st_mode) && !isHarmlessDevice(status));
}

void clearNonBlocking(int handle) {
  const int flags = ::fcntl(handle, F_GETFL);
  if (flags != -1 && (flags & O_NONBLOCK) != 0) ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK);
}

FileStamp stampOf(const struct stat& status) {
  return {status.st_size, static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
          static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec, S_ISREG(status.st_mode)};
}

}  // namespace

namespace {

// The calls on a name, made where posix::reach() says: a name in the program's own folder through
// that folder's handle, any other from the working directory.
int openName(const char* name, int flags, mode_t mode = 0) {
  const posix::Reach at = posix::reach(name);
  return at.directory == AT_FDCWD ? ::open(name, flags, mode) : ::openat(at.directory, at.leaf, flags, mode);
}

int lookAtEntry(const char* name, struct stat& status) {
  const posix::Reach at = posix::reach(name);
  return at.directory == AT_FDCWD ? ::lstat(name, &status) : ::fstatat(at.directory, at.leaf, &status, AT_SYMLINK_NOFOLLOW);
}

int lookThrough(const char* name, struct stat& status) {
  const posix::Reach at = posix::reach(name);
  return at.directory == AT_FDCWD ? ::stat(name, &status) : ::fstatat(at.directory, at.leaf, &status, 0);
}

int removeName(const char* name) {
  const posix::Reach at = posix::reach(name);
  return at.directory == AT_FDCWD ? ::unlink(name) : ::unlinkat(at.directory, at.leaf, 0);
}

// What an old name may lead to: never a device (a terminal would hand over what someone types, a
// zero device would fill the disk), and in a shared folder nothing but a regular file the folder
// itself holds, so that no member can make the user read for him what he may not.
Error refusedOldFile(const struct stat& status, bool shared) {
  if (S_ISLNK(status.st_mode)) return {SameFile, 0, Detail::SymbolicLink};
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return {SameFile, 0, Detail::NotRegularFile};
  if (shared && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return {SameFile, 0, Detail::NotRegularFile};
  return {};
}

}  // namespace

Error openForReading(const char* name, File& file, FileStamp* stamp) {
  const bool shared = posix::inSharedFolder(name);
  const int noFollow = shared ? O_NOFOLLOW : 0;
  // Looked at first through a handle that opens nothing for data (a device is not woken, a FIFO's
  // writer not let through); in a shared folder the link itself, a loop too.
  const int path = retried([&] { return openName(name, O_PATH | noFollow | O_CLOEXEC); });
  if (path < 0) return lastError();
  struct stat looked {};
  const Error unseen = ::fstat(path, &looked) != 0 ? lastError() : Error{};
  ::close(path);
  if (unseen) return unseen;
  if (const Error refused = refusedOldFile(looked, shared)) return refused;
  // Any name may be a FIFO, whose open waits for a writer: every open counts as one that can
  // wait for ever. (A probe that does not wait would let the writer through and then leave it.)
  const int handle = waited(true, [&] { return openName(name, O_RDONLY | noFollow | O_NOCTTY | O_CLOEXEC); });
  if (handle < 0) return errno == ELOOP && shared ? Error{SameFile, 0, Detail::SymbolicLink} : lastError();
  // A directory opens for reading on this host, but it is no data file: refuse it as the open
  // itself, so that it never looks like a file that was found. What the name led to meanwhile is
  // judged again on what was opened.
  struct stat status {};
  Error refused;
  if (::fstat(handle, &status) != 0) {
    refused = lastError();
  } else if (S_ISDIR(status.st_mode)) {
    refused = {IsADirectory, 0};
  } else {
    refused = refusedOldFile(status, shared);
  }
  if (refused) {
    ::close(handle);
    return refused;
  }
  if (stamp != nullptr) *stamp = stampOf(status);
  struct stat entry {};
  file.throughLink = lookAtEntry(name, entry) == 0 && S_ISLNK(entry.st_mode);
  file.value = handle;
  file.mayWait = mayWait(status);
  return {};
}

Error identifyName(const char* name, FileIdentity& identity) {
  struct stat status {};
  if (retried([&] { return lookThrough(name, status); }) != 0) return lastError();
  identity = identityOf(status);
  return {};
}

Error identifyEntry(const char* name, FileIdentity& identity) {
  struct stat status {};
  if (retried([&] { return lookAtEntry(name, status); }) != 0) return lastError();
  identity = identityOf(status);
  return {};
}

namespace {

// What a look at a new name found: its entry, seen by its name (a link not followed) or through
// the handle its open gave, and, where the entry is a symbolic link, what the link leads to.
struct Look {
  bool exists = false;
  struct stat entry {};
  bool link = false;
  bool targetFound = false;
  struct stat target {};
};

NewNamePlan refusal(Error error) {
  NewNamePlan plan;
  plan.action = NewNameAction::Refuse;
  plan.refusal = error;
  return plan;
}

NewNamePlan refusal(int number) { return refusal(Error{number, 0}); }

bool isDevice(const struct stat& status) { return S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode); }

// The one decision on a new name, made from the old file `like`, in a folder that is shared or not.
NewNamePlan decide(const Look& look, const Like& like, bool shared) {
  NewNamePlan plan;
  if (!look.exists) return plan;
  if (look.link) {
    // A link is written through only to a device that reaches nobody, and in a shared folder
    // never, so that no member can fake a finished conversion; every other target may belong
    // to someone else or lie outside the folder.
    if (shared || !look.targetFound || !isHarmlessDevice(look.target)) return refusal(SymbolicLink);
    plan.action = NewNameAction::WriteAsItIs;
    plan.seen = identityOf(look.target);
    return plan;
  }
  if (S_ISDIR(look.entry.st_mode)) return refusal(IsADirectory);
  // A device other than the null and the full one (known by its numbers, whatever its name) may
  // be someone else's terminal; in a shared folder nothing but a regular file is written.
  if ((isDevice(look.entry) && !isHarmlessDevice(look.entry)) || (shared && !S_ISREG(look.entry.st_mode)))
    return refusal(Error{SameFile, 0, Detail::NotRegularFile});
  plan.seen = identityOf(look.entry);
  if (!S_ISREG(look.entry.st_mode)) {
    plan.action = NewNameAction::WriteAsItIs;
  } else {
    plan.action = mayBeCutInPlace(look.entry, like, shared) ? NewNameAction::CutInPlace : NewNameAction::Replace;
  }
  return plan;
}

// What a symbolic link at a name leads to, seen through O_PATH, which opens nothing for data: a
// FIFO or a terminal is not woken. `target` stays open for a reopen where it is not -1.
void lookThroughLink(const char* name, Look& look, int& target) {
  look.exists = true;
  look.link = true;
  target = retried([&] { return openName(name, O_PATH | O_CLOEXEC); });
  look.targetFound = target >= 0 && ::fstat(target, &look.target) == 0;
}

Error lookAtName(const char* name, Look& look) {
  if (retried([&] { return lookAtEntry(name, look.entry); }) != 0) return errno == ENOENT ? Error{} : lastError();
  look.exists = true;
  if (!S_ISLNK(look.entry.st_mode)) return {};
  int target = -1;
  lookThroughLink(name, look, target);
  if (target >= 0) ::close(target);
  return {};
}

// The folder that holds a name: the working directory, or the one the name leads through.
std::string folderOf(const char* name) {
  const char* separator = std::strrchr(name, '/');
  if (separator == nullptr) return ".";
  if (separator == name) return "/";
  return std::string(name, static_cast<std::size_t>(separator - name));
}

// Whether the folder of a name lets this user create a file there, and remove the one of the name.
Error checkCreatingInPlaceOf(const char* name, const struct stat* replaced) {
  // A name in the program's own folder: that folder by its handle.
  const posix::Reach at = posix::reach(name);
  const std::string folder = at.directory == AT_FDCWD ? folderOf(name) : ".";
  if (::faccessat(at.directory, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return lastError();
  if (replaced == nullptr || ::geteuid() == 0 || replaced->st_uid == ::geteuid()) return {};
  // In a directory with the sticky bit, only a file's owner or the directory's removes it.
  struct stat directory {};
  const auto folderStatus = [&] {
    return at.directory == AT_FDCWD ? ::stat(folder.c_str(), &directory) : ::fstatat(at.directory, ".", &directory, 0);
  };
  if (retried(folderStatus) != 0) return lastError();
  if ((directory.st_mode & S_ISVTX) != 0 && directory.st_uid != ::geteuid()) return {AccessDenied, 0, Detail::OtherUsersFile};
  return {};
}

// An append-only file refuses an open for writing, which its access rights do not show. Its
// attributes are read through an open for reading, which changes nothing; a file that this user
// may not read is left to the open.
bool isAppendOnly(const char* name) {
#ifdef FS_IOC_GETFLAGS
  const int handle = retried([&] { return openName(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (handle < 0) return false;
  int flags = 0;
  const bool appendOnly = ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
  ::close(handle);
  return appendOnly;
#else
  (void)name;
  return false;
#endif
}

// What the host will refuse of a plan made by the name, before anything is opened: the rights
// of the file and of the directory, and attributes that refuse writing.
Error hostRefusal(const char* name, const Look& look, const NewNamePlan& plan) {
  switch (plan.action) {
    case NewNameAction::Create:
      return checkCreatingInPlaceOf(name, nullptr);
    case NewNameAction::WriteAsItIs:
      if (look.link) return {};
      break;
    case NewNameAction::CutInPlace:
    case NewNameAction::Replace:
      break;
    case NewNameAction::Refuse:
      return {};
  }
  // An immutable file refuses writing here too.
  const posix::Reach at = posix::reach(name);
  if (::faccessat(at.directory, at.leaf, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) return lastError();
  if (plan.action == NewNameAction::WriteAsItIs) return {};
  if (isAppendOnly(name)) return {AccessDenied, 0};
  return plan.action == NewNameAction::Replace ? checkCreatingInPlaceOf(name, &look.entry) : Error{};
}

Error cutToEmpty(File file) {
  if (retried([&] { return ::ftruncate(descriptor(file), 0); }) != 0) return lastError();
  return {};
}

// Opens a link at a new name where the decision writes through it, and decides again on what
// the open gave.
Error openThroughLink(const char* name, const Like& like, int& handle, NewNamePlan& opened) {
  Look look;
  int target = -1;
  lookThroughLink(name, look, target);
  const bool shared = posix::inSharedFolder(name);
  opened = decide(look, like, shared);
  if (opened.action == NewNameAction::Refuse) {
    if (target >= 0) ::close(target);
    return {};
  }
  char reopen[40];
  std::snprintf(reopen, sizeof reopen, "/proc/self/fd/%d", target);
  handle = retried([&] { return ::open(reopen, O_WRONLY | O_NOCTTY | O_CLOEXEC); });
  // Without /proc (or with it closed to a program that changed its identity), the name again.
  if (handle < 0) handle = retried([&] { return openName(name, O_WRONLY | O_NOCTTY | O_CLOEXEC); });
  ::close(target);
  if (handle < 0) return lastError();
  look.targetFound = ::fstat(handle, &look.target) == 0;
  opened = decide(look, like, shared);
  if (opened.action == NewNameAction::Refuse) {
    ::close(handle);
    handle = -1;
  }
  return {};
}

}  // namespace

Error planNewName(const char* name, File like, NewNamePlan& plan) {
  Like old;
  if (const Error error = lookAtLike(like, old)) return error;
  Look look;
  if (const Error error = lookAtName(name, look)) return error;
  plan = decide(look, old, posix::inSharedFolder(name));
  if (const Error error = hostRefusal(name, look, plan)) {
    plan.action = NewNameAction::Refuse;
    plan.refusal = error;
  }
  return {};
}

Error openNewName(const char* name, File like, const NewNamePlan& plan, File& file, NewNamePlan& opened) {
  // Write-only: a new file is never read, a FIFO delivers to its reader, and a file of mode 0200
  // can be replaced as with any copy tool. No O_TRUNC: the file is compared with the old files
  // before anything of it changes. An append-only or immutable file refuses this open.
  Like old;
  if (const Error error = lookAtLike(like, old)) return error;
  constexpr int Flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  const mode_t mode = CreatedMode;
  int handle = -1;
  bool created = false;
  if (plan.action == NewNameAction::Create) {
    // Exclusively: what appeared at the name since the plan is opened below and judged afresh.
    handle = retried([&] { return openName(name, Flags | O_EXCL, mode); });
    created = handle >= 0;
    if (handle < 0 && errno != EEXIST) return lastError();
    if (created) {
      if (const Error error = widenCreated(handle, old)) {
        ::close(handle);
        return error;
      }
    }
  }
  if (handle < 0) {
    // Not waiting first: a FIFO without a reader is opened again, waiting for one, as a call
    // that a break ends at once.
    handle = retried([&] { return openName(name, Flags | O_NONBLOCK, mode); });
    if (handle < 0 && errno == ENXIO) handle = waited(true, [&] { return openName(name, Flags, mode); });
    if (handle < 0 && errno == ELOOP) {
      if (const Error error = openThroughLink(name, old, handle, opened)) return error;
      if (handle < 0) return {};
      file.value = handle;
      file.mayWait = false;
      return {};
    }
  }
  if (handle < 0) return lastError();
  clearNonBlocking(handle);
  Look look;
  look.exists = true;
  if (::fstat(handle, &look.entry) != 0) {
    const Error error = lastError();
    ::close(handle);
    return error;
  }
  if (created) {
    opened = NewNamePlan{};
    opened.seen = identityOf(look.entry);
  } else {
    opened = decide(look, old, posix::inSharedFolder(name));
  }
  file.value = handle;
  file.mayWait = mayWait(look.entry);
  return {};
}

Error prepareNewFile(const char* name, File like, const NewNamePlan& plan, File& file) {
  if (plan.action == NewNameAction::CutInPlace) return cutToEmpty(file);
  if (plan.action != NewNameAction::Replace) return {};
  Like old;
  if (const Error error = lookAtLike(like, old)) return error;
  // The name must still be the file that was opened and checked: it is about to be removed. A
  // name that is gone meanwhile (another member removed it) leaves nothing to remove: what was
  // opened is never cut, whatever other names it has.
  struct stat opened {};
  if (::fstat(descriptor(file), &opened) != 0) return lastError();
  struct stat named {};
  const bool stillNamed = retried([&] { return lookAtEntry(name, named); }) == 0;
  if (!stillNamed && errno != ENOENT) return lastError();
  if (stillNamed && (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)) return {AccessDenied, 0};
  // Under a sticky bit another member's file stays where it is.
  if (stillNamed && removeName(name) != 0)
    return errno == EPERM || errno == EACCES ? Error{AccessDenied, 0, Detail::OtherUsersFile} : lastError();
  const int fresh = retried([&] { return openName(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, CreatedMode); });
  // A name that appeared between the removal and the create is someone else's doing.
  if (fresh < 0) return errno == EEXIST ? Error{AccessDenied, 0, Detail::OtherUsersFile} : lastError();
  if (const Error error = widenCreated(fresh, old)) {
    ::close(fresh);
    return error;
  }
  ::close(descriptor(file));
  file.value = fresh;
  return {};
}
Error identifyFile(File file, FileIdentity& identity) {
  struct stat status {};
  if (retried([&] { return ::fstat(descriptor(file), &status); }) != 0) return lastError();
  identity = identityOf(status);
  return {};
}

Error readSome(File file, void* buffer, std::size_t count, std::size_t& got) {
  const ssize_t result = waited(file.mayWait, [&] { return ::read(descriptor(file), buffer, count); });
  got = result > 0 ? static_cast<std::size_t>(result) : 0;
  return result < 0 ? lastError() : Error{};
}

Error writeSome(File file, const void* buffer, std::size_t count, std::size_t& stored) {
  const ssize_t result = waited(file.mayWait, [&] { return ::write(descriptor(file), buffer, count); });
  stored = result > 0 ? static_cast<std::size_t>(result) : 0;
  return result < 0 ? lastError() : Error{};
}

Error length(File file, std::int64_t& bytes) {
  struct stat status {};
  if (retried([&] { return ::fstat(descriptor(file), &status); }) != 0) return lastError();
  bytes = status.st_size;
  return {};
}

Error stampFile(File file, FileStamp& stamp) {
  struct stat status {};
  if (retried([&] { return ::fstat(descriptor(file), &status); }) != 0) return lastError();
  stamp = stampOf(status);
  return {};
}

void startWriteBack(File file) {
#if defined(SYNC_FILE_RANGE_WRITE)
  ::sync_file_range(descriptor(file), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
#endif
}

Error flush(File file) {
  // EINVAL: the file is a device or the like, which has nothing to bring to the disk.
  if (retried([&] { return ::fsync(descriptor(file)); }) != 0 && errno != EINVAL) return lastError();
  return {};
}

Error close(File file) {
  // A close interrupted by a signal has released the handle already on this host; calling it
  // again could close a handle opened meanwhile, so EINTR is taken as done.
  if (::close(descriptor(file)) == 0 || errno == EINTR) return {};
  return lastError();
}

Error rewind(File file) {
  if (::lseek(descriptor(file), 0, SEEK_SET) != 0) return lastError();
  return {};
}

}  // namespace velt::os
