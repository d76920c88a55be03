#include "run/check.h"

#include "console/console.h"
#include "console/overwrite_hint.h"
#include "console/texts.h"
#include "files/io_failure.h"
#include "files/record_file.h"
#include "os/os.h"
#include "run/check_old_files.h"
#include "run/check_space.h"
#include "run/folders.h"
#include "run/own_output.h"
#include "run/step_frame.h"
#include "run/steps.h"

namespace velt {

namespace {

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
};

void writeCause(const char* name, os::Error error) {
  char text[ReportLineRoom];
  formatFailureCause(text, failureOf(name, error));
  console::writeLine(text);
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

bool isKept(const NewFileJudgement& judgement) {
  return judgement.judgement == Judgement::OtherData || judgement.judgement == Judgement::Unreadable;
}

// The line of an existing new file that the conversion compares with its old file's output
// before it writes anything. Returns whether the conversion would keep the file, ending with 106
// (with --overwrite, `moves`: moving it aside).
bool writeJudgement(const ConversionStep& step, const NewFileJudgement& judgement, bool moves = false) {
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
      console::writeLine(moves ? texts::NewFileUnreadableMoved : texts::NewFileUnreadable);
      return true;
    case Judgement::OtherData:
      break;
    case Judgement::Failed:
      reportIoFailure(judgement.failure, judgement.site);
  }
  if (!judgement.placeKnown) {
    // A FIFO or a device as the old file is not read: its data would be gone for the conversion.
    console::writeText(moves ? texts::MaybeOtherDataMovedStart : texts::MaybeOtherDataStart);
    console::writeText(judgement.oldName);
    console::writeLine(texts::MaybeOtherDataEnd);
    return true;
  }
  console::writeText(moves ? texts::OtherDataMovedFromStart : texts::OtherDataFromStart);
  if (step.kind->countedInRecords) {
    console::writeText(texts::OtherDataFromRecord);
    console::writeNumber(static_cast<std::int64_t>(judgement.otherFrom / step.kind->newSize + 1));
    console::writeText(texts::ListSeparator);
  }
  console::writeText(texts::OtherDataFromByte);
  console::writeNumber(static_cast<std::int64_t>(judgement.otherFrom));
  console::writeLine(texts::OtherDataFromEnd);
  return true;
}

// The create's refusal, with its cause as the failure report's second line would give it; an
// I/O error ends the program with the failure report at the create's place.
NewFinding refuseName(const char* name, const PendingFailure& failure, FailurePlace createSite) {
  endOnFailure(name, failure.error.number == InputOutputError ? failure.error : os::Error{}, createSite);
  char text[ReportLineRoom];
  formatFailureCause(text, failure);
  console::writeLine(text);
  NewFinding finding;
  finding.status = failure.error.number;
  return finding;
}

// A missing name: created, where the file system can take one more file.
NewFinding checkCreatedName(const char* name, Room& room) {
  NewFinding finding;
  if (!takeFile(room)) {
    finding.noFileLeft = true;
    writeCause(name, os::Error{DiskFull, 0});
    return finding;
  }
  writeNewLine(name, texts::NewFileCreated);
  return finding;
}

// A device or a FIFO, written as it is: the full device ends the step at its first write.
NewFinding checkNameWrittenAsItIs(const ConversionStep& step, const OldFinding& old, const char* name) {
  bool full = false;
  if (const os::Error error = os::leadsToFullDevice(name, full))
    return refuseName(name, failureOf(name, error), step.places.createNew);
  NewFinding finding;
  finding.takesNoSpace = true;
  if (full && writesAnything(step, old)) {
    // What the report of the step's first write would say.
    writeCause(name, os::Error{DiskFull, 0});
    finding.status = DiskFull;
    return finding;
  }
  writeNewLine(name, texts::NewFileWrittenAsItIs);
  return finding;
}

// An existing file, emptied in place or replaced by a fresh file: either way, a file of this
// name alone frees its blocks before the new one is written, and one with other names keeps
// them for those names. What the comparison before the first step found in it decides whether
// the conversion writes it.
NewFinding checkFileToEmpty(const ConversionStep& step, const NewFileJudgement& judgement, const char* name,
                            bool replaced, Room& room, const RunOptions& options) {
  NewFinding finding;
  // A file moved aside keeps its blocks and its file, and the fresh one takes new ones.
  const bool moves = options.overwrite && isKept(judgement);
  os::Stored stored;
  const bool sole = !moves && !os::storedSize(name, stored) && stored.soleName;
  if (sole) finding.reusableBytes = stored.bytes;
  if (replaced || moves) {
    // The fresh file is created while the old one is still open; a file of this name alone is
    // gone once it is closed.
    finding.noFileLeft = !takeFile(room);
    if (sole && room.space.filesCounted && !finding.noFileLeft) ++room.space.freeFiles;
  }
  if (moves) {
    (void)writeJudgement(step, judgement, true);
    return finding;
  }
  if (finding.noFileLeft && (judgement.judgement == Judgement::NotCompared || judgement.judgement == Judgement::OwnOutput)) {
    writeCause(name, os::Error{DiskFull, 0});
    return finding;
  }
  (void)writeJudgement(step, judgement);
  return finding;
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
  const NewFilePlan plan = planNewFile(step.newName, oldFile.file);
  const char* name = plan.name;
  switch (plan.host.action) {
    case os::NewNameAction::Refuse:
      return refuseName(name, plan.refusal, step.places.createNew);
    case os::NewNameAction::Create:
      return checkCreatedName(name, room);
    case os::NewNameAction::WriteAsItIs:
      return checkNameWrittenAsItIs(step, old, name);
    case os::NewNameAction::CutInPlace:
    case os::NewNameAction::Replace:
      break;
  }
  return checkFileToEmpty(step, judgement, name, plan.host.action == os::NewNameAction::Replace, room, options);
}

// The comparison of the new files before the first step, with --overwrite too: each name's
// judgement, made already where the old file was read (checkOldFile()). A call of it that failed
// ends the program with its failure report, as the conversion's does, unless a file is kept (106)
// in a folder that holds an archive.
void judgeNewFiles(NewFileJudgement (&judgements)[StepCount], const OldFinding (&old)[StepCount], bool aborts,
                   const RunOptions& options) {
  const auto steps = conversionSteps();
  bool kept = false;
  const NewFileJudgement* failed = nullptr;
  for (std::size_t i = 0; i < StepCount; ++i) {
    if (!old[i].read) judgements[i] = judgeNewFile(steps[i]);
    kept = kept || isKept(judgements[i]);
    if (judgements[i].judgement == Judgement::Failed && failed == nullptr) failed = &judgements[i];
  }
  if (failed != nullptr && (aborts || !kept || options.overwrite)) reportIoFailure(failed->failure, failed->site);
}

// A new name after the step at which the conversion would stop: never written.
NewFinding checkUnreachedName(const ConversionStep& step) {
  writeNewLine(step.newName, texts::NewFileNotReached);
  return NewFinding{};
}

// What the look at the new names found, step by step in the conversion's order.
struct NewNamesLook {
  NewFinding created[StepCount];
  // The status the conversion would end with, but for a full disk, and the step it stops at.
  int status = CompleteStatus;
  std::size_t stoppedAt = StepCount;
  Room room;
  // The first step at which the disk is full, and whether its create already finds no file left.
  std::size_t fullAt = StepCount;
  bool fullAtCreate = false;
  // Where a file-size limit meets that step's writes too: whether the disk is full at fewer
  // bytes than the limit, and where both fall within one block, the status of the one met
  // second, which the verdict names as well.
  bool diskBeforeLimit = false;
  int alsoStatus = CompleteStatus;
  // The first step whose old file is not read (a FIFO) under a file-size limit: whether its data
  // fit under the limit cannot be known.
  std::size_t unmeasuredAt = StepCount;
};

// The full disk and the file-size limit in one step: the conversion meets first what comes at
// fewer bytes of the new file; within one block of each other, either may come first.
void weighLimitAgainstDisk(NewNamesLook& look, std::uint64_t limit, int limitStatus, std::uint64_t fitting) {
  look.diskBeforeLimit = fitting < limit;
  const std::uint64_t apart = fitting > limit ? fitting - limit : limit - fitting;
  if (apart < look.room.space.blockBytes) look.alsoStatus = look.diskBeforeLimit ? limitStatus : DiskFull;
}

// One step whose create goes through: what the file-size limit and the room do to its writes.
int checkWrites(NewNamesLook& look, std::size_t i, const ConversionStep& step, const OldFinding& old,
                const NewFinding& created, const std::uint64_t* limit) {
  int status = CompleteStatus;
  // Within a step the file-size limit meets its writes before the end of its old file shows
  // a part-record.
  if (limit != nullptr && !created.takesNoSpace) {
    if (old.read) status = fileSizeLimitStatus(step, old, *limit);
    if (!old.read && look.unmeasuredAt == StepCount) look.unmeasuredAt = i;
  }
  const std::uint64_t bytes = created.takesNoSpace ? 0 : newBytes(step, old);
  const std::uint64_t fitting = bytesThatFit(look.room, created.reusableBytes);
  const bool fits = takeBlocks(look.room, bytes, created.reusableBytes);
  if ((!fits || created.noFileLeft) && look.fullAt == StepCount) {
    look.fullAt = i;
    look.fullAtCreate = created.noFileLeft;
    if (!fits && !created.noFileLeft && status != CompleteStatus) weighLimitAgainstDisk(look, *limit, status, fitting);
  }
  if (status == CompleteStatus && old.partBytes != 0) status = ShortRead;
  return status;
}

// The status the conversion would end with: the first in its order. The new names of the steps
// after it, and of its own step where its old file fails, are never reached. A full disk does not
// end the look: the later names are shown, and their space counted, so that one check tells all
// the room the conversion needs.
NewNamesLook checkNewNames(const OldFinding (&old)[StepCount], const RecordFile (&oldFiles)[StepCount],
                           const NewFileJudgement (&judgements)[StepCount], const RunOptions& options) {
  const auto steps = conversionSteps();
  std::uint64_t limit = 0;
  const bool limited = os::fileSizeLimit(limit);
  NewNamesLook look;
  look.room = measureRoom();
  int& status = look.status;
  for (std::size_t i = 0; i < StepCount; ++i) {
    if (status == CompleteStatus && old[i].status != CompleteStatus) {
      status = old[i].status;
      look.stoppedAt = i;
    }
    if (status != CompleteStatus) {
      look.created[i] = checkUnreachedName(steps[i]);
      continue;
    }
    const NewFinding& created = look.created[i] = checkNewName(steps[i], old[i], oldFiles[i], judgements[i], look.room, options);
    status = created.status;
    if (status == CompleteStatus) status = checkWrites(look, i, steps[i], old[i], created, limited ? &limit : nullptr);
    if (status != CompleteStatus) look.stoppedAt = i;
  }
  return look;
}

// The last line: possible (on the condition that an unmeasured old file's data fit under the
// file-size limit, where one is named), or the status the conversion would end with (and the
// one it may end with instead, where given).
void writeVerdict(int status, int alsoStatus, const char* unmeasuredName) {
  if (status == CompleteStatus && unmeasuredName != nullptr) {
    console::writeText(texts::ConversionPossibleIfStart);
    console::writeText(unmeasuredName);
    return console::writeLine(texts::ConversionPossibleIfEnd);
  }
  if (status == CompleteStatus) return console::writeLine(texts::ConversionPossibleLine);
  if (status == AbortStatus) return console::writeLine(texts::ConversionWouldAbortLine);
  console::writeText(texts::ConversionWouldFailStart);
  console::writeNumber(status);
  if (alsoStatus != CompleteStatus) {
    console::writeText(texts::EitherNumber);
    console::writeNumber(alsoStatus);
  }
  console::writeText(texts::ConversionWouldFailEnd);
  console::endLine();
}

// A conversion that keeps a file before its first step writes nothing: each new name says so,
// the kept ones why, no space is needed, and a person at the terminal reads the way on.
int checkRunThatEndsWith106(const NewFileJudgement (&judgements)[StepCount]) {
  const auto steps = conversionSteps();
  for (std::size_t i = 0; i < StepCount; ++i) {
    if (isKept(judgements[i])) {
      (void)writeJudgement(steps[i], judgements[i]);
    } else {
      writeNewLine(judgements[i].newName, texts::NewFileNotWrittenBefore106);
    }
  }
  writeVerdict(HoldsOtherData, CompleteStatus, nullptr);
  static char hint[FolderLineRoom];
  console::formatConvertAnewHint(hint, sizeof hint, currentFolderName(), true);
  os::writeForPerson(hint);
  return HoldsOtherData;
}

}  // namespace

