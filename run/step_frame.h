// The step frame: the one read loop over an old file, the move of a step's data from its old
// file to its new one, and the buffers they read and write through, which the check and the
// verification read through too. The converters they call are pure (convert/records.h); every
// file operation is here.
//
// An old file is read in blocks of as many whole records as fit BlockBytes; every record of a
// block is converted in memory, in file order, and the new records of the block are written in
// one call, so the n-th new record always comes from the n-th old record. A part-record at the
// end of the old file ends the run with error number 100 once all whole records before it are
// written.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "convert/records.h"
#include "files/record_file.h"
#include "run/steps.h"

namespace velt {

// The size of the buffer for old bytes.
inline constexpr std::size_t BlockBytes = 256 * 1024;

// The buffers, page-aligned, fixed whatever the size of the files: old bytes, and their
// converted records, which take at most twice the room (the widest widening). One step uses
// them at a time.
std::span<std::uint8_t, BlockBytes> oldBlock();
std::span<std::uint8_t, 2 * BlockBytes> newBlock();

// The whole old records of a step that one block holds, so that their new records fit the new
// block too.
constexpr std::size_t recordsPerBlock(const ConversionStep& step) {
  return std::min(BlockBytes / step.kind->oldSize, 2 * BlockBytes / step.kind->newSize);
}

// Reads the open old file of a step from where it stands to its end, block by block into
// oldBlock(), and hands each block's count of whole records to `take` (0 for a file that ends
// at a block's boundary). A block that is not full was cut by the end of the file: the last
// one. Bytes of a part-record behind the last whole record are then in old.partRecordBytes.
// A `take` that returns a bool stops the reading where it returns false (a comparison that has
// its answer).
template <typename Take>
void readOldFile(const ConversionStep& step, RecordFile& old, Take&& take) {
  const std::size_t perBlock = recordsPerBlock(step);
  for (;;) {
    const std::size_t records = old.readBlock(oldBlock().data(), perBlock, step.places.read);
    if constexpr (std::is_same_v<std::invoke_result_t<Take&, std::size_t>, bool>) {
      if (!take(records)) return;
    } else {
      take(records);
    }
    if (records < perBlock) return;
  }
}

// The all-zero new record that a kind may have in front of its converted records and behind
// them, as wide as the widest new record.
constexpr std::size_t widestNewRecord() {
  std::size_t widest = 0;
  for (const RecordKind* kind : RecordKinds) widest = std::max(widest, kind->newSize);
  return widest;
}
inline constexpr Byte ZeroRecord[widestNewRecord()] = {};

// Moves a step's data from its open old file to its open new one: the kind's zero records in
// front, every old record converted (copied bytes taken as they are), the end checked (an old file
// changed meanwhile, then a part-record), and the kind's zero records behind. Returns with both
// files open.
void moveStepData(const ConversionStep& step, RecordFile& old, RecordFile& out);

}  // namespace velt
