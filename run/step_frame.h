// The step frame: the loops that move a step's data from its old file to its new one, and the
// buffers they read and write through, which the check and the verification read through too.
// The converters they call are pure (convert/records.h); every file operation is here.
//
// The record loop reads old records in blocks of up to BlockBytes, converts every record of a
// block in memory, in file order, and writes the new records of the block in one call, so the
// n-th new record always comes from the n-th old record. A part-record at the end of the old file
// ends the run with error number 100 once all whole records before it are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "convert/records.h"
#include "files/record_file.h"

namespace velt {

// The size of the buffer for old bytes: a block holds as many whole old records as fit.
inline constexpr std::size_t BlockBytes = 256 * 1024;

void convertAllRecords(RecordFile& old, RecordFile& out, BlockConverter convert);

// The keyword index step: the old 64-byte records, byte for byte, framed by one all-zero record
// in front and one behind, so the new file holds n + 2 records for n old ones. Both files open
// with record size 64; returns with both still open.
inline constexpr Byte KeywordFrameRecord[KeywordSize] = {};
void convertKeywords(RecordFile& old, RecordFile& out);

// The byte copy of a file that needs no conversion: blocks of BlockBytes through the old-bytes
// buffer, the content unread, and one console line "Kopiere <size> Bytes ..." with the old
// file's true size. Returns with both files closed.
void copyFile(const char* oldName, const char* newName);

// The buffers, page-aligned, fixed whatever the size of the files: old bytes, and their
// converted records, which take at most twice the room (the widest widening). One step uses
// them at a time.
std::span<std::uint8_t, BlockBytes> oldBlock();
std::span<std::uint8_t, 2 * BlockBytes> newBlock();

}  // namespace velt
