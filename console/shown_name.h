// Names as the console shows them: a name comes from the file system or the command line and may
// hold anything, but no name may move the cursor, reorder or hide the text around it, or fake a
// line of the report.
#pragma once

#include <cstddef>

namespace velt::console {

// Copies a name into text (room bytes, NUL-terminated), each of these as '?': C0 and C1 control
// characters and DEL, the characters that reorder or hide text (U+200B to U+200F, U+202A to
// U+202E, U+2066 to U+2069), and every byte that is no part of valid UTF-8. A character that
// does not fit whole is left out with everything after it.
void copyShownName(char* text, std::size_t room, const char* name);

}  // namespace velt::console
