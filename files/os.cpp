#include "files/os.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velt::os {

namespace {

template <typename Call>
auto retryInterrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace

int openForReading(const char* name) {
  const int handle = retryInterrupted([&] { return ::open(name, O_RDONLY | O_CLOEXEC); });
  if (handle < 0) return -1;
  // A directory opens for reading on this host, but it is no data file: refuse it here as the
  // open itself, so that it never looks like a file that was found.
  struct stat status {};
  if (::fstat(handle, &status) != 0 || S_ISDIR(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(handle);
    errno = error;
    return -1;
  }
  return handle;
}

int createTruncated(const char* name) {
  return retryInterrupted([&] { return ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
}

long readSome(int handle, void* buffer, std::size_t count) {
  return retryInterrupted([&] { return ::read(handle, buffer, count); });
}

long writeSome(int handle, const void* buffer, std::size_t count) {
  return retryInterrupted([&] { return ::write(handle, buffer, count); });
}

std::int64_t length(int handle) {
  struct stat status {};
  if (retryInterrupted([&] { return ::fstat(handle, &status); }) != 0) return -1;
  return status.st_size;
}

int close(int handle) {
  // A close interrupted by a signal has released the handle already on this host; calling it
  // again could close a handle opened meanwhile, so EINTR is taken as done.
  if (::close(handle) == 0 || errno == EINTR) return 0;
  return -1;
}

void writeAllOrNothing(int handle, const void* buffer, std::size_t count) {
  const auto* bytes = static_cast<const char*>(buffer);
  while (count > 0) {
    const long written = writeSome(handle, bytes, count);
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

}  // namespace velt::os
