#include "os/posix/answer.h"

#include <cerrno>

#include <unistd.h>

namespace velt::os::posix {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool meansYes(const char* line, std::size_t length) {
  std::size_t start = 0;
  while (start < length && isBlank(line[start])) ++start;
  while (length > start && isBlank(line[length - 1])) --length;
  const std::size_t count = length - start;
  if (count == 0 || count > 2 || lowerAscii(line[start]) != 'j') return false;
  return count == 1 || lowerAscii(line[start + 1]) == 'a';
}

bool readAnswer(int handle) {
  // Longer answers are no answer the question offers: what does not fit is read and dropped.
  char line[16];
  std::size_t length = 0;
  bool tooLong = false;
  for (;;) {
    char key = 0;
    const ssize_t got = ::read(handle, &key, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (key == '\n' || key == '\r') break;
    if (length < sizeof line) {
      line[length++] = key;
    } else {
      tooLong = true;
    }
  }
  return !tooLong && meansYes(line, length);
}

}  // namespace velt::os::posix
