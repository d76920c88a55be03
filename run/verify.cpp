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

// The old records are read through the step frame's old block, as in the conversion, and then
// converted and compared piece by piece: each piece's converted records at the start of the
// new block and the new file's bytes right behind them. So a verification touches little more
// of the buffers than a block of old bytes, whatever the file sizes, and each piece is compared
// while it is still in the cache.
inline constexpr std::size_t PieceBytes = 64 * 1024;
static_assert(PieceBytes >= widestNewRecord() && 2 * PieceBytes <= 2 * BlockBytes);

Byte* convertedPiece() { return newBlock().data(); }
Byte* foundPiece() { return newBlock().data() + PieceBytes; }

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
  // Bytes of the new file beyond all that is expected, once all is compared.
  std::uint64_t beyond = 0;

  // Whether the answer is known: after the first difference or the end of the new file, the
  // expected bytes are only counted.
  bool decided() const { return foundEnded || differs; }

  // The next count bytes the new file must hold, at most a piece, beginning at a record's start.
  void expect(const Byte* expected, std::size_t count) {
    if (!decided()) {
      const std::size_t got = found.readBlock(foundPiece(), count, FailurePlace::ReadNewFile);
      if (got < count) foundEnded = true;
      const std::size_t at = firstMeaningfulDifference(*step.kind, expected, foundPiece(), got);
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
    if (decided()) return 0;
    std::uint64_t beyond = 0;
    for (;;) {
      const std::size_t got = found.readBlock(foundPiece(), PieceBytes, FailurePlace::ReadNewFile);
      beyond += got;
      if (got < PieceBytes) return beyond;
    }
  }
};

// A difference in length, in records where it is whole records.
void writeLengthDifference(const ConversionStep& step, std::uint64_t bytes, const char* way) {
  console::writeText(way);
  if (step.kind->countedInRecords && bytes % step.kind->newSize == 0) {
    writeCount(static_cast<std::int64_t>(bytes / step.kind->newSize), texts::OneRecord, texts::ManyRecords);
  } else {
    writeCount(static_cast<std::int64_t>(bytes), texts::OneByte, texts::ManyBytes);
  }
}

// Reads the old file to its end, converting it block by block, and compares; then reads what
// the new file holds beyond.
void compareToTheEnd(Comparison& comparison, RecordFile& old) {
  const RecordKind& kind = *comparison.step.kind;
  const auto expectZeroRecords = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) comparison.expect(ZeroRecord, kind.newSize);
  };
  expectZeroRecords(kind.zeroRecordsBefore);
  readOldFile(comparison.step, old, [&](std::size_t records) {
    // A piece holds whole new records.
    const std::size_t perPiece = PieceBytes / kind.newSize;
    for (std::size_t done = 0; done < records; done += perPiece) {
      const std::size_t piece = std::min(perPiece, records - done);
      if (comparison.decided()) {
        comparison.expectedBytes += piece * kind.newSize;
      } else {
        comparison.expect(kind.convertRecords(oldBlock().data() + done * kind.oldSize, convertedPiece(), piece),
                          piece * kind.newSize);
      }
    }
  });
  // A conversion that met a part-record ended before the zero records behind.
  if (old.partRecordBytes == 0) expectZeroRecords(kind.zeroRecordsAfter);
  comparison.beyond = comparison.bytesBeyond();
}

// The new file's line: where it first differs, by how much it is too short or too long, the
// part-record that ended the conversion, or that it agrees. Returns whether it agrees.
bool writeComparisonLine(const Comparison& comparison, const RecordFile& old) {
  const ConversionStep& step = comparison.step;
  console::writeText(comparison.found.name);
  bool agrees = false;
  if (comparison.differs) {
    console::writeText(texts::DiffersStart);
    if (step.kind->countedInRecords) {
      console::writeText(texts::DiffersRecord);
      console::writeNumber(static_cast<std::int64_t>(comparison.differenceAt / step.kind->newSize + 1));
      console::writeText(texts::ListSeparator);
    }
    console::writeText(texts::DiffersByte);
    console::writeNumber(static_cast<std::int64_t>(comparison.differenceAt));
  } else if (comparison.foundBytes < comparison.expectedBytes) {
    writeLengthDifference(step, comparison.expectedBytes - comparison.foundBytes, texts::TooShortBy);
  } else if (comparison.beyond != 0) {
    writeLengthDifference(step, comparison.beyond, texts::TooLongBy);
  } else if (old.partRecordBytes != 0) {
    console::writeText(texts::IncompleteStart);
    console::writeText(old.name);
    console::writeText(texts::IncompleteOldFile);
    writeCount(static_cast<std::int64_t>(old.partRecordBytes), texts::OneByte, texts::ManyBytes);
    console::writeText(texts::IncompleteEnd);
  } else {
    agrees = true;
    console::writeText(texts::AgreesStart);
    if (step.kind->countedInRecords) {
      writeCount(static_cast<std::int64_t>(comparison.expectedBytes / step.kind->newSize), texts::OneRecordEnd,
                 texts::ManyRecordsEnd);
    } else {
      writeCount(static_cast<std::int64_t>(comparison.expectedBytes), texts::OneByteEnd, texts::ManyBytesEnd);
    }
  }
  console::endLine();
  return agrees;
}

