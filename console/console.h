// The console report: lines of text on standard output, each written out, in one piece with the
// host's line end, the moment it is ended. A console line never fails: a closed pipe or a full
// device loses the text, not the run.
//
// Ending a line is the only point at which the user's break (Ctrl+C, Ctrl+\) takes effect: a
// break that arrived before the line was ended stops the program right after it, status 255.
#pragma once

#include <cstdint>

namespace velt::console {

// Writes the characters of a text exactly, with nothing added.
void writeText(const char* text);
// Writes a number in plain decimal: a minus sign directly before the digits, no padding.
void writeNumber(std::int64_t number);
// Ends the line: writes it out with "\n", then honours a pending break.
void endLine();

// writeText, then endLine.
void writeLine(const char* text);

// A count and its word: `one` after a count of 1, `many` after any other.
void writeCount(std::int64_t count, const char* one, const char* many);

}  // namespace velt::console
