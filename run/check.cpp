#include "run/check.h"

#include <cstdio>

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
constexpr std::size_t ShownMended = 5;

// What reading one old file found.
struct OldFinding {
  char name[MaxNameLength + 1] = {};
  bool read = false;
  std::int64_t records = 0;  // whole records; bytes for a copied file
  std::size_t partBytes = 0;
  std::int64_t mended = 0;
  std::int64_t firstMended[ShownMended] = {};
  // The status its open gives the conversion.
  int status = CompleteStatus;
};

// What the create of one new name would meet.
struct NewFinding {
  // The create's refusal, or 28 where the step's first write goes to the full device.
  int status = CompleteStatus;
  // Written as it is, taking no space of the disk: a device or a FIFO.
  bool takesNoSpace = false;
  // The storage that emptying or replacing the existing file frees: a file of this name alone.
  std::uint64_t reusableBytes = 0;
};

void writeCause(const char* name, os::Error error) {
  PendingFailure failure;
  failure.error = error;
  std::snprintf(failure.name, sizeof failure.name, "%s", name);
  char text[ReportLineRoom];
  formatFailureCause(text, failure);
  console::writeLine(text);
}

void writeCount(std::int64_t count, const char* one, const char* many) {
  console::writeNumber(count);
  console::writeText(count == 1 ? one : many);
}

bool isCopy(const ConversionStep& step) { return step.kind == StepKind::ByteCopy; }

// A record with a text whose length byte is above its room: the conversion keeps the room's
// characters, so the text is cut where the damaged length would have it longer.
bool hasOverlongText(const ConversionStep& step, const Byte* record) {
  if (step.oldSize == OldEntrySize) return record[0] > ShortTextRoom || record[1 + ShortTextRoom] > LongTextRoom;
  if (step.oldSize == OldNoteSize) return record[0] > OldNoteRoom;
  return false;
}

bool mayHoldOverlongTexts(const ConversionStep& step) {
  return step.kind == StepKind::RecordConversion && (step.oldSize == OldEntrySize || step.oldSize == OldNoteSize);
}

// The kind of what an old name leads to, by its exact name or its one case variant; a name that
// cannot be looked at is left to the open, which reports why.
os::FileKind oldFileKind(const char* name, char (&found)[MaxNameLength + 1]) {
  std::snprintf(found, sizeof found, "%s", name);
  os::FileKind kind = os::FileKind::Missing;
  if (os::kindOfName(name, kind) || kind != os::FileKind::Missing) return kind;
  if (os::findIgnoringCase(name, found, sizeof found) != os::NameMatch::One) return os::FileKind::Missing;
  if (os::kindOfName(found, kind)) return os::FileKind::Missing;
  return kind;
}

void readWhole(const ConversionStep& step, RecordFile& old, OldFinding& finding) {
  const auto block = oldBlock();
  const std::size_t recordSize = isCopy(step) ? 1 : step.oldSize;
  const std::size_t perBlock = block.size() / recordSize;
  const bool scan = mayHoldOverlongTexts(step);
  for (;;) {
    const std::size_t records =
        old.readBlock(block.data(), perBlock, isCopy(step) ? CheckSite::ReadCopyBlock : CheckSite::ReadRecord);
    for (std::size_t i = 0; scan && i < records; ++i) {
      if (!hasOverlongText(step, block.data() + i * recordSize)) continue;
      if (finding.mended < static_cast<std::int64_t>(ShownMended))
        finding.firstMended[finding.mended] = finding.records + static_cast<std::int64_t>(i) + 1;
      ++finding.mended;
    }
    finding.records += static_cast<std::int64_t>(records);
    // A block that is not full was cut by the end of the file.
    if (records < perBlock) break;
  }
  finding.partBytes = old.partRecordBytes;
}

