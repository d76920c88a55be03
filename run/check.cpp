#include "run/check.h"

#include <cstdio>

#include "console/console.h"
#include "console/shown_name.h"
#include "console/texts.h"
#include "convert/records.h"
#include "files/io_failure.h"
#include "files/record_file.h"
#include "os/os.h"
#include "run/folders.h"
#include "run/own_output.h"
#include "run/step_frame.h"
#include "run/steps.h"

namespace velt {

namespace {

constexpr std::size_t ShownOverlong = 5;

// What reading one old file found.
struct OldFinding {
  char name[MaxNameLength + 1] = {};
  bool read = false;
  std::int64_t records = 0;  // whole records (of one byte for a copied file)
  std::size_t partBytes = 0;
  std::int64_t overlongRecords = 0;
  std::int64_t firstOverlong[ShownOverlong] = {};
  // The status its open gives the conversion.
  int status = CompleteStatus;
};

// What the create of one new name would meet.
struct NewFinding {
  // The create's refusal, or 28 where the step's first write goes to the full device or no
  // file can be created any more.
  int status = CompleteStatus;
  // Written as it is, taking no space of the disk: a device or a FIFO.
  bool takesNoSpace = false;
  // The storage that emptying or replacing the existing file frees: a file of this name alone.
  std::uint64_t reusableBytes = 0;
  // The create would find that the file system takes no more files (28).
  bool noFileLeft = false;
  // An existing file that holds data its old file does not give, or cannot be read: the
  // conversion would touch nothing (106).
  bool keptFromOverwriting = false;
};

// What the file system has left for the new files, taken step by step as the conversion takes
// it: the space line shows the blocks, and where no file can be created any more the create of
// the step that meets it fails with 28.
struct Room {
  // Where the file system could not be asked, nothing is counted and the space line says why.
  os::Error failure;
  os::Space space;
  std::uint64_t neededBlocks = 0;
  std::uint64_t availableBlocks = 0;
};

Room measureRoom() {
  Room room;
  room.failure = os::freeSpace(room.space);
  if (room.space.blockBytes == 0) room.space.blockBytes = 1;
  room.availableBlocks = room.space.freeBlocks;
  return room;
}

// One more file on the file system; false where none can be created.
bool takeFile(Room& room) {
  if (room.failure || !room.space.filesCounted) return true;
  if (room.space.freeFiles == 0) return false;
  --room.space.freeFiles;
  return true;
}

// A step's new file written with what emptying or replacing its old content frees; false where
// the disk fills before it is whole.
bool takeBlocks(Room& room, std::uint64_t bytes, std::uint64_t reusableBytes) {
  if (room.failure) return true;
  const std::uint64_t blockBytes = room.space.blockBytes;
  room.neededBlocks += (bytes + blockBytes - 1) / blockBytes;
  room.availableBlocks += reusableBytes / blockBytes;
  return room.neededBlocks <= room.availableBlocks;
}

void writeCause(const char* name, os::Error error) {
  char text[ReportLineRoom];
  formatFailureCause(text, failureOf(name, error));
  console::writeLine(text);
}

using console::writeCount;

void readWhole(const ConversionStep& step, RecordFile& old, OldFinding& finding) {
  const Byte* block = oldBlock().data();
  // Only a kind with texts can hold an overlong one.
  const bool scan = !step.kind->texts.empty();
  readOldFile(step, old, [&](std::size_t records) {
    for (std::size_t i = 0; scan && i < records; ++i) {
      if (!hasOverlongText(*step.kind, block + i * step.kind->oldSize)) continue;
      if (finding.overlongRecords < static_cast<std::int64_t>(ShownOverlong))
        finding.firstOverlong[finding.overlongRecords] = finding.records + static_cast<std::int64_t>(i) + 1;
      ++finding.overlongRecords;
    }
    finding.records += static_cast<std::int64_t>(records);
  });
  finding.partBytes = old.partRecordBytes;
}

// Where an old name is a link, where it leads: its target's rights do not tell who may reach it.
void writeLinkTarget(const char* name) {
  char target[256];
  os::linkTarget(name, target, sizeof target);
  if (target[0] == '\0') return;
  char shown[256];
  console::copyShownName(shown, sizeof shown, target);
  console::writeText(texts::LinkTargetStart);
  console::writeText(shown);
  console::writeText(texts::LinkTargetEnd);
}

// What the conversion does with texts longer than their room, and which records to look at in
// Velt afterwards: lines of their own, so that each fits 80 columns whatever the numbers.
void writeOverlongLines(const OldFinding& finding) {
  console::writeText(texts::OverlongTextsStart);
  console::writeNumber(finding.overlongRecords);
  console::writeLine(texts::OverlongTextsEnd);
  console::writeLine(texts::OverlongTextsLookLine);
  console::writeText(texts::OverlongNumbersStart);
  const auto shown = static_cast<std::int64_t>(ShownOverlong);
  for (std::int64_t i = 0; i < finding.overlongRecords && i < shown; ++i) {
    if (i > 0) console::writeText(texts::ListSeparator);
    console::writeNumber(finding.firstOverlong[i]);
  }
  if (finding.overlongRecords > shown) {
    console::writeText(texts::OverlongNumbersMoreStart);
    console::writeNumber(finding.overlongRecords - shown);
    console::writeText(texts::OverlongNumbersMoreEnd);
  }
  console::endLine();
}

void writeOldLine(const ConversionStep& step, const OldFinding& finding) {
  console::writeText(texts::Indent);
  console::writeText(finding.name);
  writeLinkTarget(finding.name);
  console::writeText(texts::NameEnd);
  if (!step.kind->countedInRecords) {
    writeCount(finding.records, texts::OneByte, texts::ManyBytes);
    return console::endLine();
  }
  writeCount(finding.records * static_cast<std::int64_t>(step.kind->oldSize) + static_cast<std::int64_t>(finding.partBytes),
             texts::OneByteAndMore, texts::ManyBytesAndMore);
  writeCount(finding.records, texts::OneRecord, texts::ManyRecords);
  if (finding.partBytes != 0) {
    console::writeText(texts::PartRecordStart);
    writeCount(static_cast<std::int64_t>(finding.partBytes), texts::OneByte, texts::ManyBytes);
    console::writeText(texts::PartRecordEnd);
  }
  console::endLine();
  if (finding.overlongRecords != 0) writeOverlongLines(finding);
}

// Opens and reads one old file whole, as its step would, and leaves it open for the check of
// its new name, which is made from it. An I/O error of the open or a read ends the program with
// the failure report at the step's place.
OldFinding checkOldFile(const ConversionStep& step, RecordFile& old) {
  OldFinding finding;
  // A FIFO's data would be gone for the conversion, unless the open refuses it. A name that
  // cannot be looked at is left to the open, which reports why.
  os::OldNameLook look;
  const bool looked = !os::lookAtOldName(step.oldName, look);
  copyName(finding.name, look.name);
  if (looked && look.kind == os::FileKind::Other && !look.refusedByOpen) {
    console::writeText(texts::Indent);
    console::writeText(finding.name);
    console::writeLine(texts::OldFileNotReadEnd);
    return finding;
  }
  old.bind(step.oldName);
  if (const PendingFailure failure = old.tryOpen(step.kind->oldSize); failure.error) {
    if (failure.error.number == InputOutputError) reportIoFailure(failure, step.places.openOld);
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
  const RecordKind& kind = *step.kind;
  const std::uint64_t records = static_cast<std::uint64_t>(old.records) + kind.zeroRecordsBefore + kind.zeroRecordsAfter;
  return records * kind.newSize;
}

// Whether the conversion's step writes anything into its new file: the keyword index always has
// its zero records; an old file that is not read (a FIFO) is taken to deliver data.
bool writesAnything(const ConversionStep& step, const OldFinding& old) { return !old.read || newBytes(step, old) > 0; }

// The line of an existing new file that the conversion compares with its old file's output
// before it writes anything. Returns whether the conversion would keep the file, ending with 106.
bool writeJudgement(const ConversionStep& step, const NewFileJudgement& judgement) {
  console::writeText(texts::Indent);
  console::writeText(judgement.newName);
  console::writeText(texts::NameEnd);
  switch (judgement.judgement) {
    case Judgement::NotCompared:
      console::writeLine(texts::NewFileOverwritten);
      return false;
    case Judgement::OwnOutput:
      console::writeLine(texts::NewFileIsOwnOutput);
      return false;
    case Judgement::Unreadable:
      console::writeLine(texts::NewFileUnreadable);
      return true;
    case Judgement::OtherData:
      break;
    case Judgement::Failed:
      reportIoFailure(judgement.failure, judgement.site);
  }
  if (!judgement.placeKnown) {
    // A FIFO or a device as the old file is not read: its data would be gone for the conversion.
    console::writeText(texts::MaybeOtherDataStart);
    console::writeText(judgement.oldName);
    console::writeLine(texts::MaybeOtherDataEnd);
    return true;
  }
  console::writeText(texts::OtherDataFromStart);
  if (step.kind->countedInRecords) {
    console::writeText(texts::OtherDataFromRecord);
    console::writeNumber(static_cast<std::int64_t>(judgement.otherFrom / step.kind->newSize + 1));
    console::writeText(texts::ListSeparator);
  }
  console::writeText(texts::OtherDataFromByte);
  console::writeNumber(static_cast<std::int64_t>(judgement.otherFrom));
  console::writeLine(texts::KeptEnd);
  return true;
}

// What the create of a new name does, by the plan the conversion carries out (planNewFile()),
// shown under the name the create writes: its refusal, with its cause as the failure report's
// second line would give it, or what the name leads to: nothing yet, a file that is emptied or
// replaced (with what the comparison before the first step found in it), or a device or FIFO
// written as it is (the full device ends the step at its first write with 28). A create on a
// file system that can take no more files is 28 too. An I/O error ends the program with the
// failure report at the create's place.
NewFinding checkNewName(const ConversionStep& step, const OldFinding& old, const RecordFile& oldFile,
                        const NewFileJudgement& judgement, Room& room, const RunOptions& options) {
  NewFinding finding;
  const NewFilePlan plan = planNewFile(step.newName, oldFile.file);
  const char* name = plan.name;
  const FailurePlace createSite = step.places.createNew;
  const auto refuse = [&](const PendingFailure& failure) {
    endOnFailure(name, failure.error.number == InputOutputError ? failure.error : os::Error{}, createSite);
    char text[ReportLineRoom];
    formatFailureCause(text, failure);
    console::writeLine(text);
    finding.status = failure.error.number;
    return finding;
  };
  const auto refuseWith = [&](os::Error error) { return refuse(failureOf(name, error)); };
  switch (plan.host.action) {
    case os::NewNameAction::Refuse:
      return refuse(plan.refusal);
    case os::NewNameAction::Create:
      if (!takeFile(room)) {
        finding.noFileLeft = true;
        writeCause(name, os::Error{DiskFull, 0});
        return finding;
      }
      writeNewLine(name, texts::NewFileCreated);
      return finding;
    case os::NewNameAction::WriteAsItIs: {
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
    case os::NewNameAction::CutInPlace:
    case os::NewNameAction::Replace:
      break;
  }
  // Emptied in place or replaced by a fresh file: either way, a file of this name alone frees
  // its blocks before the new one is written, and one with other names keeps them for those
  // names.
  os::Stored stored;
  const bool sole = !os::storedSize(name, stored) && stored.soleName;
  if (sole) finding.reusableBytes = stored.bytes;
  if (plan.host.action == os::NewNameAction::Replace) {
    // The fresh file is created while the old one is still open; a file of this name alone is
    // gone once it is closed.
    finding.noFileLeft = !takeFile(room);
    if (sole && room.space.filesCounted && !finding.noFileLeft) ++room.space.freeFiles;
  }
  if (options.overwrite) {
    writeNewLine(name, texts::NewFileOverwritten);
    return finding;
  }
  if (finding.noFileLeft && (judgement.judgement == Judgement::NotCompared || judgement.judgement == Judgement::OwnOutput)) {
    writeCause(name, os::Error{DiskFull, 0});
    return finding;
  }
  finding.keptFromOverwriting = writeJudgement(step, judgement);
  return finding;
}

bool isKept(const NewFileJudgement& judgement) {
  return judgement.judgement == Judgement::OtherData || judgement.judgement == Judgement::Unreadable;
}

// The comparison of the new files before the first step (not with --overwrite): each name's
// judgement. A call of it that failed ends the program with its failure report, as the
// conversion's does, unless a file is kept (106) in a folder that holds an archive.
void judgeNewFiles(NewFileJudgement (&judgements)[StepCount], bool aborts, const RunOptions& options) {
  if (options.overwrite) return;
  const auto steps = conversionSteps();
  bool kept = false;
  const NewFileJudgement* failed = nullptr;
  for (std::size_t i = 0; i < StepCount; ++i) {
    judgements[i] = judgeNewFile(steps[i]);
    kept = kept || isKept(judgements[i]);
    if (judgements[i].judgement == Judgement::Failed && failed == nullptr) failed = &judgements[i];
  }
  if (failed != nullptr && (aborts || !kept)) reportIoFailure(failed->failure, failed->site);
}

// A new name after the step at which the conversion would stop. The comparison before the first
// step still looks at it (but after the early abort): a file that it keeps is shown as kept, any
// other name is not reached.
NewFinding checkUnreachedName(const ConversionStep& step, const NewFileJudgement& judgement, bool aborts) {
  NewFinding finding;
  if (!aborts && isKept(judgement)) {
    finding.keptFromOverwriting = writeJudgement(step, judgement);
    return finding;
  }
  writeNewLine(step.newName, texts::NewFileNotReached);
  return finding;
}

// The blocks the new files of the steps the conversion reaches need against the blocks free to
// this user and those that the existing new files of one name hold, which emptying or replacing
// them frees.
void writeSpaceLine(const Room& room) {
  if (room.failure) return writeCause(texts::SpaceName, room.failure);
  const std::uint64_t blockBytes = room.space.blockBytes;
  const bool tooLittle = room.neededBlocks > room.availableBlocks;
  char amount[32];
  console::writeText(texts::SpaceLineStart);
  formatStorage(amount, sizeof amount, room.neededBlocks * blockBytes, true);
  console::writeText(amount);
  console::writeText(tooLittle ? texts::SpaceTooLittle : texts::SpaceEnough);
  formatStorage(amount, sizeof amount, room.availableBlocks * blockBytes, false);
  console::writeText(amount);
  console::writeText(texts::SpaceLineEnd);
  console::endLine();
}

// What a file-size limit does to a step's writes, as the conversion makes them: 27 where a write
// would begin at the limit, 101 where one would cross it (it stores what fits), 0 where all fit.
int fileSizeLimitStatus(const ConversionStep& step, const OldFinding& old, std::uint64_t limit) {
  std::uint64_t at = 0;
  const auto write = [&](std::uint64_t bytes) {
    if (bytes == 0) return CompleteStatus;
    if (at >= limit) return FileTooLarge;
    if (at + bytes > limit) return ShortWrite;
    at += bytes;
    return CompleteStatus;
  };
  const RecordKind& kind = *step.kind;
  const std::uint64_t recordBytes = kind.newSize;
  const std::size_t before = kind.zeroRecordsBefore;
  // A conversion that meets a part-record ends before the zero records behind.
  const std::size_t after = old.partBytes == 0 ? kind.zeroRecordsAfter : 0;
  for (std::size_t i = 0; i < before; ++i)
    if (const int status = write(recordBytes)) return status;
  const std::uint64_t perBlock = recordsPerBlock(step);
  for (auto records = static_cast<std::uint64_t>(old.records); records > 0;) {
    const std::uint64_t block = records < perBlock ? records : perBlock;
    if (const int status = write(block * recordBytes)) return status;
    records -= block;
  }
  for (std::size_t i = 0; i < after; ++i)
    if (const int status = write(recordBytes)) return status;
  return CompleteStatus;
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

void formatStorage(char* text, std::size_t room, std::uint64_t bytes, bool roundUp) {
  constexpr std::size_t LastUnit = sizeof texts::StorageUnits / sizeof texts::StorageUnits[0] - 1;
  std::size_t unit = 0;
  std::uint64_t unitBytes = 1;
  while (unit < LastUnit && bytes / unitBytes >= 1024) {
    unitBytes *= 1024;
    ++unit;
  }
  std::uint64_t amount = bytes / unitBytes + (roundUp && bytes % unitBytes != 0 ? 1 : 0);
  // 1023.5 KiB rounded up is 1 MiB.
  if (amount == 1024 && unit < LastUnit) {
    amount = 1;
    ++unit;
  }
  std::snprintf(text, room, texts::StorageAmount, static_cast<unsigned long long>(amount),
                amount == 1 && unit == 0 ? texts::OneStorageByte : texts::StorageUnits[unit]);
}

int checkFolder(const RunOptions& options) {
  // Under the run lock, so that no conversion writes the files while they are looked at.
  lockWorkingDirectory();
  const auto steps = conversionSteps();
  protectOldFiles();

  OldFinding old[StepCount];
  NewFinding created[StepCount];
  console::writeLine(texts::OldFilesLine);
  RecordFile oldFiles[StepCount];
  for (std::size_t i = 0; i < StepCount; ++i) old[i] = checkOldFile(steps[i], oldFiles[i]);
  const bool aborts = old[0].status == AbortStatus;
  NewFileJudgement judgements[StepCount];
  judgeNewFiles(judgements, aborts, options);
  console::writeLine(texts::NewFilesLine);
  // The status the conversion would end with: the first in its order. The new names of the
  // steps after it, and of its own step where its old file fails, are never reached. A full
  // disk does not end the look: the later names are shown, and their space counted, so that one
  // check tells all the room the conversion needs.
  std::uint64_t limit = 0;
  const bool limited = os::fileSizeLimit(limit);
  int status = CompleteStatus;
  Room room = measureRoom();
  std::size_t fullAt = StepCount, stoppedAt = StepCount;
  bool fullAtCreate = false;
  for (std::size_t i = 0; i < StepCount; ++i) {
    if (status == CompleteStatus && old[i].status != CompleteStatus) {
      status = old[i].status;
      stoppedAt = i;
    }
    if (status != CompleteStatus) {
      created[i] = checkUnreachedName(steps[i], judgements[i], aborts);
      continue;
    }
    created[i] = checkNewName(steps[i], old[i], oldFiles[i], judgements[i], room, options);
    status = created[i].status;
    if (status == CompleteStatus) {
      // Within a step the file-size limit meets its writes before the end of its old file shows
      // a part-record.
      if (limited && old[i].read && !created[i].takesNoSpace) status = fileSizeLimitStatus(steps[i], old[i], limit);
      const std::uint64_t bytes = created[i].takesNoSpace ? 0 : newBytes(steps[i], old[i]);
      const bool fits = takeBlocks(room, bytes, created[i].reusableBytes);
      if ((!fits || created[i].noFileLeft) && fullAt == StepCount) {
        fullAt = i;
        fullAtCreate = created[i].noFileLeft;
      }
      if (status == CompleteStatus && old[i].partBytes != 0) status = ShortRead;
    }
    if (status != CompleteStatus) stoppedAt = i;
  }
  for (std::size_t i = 0; i < StepCount; ++i) {
    if (!old[i].read) continue;
    oldFiles[i].close(steps[i].places.closeOld);
  }
  // The early abort creates nothing: no space is needed.
  if (!aborts) {
    writeSpaceLine(room);
    // The step that the full disk stops comes before a later step's failure; within its step, a
    // create that finds no file left comes before everything, a write that finds no block left
    // before the part-record at the end of its old file.
    if (fullAt < StepCount &&
        (fullAt < stoppedAt || fullAtCreate || status == ShortRead))
      status = DiskFull;
    // The comparison of the new files comes before every step, after the early abort.
    for (const NewFinding& finding : created)
      if (finding.keptFromOverwriting) status = HoldsOtherData;
  }
  writeVerdict(status);
  return status;
}

}  // namespace velt
