// The working directory on a POSIX host: entering it, the run lock (flock on the directory
// itself, so that no lock file is ever created), flushing its entries, and names in any case.
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

}  // namespace

Error enterDirectory(const char* path) {
  if (::chdir(path) != 0) return lastError();
  return {};
}

Error lockDirectory() {
  // Kept open, and so locked, until the process ends.
  const int handle = retried([] { return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (handle < 0) return {};
  if (::flock(handle, LOCK_EX | LOCK_NB) == 0) return {};
  const int cause = errno;
  ::close(handle);
  if (cause == EWOULDBLOCK) return {HeldByAnotherRun, 0};
  return {};
}

Error flushDirectory() {
  const int handle = retried([] { return ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (handle < 0) return {};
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
    if (!equalIgnoringAsciiCase(entry->d_name, name)) continue;
    if (++matches == 1 && std::strlen(entry->d_name) < room) std::strcpy(found, entry->d_name);
  }
  ::closedir(directory);
  if (matches > 1) return NameMatch::Several;
  return matches == 1 ? NameMatch::One : NameMatch::None;
}

}  // namespace velt::os
