// The administrator in another user's folder: the folder's work is done in a child process that
// has given up the administrator's rights for good before it opens anything there, with the
// owner's ids and groups as a login gives them, so that nothing the owner prepared can make it
// read, write or keep anything the owner could not, and no saved id or capability is left to
// win back. The parent reads and writes nothing in the folder; it waits for the child's status.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "os/os.h"
#include "os/posix/errors.h"
#include "os/posix/user_database.h"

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

// Before anything else in the child: no program it could run gains a right (no set-id bit, no
// file capability), and no capability can come back, whatever the owner prepared. False where
// either failed.
bool giveUpGainingPrivileges() {
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  for (unsigned long capability = 0;; ++capability) {
    const int bounded = ::prctl(PR_CAPBSET_READ, capability, 0, 0, 0);
    // Past the last capability this kernel knows.
    if (bounded < 0) return errno == EINVAL && capability > CAP_SETPCAP;
    if (bounded == 1 && ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
  }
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
bool becomeOwner(const posix::Owner& owner, pid_t parent) {
  if (::setgroups(owner.groups.size(), owner.groups.data()) != 0) return false;
  if (::getgroups(0, nullptr) != static_cast<int>(owner.groups.size())) return false;
  if (::setresgid(owner.gid, owner.gid, owner.gid) != 0) return false;
  if (::setresuid(owner.uid, owner.uid, owner.uid) != 0) return false;
  uid_t real = 0, effective = 0, saved = 0;
  if (::getresuid(&real, &effective, &saved) != 0 || real != owner.uid || effective != owner.uid || saved != owner.uid)
    return false;
  if (::setuid(0) == 0 || ::setresuid(static_cast<uid_t>(-1), 0, static_cast<uid_t>(-1)) == 0) return false;
  if (holdsCapabilities()) return false;
  // After the change of ids, which clears it: the child never outlives the parent.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0 || ::getppid() != parent) return false;
  return true;
}

volatile std::sig_atomic_t continued = 0;
void noteContinued(int) { continued = 1; }

// Waits for the child's end, and gives its wait status. The child is the owner's, who may stop
// it: one stopped for 1 s while this process runs, or one that a break or a termination request
// was passed on to that has not ended after 2 s, is killed. A stop of the whole job (Ctrl+Z)
// stops this process too, and its continuation (fg) starts the second again.
int waitForChild(pid_t child) {
  using Clock = std::chrono::steady_clock;
  struct sigaction own {};
  own.sa_handler = noteContinued;
  sigemptyset(&own.sa_mask);
  struct sigaction before {};
  ::sigaction(SIGCONT, &own, &before);
  // The moments from which the child is killed: never, until it stops or its end is asked for.
  Clock::time_point stoppedUntil = Clock::time_point::max();
  Clock::time_point endBy = Clock::time_point::max();
  int waited = 0;
  for (;;) {
    const pid_t got = ::waitpid(child, &waited, WNOHANG | WUNTRACED | WCONTINUED);
    if (got == child && (WIFEXITED(waited) || WIFSIGNALED(waited))) break;
    const Clock::time_point now = Clock::now();
    if (got == child) {
      if (WIFSTOPPED(waited)) stoppedUntil = now + std::chrono::seconds(1);
      if (WIFCONTINUED(waited)) stoppedUntil = Clock::time_point::max();
      continue;
    }
    // No child to wait for (never so): counted as one that died.
    if (got < 0 && errno != EINTR) {
      waited = SIGKILL;
      break;
    }
    if (continued != 0 && stoppedUntil != Clock::time_point::max()) stoppedUntil = now + std::chrono::seconds(1);
    continued = 0;
    if (posix::childEndWasAsked() && endBy == Clock::time_point::max()) endBy = now + std::chrono::seconds(2);
    if (now >= stoppedUntil || now >= endBy) {
      ::kill(child, SIGKILL);
      while (::waitpid(child, &waited, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    const timespec pause{0, 20'000'000};
    ::nanosleep(&pause, nullptr);
  }
  ::sigaction(SIGCONT, &before, nullptr);
  return waited;
}

}  // namespace

Error runAsDirectoryOwner(int (*run)(const void* job), const void* job, int& status, bool& ran) {
  ran = false;
  if (::geteuid() != 0) return {};
  struct stat folder {};
  if (::stat(".", &folder) != 0 || folder.st_uid == 0) return {};
  posix::Owner owner;
  if (const Error error = posix::lookUpOwner(folder.st_uid, owner)) return error;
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
    if (!giveUpGainingPrivileges()) {
      const int cause = errno != 0 ? errno : EPERM;
      (void)!::write(report[1], &cause, sizeof cause);
      _exit(InputOutputError);
    }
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
  // The parent breaks and ends only through the child: the child's status is the run's.
  posix::forwardSignalsTo(child);
  const int waited = waitForChild(child);
  const bool endAsked = posix::childEndWasAsked();
  posix::forwardSignalsTo(0);
  // The child has ended: its report, where it wrote one, is in the pipe.
  int cause = 0;
  const bool failed = posix::retried([&] { return ::read(report[0], &cause, sizeof cause); }) == sizeof cause;
  ::close(report[0]);
  if (failed) return posix::fromErrno(cause);
  ran = true;
  status = WIFEXITED(waited) ? WEXITSTATUS(waited) : BreakStatus;
  // A break or a termination request ends the whole run, as it would without a child.
  if (endAsked) endRun(status);
  return {};
}

}  // namespace velt::os
