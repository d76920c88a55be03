// The record loop of a conversion step. Old records are read in blocks of up to 256 KiB, every
// record of a block is converted in memory, in file order, and the new records of the block are
// written in one call, so the n-th new record always comes from the n-th old record. A
// part-record at the end of the old file ends the run with error number 100 once all whole
// records before it are written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/record_file.h"

namespace velt {

// Converts count old records lying one after the other into count new records.
using BlockConverter = void (*)(const std::uint8_t* old, std::uint8_t* out, std::size_t count);

void convertAllRecords(RecordFile& old, RecordFile& out, BlockConverter convert);

}  // namespace velt
