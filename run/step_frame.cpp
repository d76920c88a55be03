#include "run/step_frame.h"

namespace velt {

namespace {

// Blocks this large make the few transfers that start or end inside a page cost next to
// nothing, which matters because most record sizes leave no block page-aligned. Page-aligned
// buffers, as the kernel copies whole pages fastest.
alignas(4096) std::uint8_t oldBytes[BlockBytes];
alignas(4096) std::uint8_t newBytes[2 * BlockBytes];

void writeZeroRecords(RecordFile& out, std::size_t count, FailurePlace place) {
  for (std::size_t i = 0; i < count; ++i) out.write(ZeroRecord, place);
}

}  // namespace

std::span<std::uint8_t, BlockBytes> oldBlock() { return oldBytes; }
std::span<std::uint8_t, 2 * BlockBytes> newBlock() { return newBytes; }

void moveStepData(const ConversionStep& step, RecordFile& old, RecordFile& out) {
  const RecordKind& kind = *step.kind;
  writeZeroRecords(out, kind.zeroRecordsBefore, step.places.writeZeroBefore);
  readOldFile(step, old, [&](std::size_t records) {
    out.writeBlock(kind.convertRecords(oldBytes, newBytes, records), records, step.places.write);
  });
  // A part-record or records of a file that someone wrote meanwhile: the change is the cause.
  old.endIfChanged(step.places.changed);
  old.endOnPartRecord(step.places.read);
  writeZeroRecords(out, kind.zeroRecordsAfter, step.places.writeZeroAfter);
}

}  // namespace velt
