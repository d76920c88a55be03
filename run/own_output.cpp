#include "run/own_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/shown_name.h"
#include "console/texts.h"
#include "convert/records.h"
#include "run/refusal.h"
#include "run/step_frame.h"

namespace velt {

namespace {

// The new file's bytes, which the conversion never reads, beside the converted ones of the step
// frame's buffers: compared piece by piece, so that the second run of a conversion needs little
// more memory than the first. Fixed, whatever the file sizes.
alignas(4096) Byte foundBlock[64 * 1024];

// Reads until count bytes are in or the file is at its end: a pipe-like file delivers in pieces.
os::Error readFully(os::File file, Byte* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  while (got < count) {
    std::size_t some = 0;
    if (const os::Error error = os::readSome(file, buffer + got, count - got, some)) return error;
    if (some == 0) break;
    got += some;
  }
  return {};
}

NewFileJudgement failed(NewFileJudgement judgement, const char* name, os::Error error, FailurePlace site) {
  judgement.judgement = Judgement::Failed;
  judgement.failure = failureOf(name, error);
  judgement.site = site;
  return judgement;
}

NewFileJudgement failedOnNewFile(const NewFileJudgement& judgement, os::Error error) {
  return failed(judgement, judgement.newName, error, FailurePlace::CompareNewFiles);
}

NewFileJudgement judged(NewFileJudgement judgement, Judgement kind) {
  judgement.judgement = kind;
  return judgement;
}

bool holdsFile(const NewFilePlan& plan) {
  return plan.host.action == os::NewNameAction::CutInPlace || plan.host.action == os::NewNameAction::Replace;
}

// A new file that holds all the conversion writes, compared bytes of it: one byte more is more
// than it writes.
NewFileJudgement judgeBytesBehind(NewFileJudgement judgement, os::File found, std::uint64_t compared) {
  Byte beyond = 0;
  std::size_t got = 0;
  if (const os::Error error = readFully(found, &beyond, 1, got)) return failedOnNewFile(judgement, error);
  if (got == 0) return judged(judgement, Judgement::OwnOutput);
  judgement.judgement = Judgement::OtherData;
  judgement.placeKnown = true;
  judgement.otherFrom = compared;
  return judgement;
}

// One new file against what its open old file gives, read in step with it until the new file
// ends or differs, or, for the check (read not null), while the old file lasts. The new file is
// at its start and not empty. A failed read of the old file ends the run at the step's place, as
// the step's own read would.
NewFileJudgement compareWith(const ConversionStep& step, NewFileJudgement judgement, RecordFile& old, os::File found,
                             WholeOldFileRead* read) {
  const RecordKind& kind = *step.kind;
  const std::size_t newSize = kind.newSize;
  // Whole records: every piece begins at a record's start.
  const std::size_t pieceBytes = sizeof foundBlock / newSize * newSize;
  std::uint64_t compared = 0;
  bool decided = false;
  os::Error failure;

  // The next count bytes the conversion writes, from a record's start: the new file must hold
  // them, as far as it reaches. Returns whether the answer is still open.
  const auto expect = [&](const Byte* expected, std::size_t count) {
    for (std::size_t done = 0; done < count && !decided; done += pieceBytes) {
      const std::size_t piece = std::min(pieceBytes, count - done);
      std::size_t got = 0;
      failure = readFully(found, foundBlock, piece, got);
      if (failure) return false;
      if (const std::size_t at = firstMeaningfulDifference(kind, expected + done, foundBlock, got);
          at != NoMeaningfulDifference) {
        judgement.judgement = Judgement::OtherData;
        judgement.placeKnown = true;
        judgement.otherFrom = compared + at;
        decided = true;
      } else if (got < piece) {
        judgement.judgement = Judgement::OwnOutput;
        decided = true;
      }
      compared += got;
    }
    return !decided;
  };
  const auto expectZeroRecords = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
      if (!expect(ZeroRecord, newSize)) return;
  };

