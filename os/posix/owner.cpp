// The administrator in another user's folder: the folder's work is done in a child process that
// has given up the administrator's rights for good before it opens anything there, with the
// owner's ids and groups as a login gives them, so that nothing the owner prepared can make it
// read, write or keep anything the owner could not, and no saved id or capability is left to
// win back. The parent reads and writes nothing in the folder; it waits for the child's status.
#include <cerrno>
#include <csignal>
#include <cstdint>

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/os.h"
#include "os/posix/errors.h"

namespace velt::os {

namespace {

// The descriptor on which the child tells why it could not become the owner.
constexpr int ReportHandle = 3;

// Every descriptor but the standard streams and the report's: the child's folder is its working
// directory.
void closeInheritedDescriptors() {
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, ReportHandle + 1u, ~0u, 0u) == 0) return;
#endif
  const long highest = ::sysconf(_SC_OPEN_MAX);
  for (long handle = ReportHandle + 1; handle < (highest > 0 ? highest : 1024); ++handle) ::close(static_cast<int>(handle));
}

bool holdsCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return true;
  for (const auto& part : data)
    if (part.effective != 0 || part.permitted != 0 || part.inheritable != 0) return true;
  return false;
}

// Becomes the owner for good: groups, then gid and uid as real, effective and saved ids, and
// checks that the administrator cannot come back. False where any of it failed.
bool becomeOwner(const passwd& owner, pid_t parent) {
  if (::initgroups(owner.pw_name, owner.pw_gid) != 0) return false;
  if (::setresgid(owner.pw_gid, owner.pw_gid, owner.pw_gid) != 0) return false;
  if (::setresuid(owner.pw_uid, owner.pw_uid, owner.pw_uid) != 0) return false;
  uid_t real = 0, effective = 0, saved = 0;
  if (::getresuid(&real, &effective, &saved) != 0 || real != owner.pw_uid || effective != owner.pw_uid ||
      saved != owner.pw_uid)
    return false;
  if (::setuid(0) == 0 || ::setresuid(static_cast<uid_t>(-1), 0, static_cast<uid_t>(-1)) == 0) return false;
  if (holdsCapabilities()) return false;
  // After the change of ids, which clears it: the child never outlives the parent.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || ::getppid() != parent) return false;
  return true;
}

}  // namespace

Error runAsDirectoryOwner(int (*run)(const void* job), const void* job, int& status, bool& ran) {
  ran = false;
  if (::geteuid() != 0) return {};
  struct stat folder {};
  if (::stat(".", &folder) != 0 || folder.st_uid == 0) return {};
  errno = 0;
  const passwd* found = ::getpwuid(folder.st_uid);
  if (found == nullptr) {
    // No such user (the calls say so with these numbers), or a user database that cannot be asked.
    const bool unknown = errno == 0 || errno == ENOENT || errno == ESRCH || errno == EBADF || errno == EPERM;
    return unknown ? Error{AccessDenied, 0, Detail::UnknownOwner} : Error{InputOutputError, 0, Detail::UserDatabaseUnreachable};
  }
  const passwd owner = *found;
  const pid_t parent = ::getpid();
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return posix::lastError();
  const pid_t child = ::fork();
  if (child < 0) {
    const Error error = posix::lastError();
    ::close(report[0]);
    ::close(report[1]);
    return error;
  }
  if (child == 0) {
    if (::dup2(report[1], ReportHandle) != ReportHandle) _exit(InputOutputError);
    closeInheritedDescriptors();
    if (!becomeOwner(owner, parent)) {
      const int cause = errno != 0 ? errno : EPERM;
      (void)!::write(ReportHandle, &cause, sizeof cause);
      _exit(InputOutputError);
    }
    ::close(ReportHandle);
    endRun(run(job));
  }
  ::close(report[1]);
  // The parent neither breaks nor ends while the child runs: the child's status is the run's.
  posix::forwardSignalsTo(child);
  int cause = 0;
  const bool failed = posix::retried([&] { return ::read(report[0], &cause, sizeof cause); }) == sizeof cause;
  ::close(report[0]);
  int waited = 0;
  while (::waitpid(child, &waited, 0) < 0 && errno == EINTR) {
  }
  posix::forwardSignalsTo(0);
  if (failed) return posix::fromErrno(cause);
  ran = true;
  status = WIFEXITED(waited) ? WEXITSTATUS(waited) : BreakStatus;
  return {};
}

}  // namespace velt::os
