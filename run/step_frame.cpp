#include "run/step_frame.h"

#include <algorithm>

#include "console/console.h"
#include "console/texts.h"

namespace velt {

namespace {

// Blocks this large make the few transfers that start or end inside a page cost next to
// nothing, which matters because most record sizes leave no block page-aligned. Page-aligned
// buffers, as the kernel copies whole pages fastest.
alignas(4096) std::uint8_t oldBytes[BlockBytes];
alignas(4096) std::uint8_t newBytes[2 * BlockBytes];

}  // namespace

std::span<std::uint8_t, BlockBytes> oldBlock() { return oldBytes; }
std::span<std::uint8_t, 2 * BlockBytes> newBlock() { return newBytes; }

void convertAllRecords(RecordFile& old, RecordFile& out, BlockConverter convert) {
  const std::size_t recordsPerBlock = std::min(sizeof oldBytes / old.recordSize, sizeof newBytes / out.recordSize);
  for (;;) {
    const std::size_t records = old.readBlock(oldBytes, recordsPerBlock, CheckSite::ReadRecord);
    const bool atEnd = records == 0 || old.endsInPartRecord();
    if (records > 0) {
      convert(oldBytes, newBytes, records);
      out.writeBlock(newBytes, records, CheckSite::WriteRecord);
    }
    if (!atEnd) continue;
    // A part-record or records of a file that someone wrote meanwhile: the change is the cause.
    old.endIfChanged(CheckSite::OldRecordsChanged);
    old.endOnPartRecord(CheckSite::ReadRecord);
    return;
  }
}

void convertKeywords(RecordFile& old, RecordFile& out) {
  out.write(KeywordFrameRecord, CheckSite::WriteLeadingZeroRecord);
  convertAllRecords(old, out, convertKeywordRecords);
  out.write(KeywordFrameRecord, CheckSite::WriteTrailingZeroRecord);
}

void copyFile(const char* oldName, const char* newName) {
  RecordFile old;
  RecordFile out;
  old.bind(oldName);
  old.open(1, CheckSite::OpenCopySource);
  out.bind(newName);
  out.create(1, CheckSite::CreateCopyTarget, old.file);
  const std::int64_t bytes = old.size(CheckSite::QueryCopySize);
  console::writeText(texts::CopyLineStart);
  console::writeNumber(bytes);
  console::writeText(texts::CopyLineEnd);
  console::endLine();
  // The loop ends on the first empty read; it never relies on the size shown above. A write
  // that stores less than was read (a full disk) is a failure, not the end of the copy.
  std::size_t got = 0;
  do {
    got = old.readBlock(oldBytes, sizeof oldBytes, CheckSite::ReadCopyBlock);
    out.writeBlock(oldBytes, got, CheckSite::WriteCopyBlock);
  } while (got > 0);
  // Someone who wrote the old file meanwhile has made the copy's content a chance mixture.
  old.endIfChanged(CheckSite::CopySourceChanged);
  // The completion line that follows means the copy is on the disk.
  out.flush(CheckSite::FlushCopyTarget);
  old.close(CheckSite::CloseCopySource);
  out.close(CheckSite::CloseCopyTarget);
}

}  // namespace velt