void writeOldLine(const ConversionStep& step, const OldFinding& finding) {
  console::writeText(texts::Indent);
  console::writeText(finding.name);
  console::writeText(texts::NameEnd);
  if (isCopy(step)) {
    writeCount(finding.records, texts::OneByte, texts::ManyBytes);
    return console::endLine();
  }
  writeCount(finding.records * static_cast<std::int64_t>(step.oldSize) + static_cast<std::int64_t>(finding.partBytes),
             texts::OneByteAndMore, texts::ManyBytesAndMore);
  writeCount(finding.records, texts::OneRecord, texts::ManyRecords);
  if (finding.partBytes != 0) {
    console::writeText(texts::PartRecordStart);
    writeCount(static_cast<std::int64_t>(finding.partBytes), texts::OneByte, texts::ManyBytes);
    console::writeText(texts::PartRecordEnd);
  }
  if (finding.mended != 0) {
    console::writeText(texts::ListSeparator);
    writeCount(finding.mended, texts::OneRecord, texts::ManyRecords);
    console::writeText(texts::OverlongTextsStart);
    for (std::int64_t i = 0; i < finding.mended && i < static_cast<std::int64_t>(ShownMended); ++i) {
      if (i > 0) console::writeText(texts::ListSeparator);
      console::writeNumber(finding.firstMended[i]);
    }
    console::writeText(finding.mended > static_cast<std::int64_t>(ShownMended) ? texts::OverlongTextsMore
                                                                               : texts::OverlongTextsEnd);
  }
  console::endLine();
}

// Opens and reads one old file whole, as its step would, and leaves it open for the check of
// its new name, which is made from it. An I/O error of the open or a read ends the program with
// the failure report at the step's place.
OldFinding checkOldFile(const ConversionStep& step, RecordFile& old) {
  OldFinding finding;
  if (oldFileKind(step.oldName, finding.name) == os::FileKind::Other) {
    // A FIFO's data would be gone for the conversion; a device may never end.
    console::writeText(texts::Indent);
    console::writeText(finding.name);
    console::writeLine(texts::OldFileNotReadEnd);
    return finding;
  }
  old.bind(step.oldName);
  const CheckSite openSite = isCopy(step) ? CheckSite::OpenCopySource : CheckSite::OpenOldRecords;
  if (const PendingFailure failure = old.tryOpen(isCopy(step) ? 1 : step.oldSize); failure.error) {
    if (failure.error.number == InputOutputError) reportIoFailure(failure, openSite);
    char text[ReportLineRoom];
    formatFailureCause(text, failure);
    console::writeLine(text);
    finding.status = step.missingOldFileAborts ? AbortStatus : failure.error.number;
    return finding;
  }
  std::snprintf(finding.name, sizeof finding.name, "%.*s", static_cast<int>(MaxNameLength), old.name);
  readWhole(step, old, finding);
  finding.read = true;
  writeOldLine(step, finding);
  return finding;
}

void writeNewLine(const char* name, const char* text) {
  console::writeText(texts::Indent);
  console::writeText(name);
  console::writeText(texts::NameEnd);
  console::writeLine(text);
}

std::uint64_t newBytes(const ConversionStep& step, const OldFinding& old) {
  const auto records = static_cast<std::uint64_t>(old.records);
  if (isCopy(step)) return records;
  const std::uint64_t framing = step.kind == StepKind::KeywordConversion ? 2 * sizeof KeywordFrameRecord : 0;
  return records * step.newSize + framing;
}

// Whether the conversion's step writes anything into its new file: the keyword index always has
// its zero records; an old file that is not read (a FIFO) is taken to deliver data.
bool writesAnything(const ConversionStep& step, const OldFinding& old) { return !old.read || newBytes(step, old) > 0; }

// What the create of a new name would meet, judged by the create's own rules (the refusal that
// refusalOfNewName() finds) and shown under the name the create would write, with its cause as
// the failure report's second line would give it. Where the create goes ahead, what the name
// leads to: nothing yet, a file that is emptied or replaced, or a device or FIFO written as it
// is (the full device ends the step at its first write with 28). An I/O error ends the program
// with the failure report at the create's place.
NewFinding checkNewName(const ConversionStep& step, const OldFinding& old, const RecordFile& oldFile) {
  NewFinding finding;
  const PendingFailure refusal = refusalOfNewName(step.newName, oldFile.file);
  const char* name = refusal.name;
  const CheckSite createSite = isCopy(step) ? CheckSite::CreateCopyTarget : CheckSite::CreateNewRecords;
  const auto refuse = [&](const PendingFailure& failure) {
    endOnFailure(name, failure.error.number == InputOutputError ? failure.error : os::Error{}, createSite);
    char text[ReportLineRoom];
    formatFailureCause(text, failure);
    console::writeLine(text);
    finding.status = failure.error.number;
    return finding;
  };
  const auto refuseWith = [&](os::Error error) {
    PendingFailure failure;
    failure.error = error;
    std::snprintf(failure.name, sizeof failure.name, "%s", name);
    return refuse(failure);
  };
  if (refusal.error) return refuse(refusal);
  os::FileKind kind = os::FileKind::Missing;
  if (const os::Error error = os::kindOfName(name, kind)) return refuseWith(error);
  switch (kind) {
    case os::FileKind::Missing:
      writeNewLine(name, texts::NewFileCreated);
      return finding;
    case os::FileKind::Directory:
      return refuseWith(os::Error{IsADirectory, 0});
    case os::FileKind::Other: {
      finding.takesNoSpace = true;
      bool full = false;
      if (const os::Error error = os::leadsToFullDevice(name, full)) return refuseWith(error);
      if (full && writesAnything(step, old)) {
        // What the report of the step's first write would say.
        writeCause(name, os::Error{DiskFull, 0});
        finding.status = DiskFull;
        return finding;
      }
      writeNewLine(name, texts::NewFileWrittenAsItIs);
      return finding;
    }
    case os::FileKind::Regular:
      break;
  }
  // Emptied in place or replaced by a fresh file (it has other names, another owner or wider
  // read access): either way, a file of this name alone frees its blocks before the new one is
  // written, and one with other names keeps them for those names.
  os::Stored stored;
  if (!os::storedSize(name, stored) && stored.soleName) finding.reusableBytes = stored.bytes;
  writeNewLine(name, texts::NewFileOverwritten);
  return finding;
}

