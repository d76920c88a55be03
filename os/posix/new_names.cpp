// New names on a POSIX host: the facts of what a name leads to, gathered by the name or through
// the handle its open gave, for the one decision (os/new_name_decision.h), and the plan carried
// out. New files are opened without following a link at their name and checked through the open
// descriptor, so that a folder someone else prepared cannot turn a write into one elsewhere.
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/fs.h>
#endif

#include "os/new_name_decision.h"
#include "os/os.h"
#include "os/posix/errors.h"
#include "os/posix/file_calls.h"
#include "os/posix/sharing.h"

namespace velt::os {

using posix::descriptor;
using posix::identityOf;
using posix::lastError;
using posix::lookAtEntry;
using posix::mayWait;
using posix::openName;
using posix::removeName;
using posix::retried;
using posix::waited;

namespace {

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

void clearNonBlocking(int handle) {
  const int flags = ::fcntl(handle, F_GETFL);
  if (flags != -1 && (flags & O_NONBLOCK) != 0) ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK);
}

// What a look at a new name found: its entry, seen by its name (a link not followed) or through
// the handle its open gave, and, where the entry is a symbolic link, what the link leads to.
struct Look {
  bool exists = false;
  struct stat entry {};
  bool link = false;
  bool targetFound = false;
  struct stat target {};
};

bool isDevice(const struct stat& status) { return S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode); }

// The facts of a look, for a new file made from the old file `like`, in a folder that is shared
// or not. What the host refuses is asked apart (askHostRefusals), only for a plan by the name.
NewNameFacts factsOf(const Look& look, const Like& like, bool shared) {
  NewNameFacts facts;
  facts.exists = look.exists;
  facts.link = look.link;
  facts.shared = shared;
  // What the name leads to: the entry, or what a link leads to where that was found.
  const struct stat* led = look.link ? (look.targetFound ? &look.target : nullptr) : &look.entry;
  if (!look.exists || led == nullptr) return facts;
  facts.identity = identityOf(*led);
  facts.directory = S_ISDIR(led->st_mode);
  facts.harmlessDevice = posix::isHarmlessDevice(*led);
  facts.otherDevice = isDevice(*led) && !facts.harmlessDevice;
  facts.otherNames = led->st_nlink != 1;
  facts.otherOwner = led->st_uid != ::geteuid();
  const mode_t allowedReads = newFileMode(like, led->st_gid) & (S_IRGRP | S_IROTH);
  facts.widerReadAccess = (led->st_mode & (S_IRGRP | S_IROTH) & ~allowedReads) != 0;
  return facts;
}

// The decision at an open, which itself tells what the host refuses.
NewNamePlan decide(const Look& look, const Like& like, bool shared) { return decideNewName(factsOf(look, like, shared)); }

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

// What the host will refuse of a name, asked before anything is opened: the rights of the
// directory where the name is missing; else, but for a link (whose open tells), the rights of
// the entry (an immutable file refuses writing here too), and for a regular file an append-only
// attribute and the rights of the directory that would take a fresh file.
void askHostRefusals(const char* name, const Look& look, NewNameFacts& facts) {
  if (!look.exists) {
    facts.createRefused = checkCreatingInPlaceOf(name, nullptr);
    return;
  }
  if (look.link) return;
  const posix::Reach at = posix::reach(name);
  if (::faccessat(at.directory, at.leaf, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
    facts.writeRefused = lastError();
    return;
  }
  // Only a regular file is opened for its attributes: an open of a FIFO lets its writer through.
  if (!S_ISREG(look.entry.st_mode)) return;
  if (isAppendOnly(name)) {
    facts.writeRefused = {AccessDenied, 0};
    return;
  }
  facts.createRefused = checkCreatingInPlaceOf(name, &look.entry);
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
  NewNameFacts facts = factsOf(look, old, posix::inSharedFolder(name));
  askHostRefusals(name, look, facts);
  plan = decideNewName(facts);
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

}  // namespace velt::os