int checkFolder(const RunOptions& options) {
  // Under the run lock, so that no conversion writes the files while they are looked at.
  lockWorkingDirectory();
  const auto steps = conversionSteps();
  protectOldFiles();

  OldFinding old[StepCount];
  console::writeLine(texts::OldFilesLine);
  RecordFile oldFiles[StepCount];
  NewFileJudgement judgements[StepCount];
  for (std::size_t i = 0; i < StepCount; ++i)
    old[i] = checkOldFile(steps[i], oldFiles[i], &judgements[i]);
  const bool aborts = old[0].status == AbortStatus;
  judgeNewFiles(judgements, old, aborts, options);
  console::writeLine(texts::NewFilesLine);
  const auto closeOldFiles = [&] {
    for (std::size_t i = 0; i < StepCount; ++i)
      if (old[i].read) oldFiles[i].close(steps[i].places.closeOld);
  };
  // The comparison of the new files comes before every step, after the early abort.
  bool keeps = false;
  for (const NewFileJudgement& judgement : judgements) keeps = keeps || isKept(judgement);
  if (keeps && !aborts && !options.overwrite) {
    closeOldFiles();
    return checkRunThatEndsWith106(judgements);
  }
  const NewNamesLook look = checkNewNames(old, oldFiles, judgements, options);
  closeOldFiles();
  int status = look.status;
  // The early abort creates nothing: no space is needed.
  if (!aborts) {
    writeSpaceLine(look.room);
    // The step that the full disk stops comes before a later step's failure; within its step, a
    // create that finds no file left comes before everything, a write that finds no block left
    // before the part-record at the end of its old file.
    // Within the step of both a file-size limit and the full disk, the one met at fewer bytes.
    if (look.fullAt < StepCount &&
        (look.fullAt < look.stoppedAt || look.fullAtCreate || status == ShortRead || look.diskBeforeLimit))
      status = DiskFull;
  }
  const bool bothInOneBlock = !aborts && status != HoldsOtherData && look.fullAt == look.stoppedAt;
  const bool unmeasured = !aborts && look.unmeasuredAt < StepCount;
  writeVerdict(status, bothInOneBlock ? look.alsoStatus : CompleteStatus, unmeasured ? old[look.unmeasuredAt].name : nullptr);
  return status;
}

}  // namespace velt