// The blocks the new files need against the blocks free to this user and those that the
// existing new files of one name hold, which emptying or replacing them frees; 28 where that is
// too little.
int checkSpace(const OldFinding (&old)[StepCount], const NewFinding (&created)[StepCount]) {
  os::Space space;
  if (const os::Error error = os::freeSpace(space)) {
    writeCause(texts::SpaceName, error);
    return CompleteStatus;
  }
  std::uint64_t needed = 0, available = space.freeBlocks;
  const auto steps = conversionSteps();
  for (std::size_t i = 0; i < StepCount; ++i) {
    if (!created[i].takesNoSpace) needed += (newBytes(steps[i], old[i]) + space.blockBytes - 1) / space.blockBytes;
    available += created[i].reusableBytes / space.blockBytes;
  }
  console::writeText(texts::SpaceLineStart);
  writeCount(static_cast<std::int64_t>(needed), texts::OneBlock, texts::ManyBlocks);
  console::writeText(texts::BlockSizeStart);
  console::writeNumber(static_cast<std::int64_t>(space.blockBytes));
  console::writeText(needed > available ? texts::SpaceTooLittle : texts::SpaceEnough);
  console::writeNumber(static_cast<std::int64_t>(available));
  console::writeText(texts::SpaceLineEnd);
  console::endLine();
  return needed > available ? DiskFull : CompleteStatus;
}

void writeVerdict(int status) {
  if (status == CompleteStatus) return console::writeLine(texts::ConversionPossibleLine);
  if (status == AbortStatus) return console::writeLine(texts::ConversionWouldAbortLine);
  console::writeText(texts::ConversionWouldFailStart);
  console::writeNumber(status);
  console::writeText(texts::ConversionWouldFailEnd);
  console::endLine();
}

}  // namespace

int checkFolder() {
  // Under the run lock, so that no conversion writes the files while they are looked at.
  endOnFailure(WorkingDirectory, os::lockDirectory(), CheckSite::LockDirectory);
  const auto steps = conversionSteps();
  protectOldFiles();

  OldFinding old[StepCount];
  NewFinding created[StepCount];
  console::writeLine(texts::OldFilesLine);
  RecordFile oldFiles[StepCount];
  for (std::size_t i = 0; i < StepCount; ++i) old[i] = checkOldFile(steps[i], oldFiles[i]);
  console::writeLine(texts::NewFilesLine);
  for (std::size_t i = 0; i < StepCount; ++i) created[i] = checkNewName(steps[i], old[i], oldFiles[i]);
  for (std::size_t i = 0; i < StepCount; ++i) {
    if (!old[i].read) continue;
    oldFiles[i].close(isCopy(steps[i]) ? CheckSite::CloseCopySource : CheckSite::CloseOldRecords);
  }
  const int space = checkSpace(old, created);

  // The status the conversion would end with: the first in its order.
  int status = CompleteStatus;
  for (std::size_t i = 0; i < StepCount && status == CompleteStatus; ++i) {
    status = old[i].status != CompleteStatus ? old[i].status : created[i].status;
    if (status == CompleteStatus && old[i].partBytes != 0) status = ShortRead;
  }
  if (status == CompleteStatus) status = space;
  writeVerdict(status);
  return status;
}

}  // namespace velt
