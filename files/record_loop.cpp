#include "files/record_loop.h"

#include <algorithm>

namespace velt {

namespace {

// Fixed buffers, whatever the size of the files: no transfer moves more than MaxBlockBytes.
std::uint8_t oldBlock[MaxBlockBytes];
std::uint8_t newBlock[MaxBlockBytes];

}  // namespace

void convertAllRecords(RecordFile& old, RecordFile& out, BlockConverter convert) {
  const std::size_t recordsPerBlock = MaxBlockBytes / std::max(old.recordSize, out.recordSize);
  for (;;) {
    const std::size_t records = old.readBlock(oldBlock, recordsPerBlock);
    checkIo(CheckSite::ReadRecord);
    if (records == 0 && !old.endsInPartRecord()) return;
    convert(oldBlock, newBlock, records);
    out.writeBlock(newBlock, records);
    checkIo(CheckSite::WriteRecord);
    if (old.endsInPartRecord()) old.failOnPartRecord();
    checkIo(CheckSite::ReadRecord);
  }
}

}  // namespace velt
