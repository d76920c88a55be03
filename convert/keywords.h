// The keyword index step: the old 64-byte records, byte for byte, framed by one all-zero record
// in front and one behind, so the new file holds n + 2 records for n old ones.
#pragma once

#include "files/record_file.h"

namespace velt {

// Both files open with record size 64; returns with both still open.
void convertKeywords(RecordFile& old, RecordFile& out);

}  // namespace velt
