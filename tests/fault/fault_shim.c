/* A preloaded library that makes one chosen file-system call of a program fail.
 *
 * It stands in for these calls that the program makes: open, read, write, close, fstat, stat,
 * fsync and ftruncate; it numbers every call from 1 on. An openat from a folder's handle counts
 * and is logged as an open of the name from the working directory (the folder's last name, a
 * slash and the name), as the program would open it without the handle.
 *   FAULT_LOG=path     at exit, writes one line per call to path: its number, its name, the
 *                      handle it used (for open, the handle it gave; -1 for stat) and, for open
 *                      and stat, the file name. A child that the program forks goes on with
 *                      its parent's numbers and log, and writes them to path.child.
 *   FAULT_AT=n         call n fails ...
 *   FAULT_ERRNO=e      ... with errno e (default EIO) ...
 *   FAULT_SHORT=1      ... or, if it is a write of more than one byte, stores only half the
 *                      bytes and returns that count
 *   FAULT_HOLD_AT=n    call n waits before it is made, for a test to act in between: it creates
 *   FAULT_HOLD=path    the file path and goes on once the test has removed it
 *
 * Apart from those, and not numbered:
 *   FAULT_RENAME_ERRNO=e   every rename (renameat2, renameat, rename) fails with errno e, as on a
 *                      file system that refuses the move of a file
 *   FAULT_SIGNAL_AT_START=s       the library's own start sends the process signal s: after the
 *                      program's .preinit_array, before the C++ runtime's start and the
 *                      program's constructors
 *   FAULT_WRITE_BACK_LOG=path     at exit, writes one line per start of a write-back
 *                      (sync_file_range) to path: its handle, its first byte and its length
 *   FAULT_USER_DATABASE_ERRNO=e   every lookup in the user database (getpwuid, getpwnam, getpwent,
 *                      getgrgid, getgrnam, getgrent, their _r forms, getgrouplist, initgroups)
 *                      finds nothing and fails with errno e, as where the database cannot be
 *                      asked (a directory service that is down)
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static long calls;
static long failAt = -1;
static int failErrno = EIO;
static int shortWrite;
static long holdAt = -1;
static const char* holdPath;
static int userDatabaseErrno = -1;
static int renameErrno = -1;
static int forkedChild;
static char logText[1 << 20];
static size_t logLength;
static char writeBackText[1 << 16];
static size_t writeBackLength;

__attribute__((constructor)) static void setUp(void) {
  const char* at = getenv("FAULT_AT");
  const char* number = getenv("FAULT_ERRNO");
  const char* shortOne = getenv("FAULT_SHORT");
  if (at) failAt = atol(at);
  if (number) failErrno = atoi(number);
  shortWrite = shortOne && shortOne[0] == '1';
  const char* hold = getenv("FAULT_HOLD_AT");
  holdPath = getenv("FAULT_HOLD");
  if (hold && holdPath) holdAt = atol(hold);
  const char* userDatabase = getenv("FAULT_USER_DATABASE_ERRNO");
  if (userDatabase) userDatabaseErrno = atoi(userDatabase);
  const char* rename = getenv("FAULT_RENAME_ERRNO");
  if (rename) renameErrno = atoi(rename);
  const char* signalAtStart = getenv("FAULT_SIGNAL_AT_START");
  if (signalAtStart) raise(atoi(signalAtStart));
}

/* At the call to hold: shows the test that the program waits here, and waits for its go. */
static void holdIfChosen(void) {
  if (calls != holdAt) return;
  const int marker = (int)syscall(SYS_openat, AT_FDCWD, holdPath, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (marker >= 0) syscall(SYS_close, marker);
  const struct timespec pause = {0, 1000000};
  while (syscall(SYS_faccessat, AT_FDCWD, holdPath, F_OK, 0) == 0) nanosleep(&pause, NULL);
}

static void writeText(const char* path, const char* text, size_t length) {
  const int handle = (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (handle < 0) return;
  syscall(SYS_write, handle, text, length);
  syscall(SYS_close, handle);
}

__attribute__((destructor)) static void writeLog(void) {
  const char* writeBackPath = getenv("FAULT_WRITE_BACK_LOG");
  if (writeBackPath && !forkedChild) writeText(writeBackPath, writeBackText, writeBackLength);
  const char* path = getenv("FAULT_LOG");
  if (!path) return;
  char childPath[4096];
  if (forkedChild) {
    snprintf(childPath, sizeof childPath, "%s.child", path);
    path = childPath;
  }
  writeText(path, logText, logLength);
}

static void logCall(const char* name, int handle, const char* fileName) {
  if (logLength + 300 < sizeof logText)
    logLength += (size_t)snprintf(logText + logLength, sizeof logText - logLength, "%ld %s %d %s\n", calls, name,
                                  handle, fileName ? fileName : "-");
}

/* Numbers the call, logs it, and tells whether it is the one to fail. */
static int chosen(const char* name, int handle) {
  ++calls;
  holdIfChosen();
  logCall(name, handle, NULL);
  return calls == failAt;
}

#define REAL(name)                         \
  static __typeof__(name)* real_##name;    \
  if (!real_##name) real_##name = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

pid_t fork(void) {
  REAL(fork);
  const pid_t child = real_fork();
  if (child == 0) forkedChild = 1;
  return child;
}

/* The mode of an open that creates, from its variable arguments. */
#define MODE_OF(flags, mode)            \
  if ((flags) & (O_CREAT | O_TMPFILE)) { \
    va_list args;                       \
    va_start(args, flags);              \
    mode = va_arg(args, mode_t);        \
    va_end(args);                       \
  }

/* Numbers an open of either form and holds it where chosen; where it is the one to fail, logs
 * it as failed and sets errno. */
static int openFails(const char* shown) {
  ++calls;
  holdIfChosen();
  if (calls != failAt || shortWrite) return 0;
  logCall("open", -1, shown);
  errno = failErrno;
  return 1;
}

int open(const char* path, int flags, ...) {
  REAL(open);
  mode_t mode = 0;
  MODE_OF(flags, mode)
  if (openFails(path)) return -1;
  const int handle = real_open(path, flags, mode);
  logCall("open", handle, path);
  return handle;
}

int openat(int folder, const char* path, int flags, ...) {
  REAL(openat);
  mode_t mode = 0;
  MODE_OF(flags, mode)
  char shown[512];
  snprintf(shown, sizeof shown, "%s", path);
  if (folder != AT_FDCWD && path[0] != '/') {
    char link[64], target[400];
    snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    target[length > 0 ? length : 0] = '\0';
    const char* last = strrchr(target, '/');
    snprintf(shown, sizeof shown, "%s/%s", last != NULL ? last + 1 : target, path);
  }
  if (openFails(shown)) return -1;
  const int handle = real_openat(folder, path, flags, mode);
  logCall("open", handle, shown);
  return handle;
}

int sync_file_range(int handle, off64_t from, off64_t length, unsigned int flags) {
  REAL(sync_file_range);
  if (writeBackLength + 100 < sizeof writeBackText)
    writeBackLength += (size_t)snprintf(writeBackText + writeBackLength, sizeof writeBackText - writeBackLength,
                                        "%d %lld %lld\n", handle, (long long)from, (long long)length);
  return real_sync_file_range(handle, from, length, flags);
}

ssize_t read(int handle, void* buffer, size_t count) {
  REAL(read);
  if (chosen("read", handle) && !shortWrite) {
    errno = failErrno;
    return -1;
  }
  return real_read(handle, buffer, count);
}

ssize_t write(int handle, const void* buffer, size_t count) {
  REAL(write);
  if (chosen("write", handle)) {
    if (!shortWrite) {
      errno = failErrno;
      return -1;
    }
    if (count > 1) return real_write(handle, buffer, count / 2);
  }
  return real_write(handle, buffer, count);
}

int close(int handle) {
  REAL(close);
  if (chosen("close", handle) && !shortWrite) {
    /* The handle is released all the same, as a failing close does on this system. */
    real_close(handle);
    errno = failErrno;
    return -1;
  }
  return real_close(handle);
}

int fstat(int handle, struct stat* status) {
  REAL(fstat);
  if (chosen("fstat", handle) && !shortWrite) {
    errno = failErrno;
    return -1;
  }
  return real_fstat(handle, status);
}

int stat(const char* path, struct stat* status) {
  REAL(stat);
  ++calls;
  holdIfChosen();
  logCall("stat", -1, path);
  if (calls == failAt && !shortWrite) {
    errno = failErrno;
    return -1;
  }
  return real_stat(path, status);
}

int fsync(int handle) {
  REAL(fsync);
  if (chosen("fsync", handle) && !shortWrite) {
    errno = failErrno;
    return -1;
  }
  return real_fsync(handle);
}

int ftruncate(int handle, off_t length) {
  REAL(ftruncate);
  if (chosen("ftruncate", handle) && !shortWrite) {
    errno = failErrno;
    return -1;
  }
  return real_ftruncate(handle, length);
}

/* The user database that cannot be asked: each lookup finds nothing, with the chosen errno;
 * otherwise the real lookup. */
#define USER_DATABASE_LOOKUP(type, name, parameters, arguments) \
  type* name parameters {                                        \
    REAL(name);                                                  \
    if (userDatabaseErrno >= 0) {                                \
      errno = userDatabaseErrno;                                 \
      return NULL;                                               \
    }                                                            \
    return real_##name arguments;                                \
  }

USER_DATABASE_LOOKUP(struct passwd, getpwuid, (uid_t user), (user))
USER_DATABASE_LOOKUP(struct passwd, getpwnam, (const char* name), (name))
USER_DATABASE_LOOKUP(struct passwd, getpwent, (void), ())
USER_DATABASE_LOOKUP(struct group, getgrgid, (gid_t group), (group))
USER_DATABASE_LOOKUP(struct group, getgrnam, (const char* name), (name))
USER_DATABASE_LOOKUP(struct group, getgrent, (void), ())

/* The reentrant forms tell the error by their result. */
#define USER_DATABASE_REENTRANT(type, name, key)                                                     \
  int name(key, struct type* entry, char* buffer, size_t size, struct type** result) {               \
    REAL(name);                                                                                      \
    if (userDatabaseErrno >= 0) {                                                                    \
      *result = NULL;                                                                                \
      return userDatabaseErrno;                                                                      \
    }                                                                                                \
    return real_##name(which, entry, buffer, size, result);                                          \
  }

USER_DATABASE_REENTRANT(passwd, getpwuid_r, uid_t which)
USER_DATABASE_REENTRANT(passwd, getpwnam_r, const char* which)
USER_DATABASE_REENTRANT(group, getgrgid_r, gid_t which)
USER_DATABASE_REENTRANT(group, getgrnam_r, const char* which)

int getgrouplist(const char* user, gid_t group, gid_t* groups, int* count) {
  REAL(getgrouplist);
  if (userDatabaseErrno >= 0) {
    *count = 0;
    errno = userDatabaseErrno;
    return -1;
  }
  return real_getgrouplist(user, group, groups, count);
}

int initgroups(const char* user, gid_t group) {
  REAL(initgroups);
  if (userDatabaseErrno >= 0) {
    errno = userDatabaseErrno;
    return -1;
  }
  return real_initgroups(user, group);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
  REAL(renameat2);
  if (renameErrno >= 0) {
    errno = renameErrno;
    return -1;
  }
  return real_renameat2(fromFolder, from, toFolder, to, flags);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  REAL(renameat);
  if (renameErrno >= 0) {
    errno = renameErrno;
    return -1;
  }
  return real_renameat(fromFolder, from, toFolder, to);
}

int rename(const char* from, const char* to) {
  REAL(rename);
  if (renameErrno >= 0) {
    errno = renameErrno;
    return -1;
  }
  return real_rename(from, to);
}
