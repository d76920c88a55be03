#include "run/verify.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/texts.h"
#include "convert/records.h"
#include "files/io_failure.h"
#include "files/record_file.h"
#include "os/os.h"
#include "run/step_frame.h"
#include "run/steps.h"

namespace velt {

namespace {

constexpr const char* WorkingDirectory = ".";

// The old records are read and converted through the step frame's buffers, as in the
// conversion; the new file's bytes, which the conversion never reads, need a buffer of the same
// size as the converted ones. Fixed, whatever the file sizes.
alignas(4096) Byte foundBlock[2 * BlockBytes];

bool isCopy(const ConversionStep& step) { return step.kind == StepKind::ByteCopy; }

// A part of a new record that carries meaning: from offset, length bytes.
struct Span {
  std::size_t offset;
  std::size_t length;
};

// The bytes of a new record that carry meaning, read off the expected record: every byte but
// those behind a text's length. Returns how many spans it set.
std::size_t meaningfulSpans(const ConversionStep& step, const Byte* expected, Span (&spans)[3]) {
  if (step.kind == StepKind::RecordConversion && step.newSize == NewEntrySize) {
    constexpr std::size_t LongTextOffset = 1 + ShortTextRoom;
    spans[0] = {0, 1 + std::size_t{expected[0]}};
    spans[1] = {LongTextOffset, 1 + std::size_t{expected[LongTextOffset]}};
    spans[2] = {EntryNumbersOffset, 4 * EntryNumberCount};
    return 3;
  }
  if (step.kind == StepKind::RecordConversion && step.newSize == NewNoteSize) {
    spans[0] = {0, 1 + std::size_t{expected[0]}};
    return 1;
  }
  spans[0] = {0, step.newSize};
  return 1;
}

constexpr std::size_t NoDifference = static_cast<std::size_t>(-1);

// The first meaningful byte in which count found bytes differ from the expected ones, which
// begin at a record's start; NoDifference where only bytes behind texts differ.
std::size_t firstDifference(const ConversionStep& step, const Byte* expected, const Byte* found, std::size_t count) {
  if (isCopy(step)) return static_cast<std::size_t>(std::mismatch(expected, expected + count, found).first - expected);
  for (std::size_t start = 0; start < count; start += step.newSize) {
    Span spans[3];
    const std::size_t spanCount = meaningfulSpans(step, expected + start, spans);
    for (std::size_t k = 0; k < spanCount; ++k) {
      const std::size_t from = start + spans[k].offset;
      const std::size_t to = std::min(from + spans[k].length, count);
      for (std::size_t at = from; at < to; ++at)
        if (expected[at] != found[at]) return at;
    }
  }
  return NoDifference;
}

// One new file against what its old file gives, moved forward piece by piece.
struct Comparison {
  const ConversionStep& step;
  RecordFile& found;
  std::uint64_t expectedBytes = 0;
  std::uint64_t foundBytes = 0;
  bool foundEnded = false;
  bool differs = false;
  std::uint64_t differenceAt = 0;

  // The next count bytes the new file must hold, beginning at a record's start. After the first
  // difference or the end of the new file, only counted.
  void expect(const Byte* expected, std::size_t count) {
    if (!foundEnded && !differs) {
      const std::size_t got = found.readBlock(foundBlock, count, CheckSite::ReadNewFile);
      if (got < count) foundEnded = true;
      if (std::memcmp(expected, foundBlock, got) != 0) {
        const std::size_t at = firstDifference(step, expected, foundBlock, got);
        if (at != NoDifference) {
          differs = true;
          differenceAt = expectedBytes + at;
        }
      }
      foundBytes += got;
    }
    expectedBytes += count;
  }

