// The record loop of a conversion step. Old records are read in blocks of up to BlockBytes, every
// record of a block is converted in memory, in file order, and the new records of the block are
// written in one call, so the n-th new record always comes from the n-th old record. A
// part-record at the end of the old file ends the run with error number 100 once all whole
// records before it are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "files/record_file.h"

namespace velt {

// The size of the loop's buffer for old bytes: a block holds as many whole old records as fit.
inline constexpr std::size_t BlockBytes = 256 * 1024;

// Converts count old records lying one after the other into count new records.
using BlockConverter = void (*)(const std::uint8_t* old, std::uint8_t* out, std::size_t count);

void convertAllRecords(RecordFile& old, RecordFile& out, BlockConverter convert);

// The loop's buffer for old bytes, page-aligned, lent to the byte copies: a copy runs only
// between record loops, never inside one.
std::span<std::uint8_t, BlockBytes> blockBuffer();

}  // namespace velt
