// Data files on a POSIX host: plain descriptors, opened close-on-exec.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/os.h"
#include "os/posix/errors.h"

namespace velt::os {

using posix::lastError;
using posix::retried;

namespace {

int descriptor(File file) { return static_cast<int>(file.value); }

FileIdentity identityOf(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          S_ISREG(status.st_mode)};
}

}  // namespace

Error openForReading(const char* name, File& file) {
  const int handle = retried([&] { return ::open(name, O_RDONLY | O_CLOEXEC); });
  if (handle < 0) return lastError();
  // A directory opens for reading on this host, but it is no data file: refuse it as the open
  // itself, so that it never looks like a file that was found.
  struct stat status {};
  if (::fstat(handle, &status) != 0 || S_ISDIR(status.st_mode)) {
    const Error error = S_ISDIR(status.st_mode) ? Error{IsADirectory, 0} : lastError();
    ::close(handle);
    return error;
  }
  file.value = handle;
  return {};
}

Error identifyName(const char* name, FileIdentity& identity) {
  struct stat status {};
  if (retried([&] { return ::stat(name, &status); }) != 0) return lastError();
  identity = identityOf(status);
  return {};
}

Error openForWriting(const char* name, File& file) {
  // Write-only: a new file is never read, a FIFO delivers to its reader, and a file of mode 0200
  // can be replaced as with any copy tool. No O_TRUNC: the file is compared with the old files
  // before anything of it changes.
  const int handle = retried([&] { return ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666); });
  if (handle < 0) return lastError();
  file.value = handle;
  return {};
}

Error identifyFile(File file, FileIdentity& identity) {
  struct stat status {};
  if (retried([&] { return ::fstat(descriptor(file), &status); }) != 0) return lastError();
  identity = identityOf(status);
  return {};
}

Error truncate(File file) {
  if (retried([&] { return ::ftruncate(descriptor(file), 0); }) != 0) return lastError();
  return {};
}

Error readSome(File file, void* buffer, std::size_t count, std::size_t& got) {
  const ssize_t result = retried([&] { return ::read(descriptor(file), buffer, count); });
  got = result > 0 ? static_cast<std::size_t>(result) : 0;
  return result < 0 ? lastError() : Error{};
}

Error writeSome(File file, const void* buffer, std::size_t count, std::size_t& stored) {
  const ssize_t result = retried([&] { return ::write(descriptor(file), buffer, count); });
  stored = result > 0 ? static_cast<std::size_t>(result) : 0;
  return result < 0 ? lastError() : Error{};
}

Error length(File file, std::int64_t& bytes) {
  struct stat status {};
  if (retried([&] { return ::fstat(descriptor(file), &status); }) != 0) return lastError();
  bytes = status.st_size;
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

}  // namespace velt::os
