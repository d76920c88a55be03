// The byte copy of a file that needs no conversion: blocks of the record loop's size (BlockBytes,
// in the loop's own buffer), the content unread, and one console line "Kopiere <size> Bytes ..."
// with the old file's true size.
#pragma once

namespace velt {

// Returns with both files closed.
void copyFile(const char* oldName, const char* newName);

}  // namespace velt
