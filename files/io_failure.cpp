#include "files/io_failure.h"

#include <cstdio>
#include <cstdlib>

#include "console/stop_box.h"

namespace velt {

void formatFailureReport(char* text, int number, CheckSite site) {
  std::snprintf(text, 32, "Runtime error %03d at 0001:%04X.", number, static_cast<unsigned>(site));
}

void reportIoFailure(int number, CheckSite site) {
  char text[32];
  formatFailureReport(text, number, site);
  showStopBox(text);
  std::exit(number);
}

}  // namespace velt
