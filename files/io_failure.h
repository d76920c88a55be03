// The end of the run by a failed file operation: the failure report, then the exit with the
// error number as status. Nothing more goes to the console and no file is closed by the
// program; every record written before the failure stays in its file.
#pragma once

#include "files/check_site.h"

namespace velt {

// The report text "Runtime error NNN at 0001:XXXX." for an error number and a check site.
// The buffer needs room for 32 characters; the text is NUL-terminated.
void formatFailureReport(char* text, int number, CheckSite site);

[[noreturn]] void reportIoFailure(int number, CheckSite site);

}  // namespace velt
