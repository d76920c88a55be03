#include "run/verify.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/texts.h"
#include "convert/records.h"
#include "files/io_failure.h"
#include "files/record_file.h"
#include "os/os.h"
#include "run/folders.h"
#include "run/step_frame.h"
#include "run/steps.h"

namespace velt {

namespace {

// The old records are read and converted through the step frame's buffers, as in the
// conversion; the new file's bytes, which the conversion never reads, need a buffer of the same
// size as the converted ones. Fixed, whatever the file sizes.
alignas(4096) Byte foundBlock[2 * BlockBytes];

using console::writeCount;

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
      const std::size_t got = found.readBlock(foundBlock, count, FailurePlace::ReadNewFile);
      if (got < count) foundEnded = true;
      const std::size_t at = firstMeaningfulDifference(step.kind, expected, foundBlock, got);
      if (at != NoMeaningfulDifference) {
        differs = true;
        differenceAt = expectedBytes + at;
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
      const std::size_t got = found.readBlock(foundBlock, sizeof foundBlock, FailurePlace::ReadNewFile);
      beyond += got;
      if (got < sizeof foundBlock) return beyond;
    }
  }
};

// A difference in length, in records where it is whole records.
void writeLengthDifference(const ConversionStep& step, std::uint64_t bytes, const char* way) {
  console::writeText(way);
  if (!isCopy(step) && bytes % step.kind->newSize == 0) {
    writeCount(static_cast<std::int64_t>(bytes / step.kind->newSize), texts::OneRecord, texts::ManyRecords);
  } else {
    writeCount(static_cast<std::int64_t>(bytes), texts::OneByte, texts::ManyBytes);
  }
}

// Reads the old file to its end, converting it block by block, and compares. Returns whether
// the new file agrees, after its line.
bool compareFiles(const ConversionStep& step, RecordFile& old, RecordFile& found) {
  Comparison comparison{step, found};
  const RecordKind* kind = step.kind;
  const auto expectZeroRecords = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) comparison.expect(ZeroRecord, kind->newSize);
  };
  if (kind != nullptr) expectZeroRecords(kind->zeroRecordsBefore);
  readOldFile(step, old, [&](std::size_t records) {
    if (kind == nullptr) return comparison.expect(oldBlock().data(), records);
    kind->convertRecords(oldBlock().data(), newBlock().data(), records);
    comparison.expect(newBlock().data(), records * kind->newSize);
  });
  const std::size_t partBytes = old.partRecordBytes;
  // A conversion that met a part-record ended before the zero records behind.
  if (kind != nullptr && partBytes == 0) expectZeroRecords(kind->zeroRecordsAfter);
  const std::uint64_t beyond = comparison.bytesBeyond();

  console::writeText(found.name);
  bool agrees = false;
  if (comparison.differs) {
    console::writeText(texts::DiffersStart);
    if (!isCopy(step)) {
      console::writeText(texts::DiffersRecord);
      console::writeNumber(static_cast<std::int64_t>(comparison.differenceAt / step.kind->newSize + 1));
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
    writeCount(static_cast<std::int64_t>(partBytes), texts::OneByte, texts::ManyBytes);
    console::writeText(texts::IncompleteEnd);
  } else {
    agrees = true;
    console::writeText(texts::AgreesStart);
    if (isCopy(step)) {
      writeCount(static_cast<std::int64_t>(comparison.expectedBytes), texts::OneByteEnd, texts::ManyBytesEnd);
    } else {
      writeCount(static_cast<std::int64_t>(comparison.expectedBytes / step.kind->newSize), texts::OneRecordEnd,
                 texts::ManyRecordsEnd);
    }
  }
  console::endLine();
  return agrees;
}

void writeNameLine(const char* name, const char* text) {
  console::writeText(name);
  console::writeLine(text);
}

// The cause as the report words it, without its indent.
void writeCauseLine(const PendingFailure& failure) {
  char text[ReportLineRoom];
  formatFailureCause(text, failure);
  console::writeLine(text + 2);
}

// Opens the new file of a step for reading. A missing one, a directory, a FIFO or a device, a
// name the conversion refuses to write (a link, an old file, the console output), and a name of
// several case variants is a line and no agreement; any other failure ends the program.
bool openNewFile(const ConversionStep& step, const RecordFile& old, RecordFile& found) {
  found.bind(step.newName);
  os::FileKind kind = os::FileKind::Missing;
  endOnFailure(step.newName, os::kindOfName(step.newName, kind), FailurePlace::ReadNewFile);
  // Reading a FIFO would take its data from another reader, or wait for ever.
  if (kind == os::FileKind::Other || kind == os::FileKind::Device) {
    writeNameLine(step.newName, texts::NewFileNotRegular);
    return false;
  }
  // What the conversion would not write is no new file of it, whatever it holds: a link to the
  // old file would agree, and removing the old files would lose them.
  if (kind == os::FileKind::Regular) {
    if (const NewFilePlan plan = planNewFile(step.newName, old.file); plan.refusal.error.number == SameFile) {
      writeCauseLine(plan.refusal);
      return false;
    }
  }
  const PendingFailure failure = found.tryOpen(1);
  if (!failure.error) return true;
  if (failure.error.number == NoSuchFile && !failure.ambiguousName) {
    writeNameLine(step.newName, texts::NewFileMissing);
  } else if (failure.error.number == IsADirectory || failure.ambiguousName) {
    writeCauseLine(failure);
  } else {
    reportIoFailure(failure, FailurePlace::ReadNewFile);
  }
  return false;
}

// Whether the old name (or its one other letter case) leads to a FIFO or a device, which is not
// read, as in the check: a FIFO's data would be gone for the conversion, a device may never end.
bool oldFileIsNotRead(const ConversionStep& step) {
  char found[MaxNameLength + 1] = {};
  os::FileKind kind = os::FileKind::Missing;
  if (os::kindOfName(step.oldName, kind)) return false;
  if (kind == os::FileKind::Missing && os::findIgnoringCase(step.oldName, found, sizeof found) == os::NameMatch::One &&
      os::kindOfName(found, kind))
    return false;
  if (kind != os::FileKind::Other && kind != os::FileKind::Device) return false;
  console::writeText(found[0] != '\0' ? found : step.oldName);
  console::writeLine(texts::VerifiedOldFileNotRead);
  return true;
}

bool verifyStep(const ConversionStep& step) {
  if (oldFileIsNotRead(step)) return false;
  RecordFile old;
  RecordFile found;
  old.bind(step.oldName);
  old.open(oldRecordSize(step), step.places.openOld);
  bool agrees = openNewFile(step, old, found);
  if (agrees) {
    agrees = compareFiles(step, old, found);
    found.close(FailurePlace::ReadNewFile);
  }
  old.close(step.places.closeOld);
  return agrees;
}

}  // namespace

int verifyFolder() {
  // Under the run lock, so that no conversion writes the files while they are compared.
  lockWorkingDirectory();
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