  // Bytes of the new file beyond all that is expected.
  std::uint64_t bytesBeyond() {
    if (foundEnded || differs) return 0;
    std::uint64_t beyond = 0;
    for (;;) {
      const std::size_t got = found.readBlock(foundBlock, sizeof foundBlock, CheckSite::ReadNewFile);
      beyond += got;
      if (got < sizeof foundBlock) return beyond;
    }
  }
};

void writeCount(std::uint64_t count, const char* one, const char* many) {
  console::writeNumber(static_cast<std::int64_t>(count));
  console::writeText(count == 1 ? one : many);
}

// A difference in length, in records where it is whole records.
void writeLengthDifference(const ConversionStep& step, std::uint64_t bytes, const char* way) {
  console::writeText(way);
  if (!isCopy(step) && bytes % step.newSize == 0) {
    writeCount(bytes / step.newSize, texts::OneRecord, texts::ManyRecords);
  } else {
    writeCount(bytes, texts::OneByte, texts::ManyBytes);
  }
}

// Reads the old file to its end, converting it block by block, and compares. Returns whether
// the new file agrees, after its line.
bool compareFiles(const ConversionStep& step, RecordFile& old, RecordFile& found) {
  const auto oldBytes = oldBlock();
  const auto expectedBlock = newBlock();
  Comparison comparison{step, found};
  const bool keywords = step.kind == StepKind::KeywordConversion;
  const std::size_t perBlock =
      isCopy(step) ? oldBytes.size() : std::min(oldBytes.size() / step.oldSize, expectedBlock.size() / step.newSize);
  const CheckSite readSite = isCopy(step) ? CheckSite::ReadCopyBlock : CheckSite::ReadRecord;
  if (keywords) comparison.expect(KeywordFrameRecord, KeywordSize);
  for (;;) {
    const std::size_t records = old.readBlock(oldBytes.data(), perBlock, readSite);
    if (isCopy(step)) {
      comparison.expect(oldBytes.data(), records);
    } else {
      (keywords ? convertKeywordRecords : step.convert)(oldBytes.data(), expectedBlock.data(), records);
      comparison.expect(expectedBlock.data(), records * step.newSize);
    }
    if (records < perBlock) break;
  }
  const std::size_t partBytes = old.partRecordBytes;
  // A conversion that met a part-record ended before the keyword index's closing zero record.
  if (keywords && partBytes == 0) comparison.expect(KeywordFrameRecord, KeywordSize);
  const std::uint64_t beyond = comparison.bytesBeyond();

  console::writeText(found.name);
  bool agrees = false;
  if (comparison.differs) {
    console::writeText(texts::DiffersStart);
    if (!isCopy(step)) {
      console::writeText(texts::DiffersRecord);
      console::writeNumber(static_cast<std::int64_t>(comparison.differenceAt / step.newSize + 1));
      console::writeText(texts::ListSeparator);
    }
    console::writeText(texts::DiffersByte);
    console::writeNumber(static_cast<std::int64_t>(comparison.differenceAt));
  } else if (comparison.foundBytes < comparison.expectedBytes) {
    writeLengthDifference(step, comparison.expectedBytes - comparison.foundBytes, texts::TooShortBy);
  } else if (beyond != 0) {
    writeLengthDifference(step, beyond, texts::TooLongBy);
  } else if (partBytes != 0) {
    console::writeText(texts::IncompleteStart);
    console::writeText(old.name);
    console::writeText(texts::IncompleteOldFile);
    writeCount(partBytes, texts::OneByte, texts::ManyBytes);
    console::writeText(texts::IncompleteEnd);
  } else {
    agrees = true;
    console::writeText(texts::AgreesStart);
    if (isCopy(step)) {
      writeCount(comparison.expectedBytes, texts::OneByteEnd, texts::ManyBytesEnd);
    } else {
      writeCount(comparison.expectedBytes / step.newSize, texts::OneRecordEnd, texts::ManyRecordsEnd);
    }
  }
  console::endLine();
  return agrees;
}

void writeNameLine(const char* name, const char* text) {
  console::writeText(name);
  console::writeLine(text);
}

// Opens the new file of a step for reading. A missing one, a directory, a FIFO or a device, and
// a name of several case variants is a line and no agreement; any other failure ends the program.
bool openNewFile(const ConversionStep& step, RecordFile& found) {
  found.bind(step.newName);
  os::FileKind kind = os::FileKind::Missing;
  endOnFailure(step.newName, os::kindOfName(step.newName, kind), CheckSite::ReadNewFile);
  // Reading a FIFO would take its data from another reader, or wait for ever.
  if (kind == os::FileKind::Other) {
    writeNameLine(step.newName, texts::NewFileNotRegular);
    return false;
  }
  const PendingFailure failure = found.tryOpen(1);
  if (!failure.error) return true;
  if (failure.error.number == NoSuchFile && !failure.ambiguousName) {
    writeNameLine(step.newName, texts::NewFileMissing);
  } else if (failure.error.number == IsADirectory || failure.ambiguousName) {
    char text[ReportLineRoom];
    formatFailureCause(text, failure);
    // The cause as the report words it, without its indent.
    console::writeLine(text + 2);
  } else {
    reportIoFailure(failure, CheckSite::ReadNewFile);
  }
  return false;
}

bool verifyStep(const ConversionStep& step) {
  RecordFile old;
  RecordFile found;
  old.bind(step.oldName);
  old.open(isCopy(step) ? 1 : step.oldSize, isCopy(step) ? CheckSite::OpenCopySource : CheckSite::OpenOldRecords);
  bool agrees = openNewFile(step, found);
  if (agrees) {
    agrees = compareFiles(step, old, found);
    found.close(CheckSite::ReadNewFile);
  }
  old.close(isCopy(step) ? CheckSite::CloseCopySource : CheckSite::CloseOldRecords);
  return agrees;
}

}  // namespace

int verifyFolder() {
  // Under the run lock, so that no conversion writes the files while they are compared.
  endOnFailure(WorkingDirectory, os::lockDirectory(), CheckSite::LockDirectory);
  int differing = 0;
  for (const ConversionStep& step : conversionSteps()) differing += verifyStep(step) ? 0 : 1;
  if (differing == 0) {
    console::writeLine(texts::AllAgreeLine);
    return CompleteStatus;
  }
  console::writeNumber(differing);
  console::writeLine(differing == 1 ? texts::OneDiffersEnd : texts::ManyDifferEnd);
  return NewFilesDiffer;
}

}  // namespace velt
