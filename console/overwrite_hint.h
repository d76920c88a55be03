// The way on after a run kept new files that hold other data (106): the command that converts
// the folder anew with --overwrite, as a person types it, for a person who reads standard error
// but cannot be asked.
#pragma once

#include <cstddef>

namespace velt::console {

// A folder's name as one word of a POSIX shell's command line: as it is where it holds nothing
// the shell reads, else in single quotes (a quote inside as '\''); a name that begins with -
// after "-- ". False where the name holds characters the console does not show (it is then of
// no use to copy).
bool quoteForShell(char* text, std::size_t room, const char* name);

// The lines (separated by "\n") that say nothing was changed, that the changed files would be
// kept in a Sicherung- folder, and the command: `folder` as it was given, or null where the run
// was started in the folder itself (then the command names no folder). On Windows the command
// is typed in a command prompt opened in the folder. After a check (afterCheck) the first lines
// say what --overwrite does instead.
void formatConvertAnewHint(char* text, std::size_t room, const char* folder, bool afterCheck = false);

// The line that says to convert the folder first (an export before any conversion), with the
// command as formatConvertAnewHint() gives it.
void formatConvertFirstHint(char* text, std::size_t room, const char* folder);

}  // namespace velt::console
