#include "console/console.h"

#include <cstring>

#include "os/os.h"

namespace velt::console {

namespace {

// Longer than any line the program writes; text beyond it would be cut, never overrun.
char line[256];
std::size_t lineLength = 0;

void append(const char* text, std::size_t length) {
  const std::size_t room = sizeof line - lineLength;
  if (length > room) length = room;
  std::memcpy(line + lineLength, text, length);
  lineLength += length;
}

}  // namespace

void writeText(const char* text) { append(text, std::strlen(text)); }

void writeNumber(std::int64_t number) {
  char digits[24];
  std::size_t count = 0;
  // Work on the negative side so that the smallest value needs no special case.
  std::int64_t rest = number < 0 ? number : -number;
  do {
    digits[sizeof digits - 1 - count] = static_cast<char>('0' - rest % 10);
    rest /= 10;
    ++count;
  } while (rest != 0);
  if (number < 0) {
    digits[sizeof digits - 1 - count] = '-';
    ++count;
  }
  append(digits + sizeof digits - count, count);
}

void endLine() {
  os::writeLine(os::Stream::Output, line, lineLength);
  lineLength = 0;
  if (os::breakPending()) os::endRun(BreakStatus);
}

void writeLine(const char* text) {
  writeText(text);
  endLine();
}

void writeCount(std::int64_t count, const char* one, const char* many) {
  writeNumber(count);
  writeText(count == 1 ? one : many);
}

}  // namespace velt::console
