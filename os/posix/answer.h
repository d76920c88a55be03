// The answer to a question at the terminal: one line, read from standard input.
#pragma once

#include <cstddef>

namespace velt::os::posix {

// Whether a line typed as the answer means yes: "j" or "ja" in any letter case, blanks around
// it ignored. Anything else, an empty line too, is no.
bool meansYes(const char* line, std::size_t length);

// Reads one line from the descriptor, up to a line feed or a carriage return (a terminal that
// hands over single keys); the end of input or a terminal that has gone is no.
bool readAnswer(int handle);

}  // namespace velt::os::posix
