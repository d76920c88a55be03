/*
 * Builds the line in a fixed buffer, hands it over in one call and only then may wait.
 */
#include "console/stop_box.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

#include "files/os.h"

namespace velt {

namespace {

void waitForEnter() {
  char key = 0;
  // End of input or a failed read ends the wait too.
  while (os::readSome(STDIN_FILENO, &key, 1) == 1 && key != '\n') {
  }
}

}  // namespace

void showStopBox(const char* text) {
  char line[64];
  // One byte stays free for the newline: 70 bytes of text are cut to 63.
  const std::size_t length = std::min(std::strlen(text), sizeof line - 1);
  std::memcpy(line, text, length);
  line[length] = '\n';
  os::writeAllOrNothing(STDERR_FILENO, line, length + 1);
  if (::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO)) waitForEnter();
}

}  // namespace velt