// Compares a new file with what its old file gives. Returns whether it agrees, after its line.
bool compareFiles(const ConversionStep& step, RecordFile& old, RecordFile& found) {
  Comparison comparison{step, found};
  compareToTheEnd(comparison, old);
  return writeComparisonLine(comparison, old);
}

void writeNameLine(const char* name, const char* text) {
  console::writeText(name);
  console::writeLine(text);
}

enum class Finding { Agrees, Missing, Differs };

// The cause as the report words it, without its indent.
void writeCauseLine(const PendingFailure& failure) {
  char text[ReportLineRoom];
  formatFailureCause(text, failure);
  console::writeLine(text + 2);
}

// Opens the new file of a step for reading. A missing one, a directory, a FIFO or a device, a
// name the conversion refuses to write (a link, an old file, the console output), and a name of
// several case variants is a line and no agreement; any other failure ends the program.
Finding openNewFile(const ConversionStep& step, const RecordFile& old, RecordFile& found) {
  found.bind(step.newName);
  os::FileKind kind = os::FileKind::Missing;
  endOnFailure(step.newName, os::kindOfName(step.newName, kind), FailurePlace::ReadNewFile);
  // Reading a FIFO would take its data from another reader, or wait for ever.
  if (kind == os::FileKind::Other || kind == os::FileKind::Device) {
    writeNameLine(step.newName, texts::NewFileNotRegular);
    return Finding::Differs;
  }
  // What the conversion would not write is no new file of it, whatever it holds: a link to the
  // old file would agree, and removing the old files would lose them.
  if (kind == os::FileKind::Regular) {
    if (const NewFilePlan plan = planNewFile(step.newName, old.file); plan.refusal.error.number == SameFile) {
      writeCauseLine(plan.refusal);
      return Finding::Differs;
    }
  }
  const PendingFailure failure = found.tryOpen(1);
  if (!failure.error) return Finding::Agrees;
  if (failure.error.number == NoSuchFile && !failure.ambiguousName) {
    writeNameLine(step.newName, texts::NewFileMissing);
    return Finding::Missing;
  } else if (failure.error.number == IsADirectory || failure.ambiguousName) {
    writeCauseLine(failure);
  } else {
    reportIoFailure(failure, FailurePlace::ReadNewFile);
  }
  return Finding::Differs;
}

// Whether the old name (or its one other letter case) leads to a FIFO or a device, which is not
// read, as in the check: a FIFO's data would be gone for the conversion, a device may never end.
bool oldFileIsNotRead(const ConversionStep& step) {
  os::OldNameLook look;
  if (os::lookAtOldName(step.oldName, look)) return false;
  if (look.kind != os::FileKind::Other && look.kind != os::FileKind::Device) return false;
  console::writeText(look.name);
  console::writeLine(texts::VerifiedOldFileNotRead);
  return true;
}

Finding verifyStep(const ConversionStep& step) {
  if (oldFileIsNotRead(step)) return Finding::Differs;
  RecordFile old;
  RecordFile found;
  old.bind(step.oldName);
  old.open(step.kind->oldSize, step.places.openOld);
  Finding finding = openNewFile(step, old, found);
  if (finding == Finding::Agrees) {
    if (!compareFiles(step, old, found)) finding = Finding::Differs;
    found.close(FailurePlace::ReadNewFile);
  }
  old.close(step.places.closeOld);
  return finding;
}

}  // namespace

int verifyFolder(const RunOptions&) {
  // Under the run lock, so that no conversion writes the files while they are compared.
  lockWorkingDirectory();
  int missing = 0;
  int differing = 0;
  for (const ConversionStep& step : conversionSteps()) {
    const Finding finding = verifyStep(step);
    missing += finding == Finding::Missing ? 1 : 0;
    differing += finding == Finding::Differs ? 1 : 0;
  }
  if (missing == 0 && differing == 0) {
    console::writeLine(texts::AllAgreeLine);
    return CompleteStatus;
  }
  // "9 neue Dateien fehlen", "1 neue Datei stimmt nicht", "1 neue Datei fehlt, 2 stimmen nicht".
  const int first = missing != 0 ? missing : differing;
  console::writeNumber(first);
  console::writeText(first == 1 ? texts::OneNewFile : texts::ManyNewFiles);
  if (missing != 0) console::writeText(missing == 1 ? texts::OneMissing : texts::ManyMissing);
  if (missing != 0 && differing != 0) {
    console::writeText(texts::ListSeparator);
    console::writeNumber(differing);
    console::writeText(" ");
  }
  if (differing != 0) console::writeText(differing == 1 ? texts::OneDiffers : texts::ManyDiffer);
  console::endLine();
  return NewFilesDiffer;
}

}  // namespace velt
