// Data files on a POSIX host: plain descriptors, opened close-on-exec. The new names, which a
// folder someone else prepared may turn against the user, are os/posix/new_names.cpp's.
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/os.h"
#include "os/posix/errors.h"
#include "os/posix/file_calls.h"
#include "os/posix/sharing.h"

namespace velt::os {

using posix::descriptor;
using posix::identityOf;
using posix::lastError;
using posix::lookAtEntry;
using posix::lookThrough;
using posix::mayWait;
using posix::openName;
using posix::retried;
using posix::waited;

namespace {

FileStamp stampOf(const struct stat& status) {
  return {status.st_size, static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
          static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec, S_ISREG(status.st_mode)};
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

void startWriteBack(File file, std::int64_t from, std::int64_t length) {
#if defined(SYNC_FILE_RANGE_WRITE)
  ::sync_file_range(descriptor(file), from, length, SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
  (void)from;
  (void)length;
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