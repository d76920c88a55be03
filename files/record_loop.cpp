#include "files/record_loop.h"

#include <algorithm>

namespace velt {

namespace {

// Fixed buffers, whatever the size of the files: a block of old records fills at most
// BlockBytes, its new records at most twice that (the widest widening). Blocks this
// large make the few transfers that start or end inside a page cost next to nothing, which
// matters because most record sizes leave no block page-aligned. Page-aligned buffers, as the
// kernel copies whole pages fastest.
alignas(4096) std::uint8_t oldBlock[BlockBytes];
alignas(4096) std::uint8_t newBlock[2 * BlockBytes];

}  // namespace

void convertAllRecords(RecordFile& old, RecordFile& out, BlockConverter convert) {
  const std::size_t recordsPerBlock = std::min(sizeof oldBlock / old.recordSize, sizeof newBlock / out.recordSize);
  for (;;) {
    const std::size_t records = old.readBlock(oldBlock, recordsPerBlock);
    checkIo(CheckSite::ReadRecord);
    const bool atEnd = records == 0 || old.endsInPartRecord();
    if (records > 0) {
      convert(oldBlock, newBlock, records);
      out.writeBlock(newBlock, records);
      checkIo(CheckSite::WriteRecord);
    }
    if (!atEnd) continue;
    // A part-record or records of a file that someone wrote meanwhile: the change is the cause.
    old.failIfChanged();
    checkIo(CheckSite::OldRecordsChanged);
    if (old.endsInPartRecord()) old.failOnPartRecord();
    checkIo(CheckSite::ReadRecord);
    return;
  }
}

std::span<std::uint8_t, BlockBytes> blockBuffer() { return oldBlock; }

}  // namespace velt