  expectZeroRecords(kind.zeroRecordsBefore);
  if (read != nullptr || (!decided && !failure)) {
    readOldFile(step, old, [&](std::size_t records) {
      if (read != nullptr) read->take(records);
      const bool open =
          !decided && !failure && expect(kind.convertRecords(oldBlock().data(), newBlock().data(), records), records * newSize);
      // The check reads on to the end of the old file, whatever the answer.
      return open || read != nullptr;
    });
    if (read != nullptr) read->done = true;
  }
  // A conversion that meets a part-record ends before the zero records behind.
  if (!decided && !failure && old.partRecordBytes == 0) expectZeroRecords(kind.zeroRecordsAfter);
  if (failure) return failedOnNewFile(judgement, failure);
  if (decided) return judgement;
  return judgeBytesBehind(judgement, found, compared);
}

// The new file that the step's create would write, against the open old file (null for a FIFO or
// a device, which is not opened).
NewFileJudgement judgeAgainstOldFile(const ConversionStep& step, NewFileJudgement judgement, RecordFile* old,
                                     WholeOldFileRead* read = nullptr) {
  // The step's own plan for its new name: the name it writes (an existing case variant of a
  // missing name), and what it refuses (a link, a directory, an old file, the console output, a
  // file it may not write or replace): such a name is refused at its step, untouched, as the
  // check says.
  const NewFilePlan plan = planNewFile(step.newName, old != nullptr ? old->file : os::File{});
  copyName(judgement.newName, plan.name);
  if (plan.refusal.error.number == InputOutputError) return failedOnNewFile(judgement, plan.refusal.error);
  if (plan.refusal.error) return judgement;
  // Only an existing file on a disk is emptied or replaced: a device or a FIFO holds nothing to
  // keep, and reading a FIFO would take another reader's data.
  if (!holdsFile(plan)) return judgement;

  os::File found;
  if (const os::Error error = os::openForReading(judgement.newName, found)) {
    if (error.number == AccessDenied) return judged(judgement, Judgement::Unreadable);
    if (error.number == NoSuchFile) return judgement;
    return failedOnNewFile(judgement, error);
  }
  std::int64_t bytes = 0;
  NewFileJudgement result = judgement;
  if (const os::Error error = os::length(found, bytes)) {
    result = failedOnNewFile(judgement, error);
  } else if (bytes == 0) {
    // Nothing written yet is a prefix of every conversion.
    result = judged(judgement, Judgement::OwnOutput);
  } else if (old == nullptr) {
    // A FIFO's data cannot be compared without taking it from the conversion; a device may never end.
    result = judged(judgement, Judgement::OtherData);
  } else {
    result = compareWith(step, judgement, *old, found, read);
  }
  const os::Error closing = os::close(found);
  if (closing && result.judgement != Judgement::Failed)
    return failedOnNewFile(result, closing);
  return result;
}

}  // namespace

// A FIFO is not opened: its writer would lose its reader.
bool firstOldFileOpens(const ConversionStep& step) {
  os::OldNameLook look;
  if (const os::Error error = os::lookAtOldName(step.oldName, look)) endOnFailure(step.oldName, error, step.places.openOld);
  if (look.kind == os::FileKind::Other) return !look.refusedByOpen;
  if (look.kind != os::FileKind::Regular) return false;
  RecordFile first;
  first.bind(step.oldName);
  if (const PendingFailure failure = first.tryOpen(step.kind->oldSize); failure.error) {
    if (failure.error.number == InputOutputError) reportIoFailure(failure, step.places.openOld);
    return false;
  }
  first.close(step.places.closeOld);
  return true;
}

namespace {

// The judgement's look at the name the create writes: whether a regular file is there, to be
// compared; where none is, or the look fails, the judgement is made. Where there is no file, no
// old file is opened.
bool newNameHoldsFile(const ConversionStep& step, NewFileJudgement& judgement) {
  const NewFilePlan named = planNewFile(step.newName);
  copyName(judgement.newName, named.name);
  copyName(judgement.oldName, step.oldName);
  if (named.refusal.error.number == InputOutputError) {
    judgement = failedOnNewFile(judgement, named.refusal.error);
    return false;
  }
  const int refused = named.refusal.error.number;
  if (refused == SameFile || refused == IsADirectory) return false;
  os::FileKind kind = os::FileKind::Missing;
  if (const os::Error error = os::kindOfName(judgement.newName, kind)) {
    judgement = failedOnNewFile(judgement, error);
    return false;
  }
  return kind == os::FileKind::Regular;
}

}  // namespace

NewFileJudgement judgeNewFile(const ConversionStep& step) {
  NewFileJudgement judgement;
  // The plan made from the old file below is the step's own.
  if (!newNameHoldsFile(step, judgement)) return judgement;
  os::OldNameLook look;
  const os::Error unseen = os::lookAtOldName(step.oldName, look);
  copyName(judgement.oldName, look.name);
  if (unseen) return failed(judgement, step.oldName, unseen, step.places.openOld);
  // Where the open refuses a FIFO (and a link to one), the step fails before its new file is touched.
  if (look.kind == os::FileKind::Other)
    return look.refusedByOpen ? judgement : judgeAgainstOldFile(step, judgement, nullptr);
  // A missing old file, a directory, a device or an ambiguous name: the step fails at its open.
  if (look.kind != os::FileKind::Regular) return judgement;
  RecordFile old;
  old.bind(step.oldName);
  if (const PendingFailure failure = old.tryOpen(step.kind->oldSize); failure.error) {
    // The step fails at its own place, before its new file is touched; a failed call is no reason.
    if (failure.error.number != InputOutputError) return judgement;
    return failed(judgement, failure.name, failure.error, step.places.openOld);
  }
  copyName(judgement.oldName, old.name);
  const NewFileJudgement result = judgeAgainstOldFile(step, judgement, &old);
  const os::Error closing = os::close(old.file);
  if (closing && result.judgement != Judgement::Failed) return failed(result, old.name, closing, step.places.closeOld);
  return result;
}

NewFileJudgement judgeNewFileAgainstOpenOld(const ConversionStep& step, RecordFile& old, WholeOldFileRead& read) {
  NewFileJudgement judgement;
  if (!newNameHoldsFile(step, judgement)) return judgement;
  copyName(judgement.oldName, old.name);
  return judgeAgainstOldFile(step, judgement, &old, &read);
}

}  // namespace velt
