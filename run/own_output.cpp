#include "run/own_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/texts.h"
#include "convert/records.h"
#include "run/refusal.h"
#include "run/step_frame.h"

namespace velt {

namespace {

bool overwriteAllowed = false;

// The new file's bytes, which the conversion never reads, beside the converted ones of the step
// frame's buffers: compared piece by piece, so that the second run of a conversion needs little
// more memory than the first. Fixed, whatever the file sizes.
alignas(4096) Byte foundBlock[64 * 1024];

bool isCopy(const ConversionStep& step) { return step.kind == StepKind::ByteCopy; }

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

// A part of a new record that carries meaning: from offset, length bytes.
struct Span {
  std::size_t offset;
  std::size_t length;
};

// The bytes of a new record that carry meaning, read off the expected record: every byte but
// those behind a text's length.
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

// The first meaningful byte in which count found bytes differ from the expected ones, which begin
// at a record's start; the found bytes may end inside a record.
std::size_t firstDifference(const ConversionStep& step, const Byte* expected, const Byte* found, std::size_t count) {
  if (std::memcmp(expected, found, count) == 0) return NoDifference;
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

CheckSite openSite(const ConversionStep& step) {
  return isCopy(step) ? CheckSite::OpenCopySource : CheckSite::OpenOldRecords;
}
CheckSite readSite(const ConversionStep& step) { return isCopy(step) ? CheckSite::ReadCopyBlock : CheckSite::ReadRecord; }
CheckSite closeSite(const ConversionStep& step) {
  return isCopy(step) ? CheckSite::CloseCopySource : CheckSite::CloseOldRecords;
}

NewFileJudgement failed(NewFileJudgement judgement, const char* name, os::Error error, CheckSite site) {
  judgement.judgement = Judgement::Failed;
  judgement.failure = PendingFailure{};
  judgement.failure.error = error;
  std::snprintf(judgement.failure.name, sizeof judgement.failure.name, "%s", name);
  judgement.site = site;
  return judgement;
}

NewFileJudgement failedOnNewFile(const NewFileJudgement& judgement, os::Error error) {
  return failed(judgement, judgement.newName, error, CheckSite::CompareNewFiles);
}

NewFileJudgement judged(NewFileJudgement judgement, Judgement kind) {
  judgement.judgement = kind;
  return judgement;
}

bool holdsFile(const NewFilePlan& plan) {
  return plan.host.action == os::NewNameAction::CutInPlace || plan.host.action == os::NewNameAction::Replace;
}

// What an old name leads to, by its exact name or its one case variant, put into found; a name
// that cannot be looked at, or is ambiguous, is Missing here and left to the step's open.
os::Error oldFileKind(const char* name, char (&found)[MaxNameLength + 1], os::FileKind& kind) {
  copyName(found, name);
  kind = os::FileKind::Missing;
  if (const os::Error error = os::kindOfName(name, kind)) return error;
  if (kind != os::FileKind::Missing) return {};
  char variant[MaxNameLength + 1];
  if (os::findIgnoringCase(name, variant, sizeof variant) != os::NameMatch::One) return {};
  copyName(found, variant);
  return os::kindOfName(found, kind);
}

// One new file against what its open old file gives, read in step with it. The new file is at
// its start and not empty.
NewFileJudgement compareWith(const ConversionStep& step, NewFileJudgement judgement, os::File old, os::File found) {
  const auto oldBytes = oldBlock();
  const auto expectedBlock = newBlock();
  const std::size_t oldSize = isCopy(step) ? 1 : step.oldSize;
  const std::size_t newSize = isCopy(step) ? 1 : step.newSize;
  const std::size_t perBlock = std::min(oldBytes.size() / oldSize, expectedBlock.size() / newSize);
  const bool keywords = step.kind == StepKind::KeywordConversion;
  std::uint64_t compared = 0;
  bool decided = false;

  // Whole records: every piece begins at a record's start.
  const std::size_t pieceBytes = sizeof foundBlock / newSize * newSize;
  // The next count bytes the conversion writes, from a record's start: the new file must hold
  // them, as far as it reaches. Decides where it differs or ends.
  const auto expect = [&](const Byte* expected, std::size_t count) -> os::Error {
    for (std::size_t done = 0; done < count && !decided; done += pieceBytes) {
      const std::size_t piece = std::min(pieceBytes, count - done);
      std::size_t got = 0;
      if (const os::Error error = readFully(found, foundBlock, piece, got)) return error;
      if (const std::size_t at = firstDifference(step, expected + done, foundBlock, got); at != NoDifference) {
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
    return {};
  };

  if (keywords) {
    if (const os::Error error = expect(KeywordFrameRecord, KeywordSize)) return failedOnNewFile(judgement, error);
  }
  std::size_t partBytes = 0;
  while (!decided) {
    std::size_t got = 0;
    if (const os::Error error = readFully(old, oldBytes.data(), perBlock * oldSize, got))
      return failed(judgement, judgement.oldName, error, readSite(step));
    const std::size_t records = got / oldSize;
    partBytes = got % oldSize;
    const Byte* expected = oldBytes.data();
    if (!isCopy(step)) {
      (keywords ? convertKeywordRecords : step.convert)(oldBytes.data(), expectedBlock.data(), records);
      expected = expectedBlock.data();
    }
    if (const os::Error error = expect(expected, records * newSize)) return failedOnNewFile(judgement, error);
    if (records < perBlock) break;
  }
  // A conversion that meets a part-record ends before the keyword index's closing zero record.
  if (!decided && keywords && partBytes == 0) {
    if (const os::Error error = expect(KeywordFrameRecord, KeywordSize)) return failedOnNewFile(judgement, error);
  }
  if (decided) return judgement;
  // All the conversion writes is there: one byte more is more than it writes.
  Byte beyond = 0;
  std::size_t got = 0;
  if (const os::Error error = readFully(found, &beyond, 1, got)) return failedOnNewFile(judgement, error);
  if (got == 0) return judged(judgement, Judgement::OwnOutput);
  judgement.judgement = Judgement::OtherData;
  judgement.placeKnown = true;
  judgement.otherFrom = compared;
  return judgement;
}

// The new file, which the step's create would write, against the open old file (a FIFO or a
// device: none is opened).
NewFileJudgement judgeAgainstOldFile(const ConversionStep& step, NewFileJudgement judgement, os::File old) {
  // The step's own plan for its new name: the name it writes (an existing case variant of a
  // missing name), and what it refuses (a link, a directory, an old file, the console output, a
  // file it may not write or replace): such a name is refused at its step, untouched, as the
  // check says.
  const NewFilePlan plan = planNewFile(step.newName, old);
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
  } else if (old.value == os::File{}.value) {
    // A FIFO's data cannot be compared without taking it from the conversion; a device may never end.
    result = judged(judgement, Judgement::OtherData);
  } else {
    result = compareWith(step, judgement, old, found);
  }
  const os::Error closing = os::close(found);
  if (closing && result.judgement != Judgement::Failed)
    return failedOnNewFile(result, closing);
  return result;
}

// Whether the early abort leaves the run to step 1. A FIFO is not opened: its writer would lose
// its reader.
bool firstOldFileOpens(const ConversionStep& step) {
  char name[MaxNameLength + 1];
  os::FileKind kind = os::FileKind::Missing;
  if (const os::Error error = oldFileKind(step.oldName, name, kind)) endOnFailure(step.oldName, error, openSite(step));
  if (kind == os::FileKind::Other) return true;
  if (kind != os::FileKind::Regular) return false;
  RecordFile first;
  first.bind(step.oldName);
  if (const PendingFailure failure = first.tryOpen(step.oldSize); failure.error) {
    if (failure.error.number == InputOutputError) reportIoFailure(failure, openSite(step));
    return false;
  }
  first.close(closeSite(step));
  return true;
}

}  // namespace

void allowOverwritingOtherData(bool allowed) { overwriteAllowed = allowed; }
bool overwritingOtherDataAllowed() { return overwriteAllowed; }

NewFileJudgement judgeNewFile(const ConversionStep& step) {
  NewFileJudgement judgement;
  // Where there is no file at the name the create writes, no old file is opened. The plan made
  // from the old file below is the step's own.
  const NewFilePlan named = planNewFile(step.newName);
  copyName(judgement.newName, named.name);
  copyName(judgement.oldName, step.oldName);
  if (named.refusal.error.number == InputOutputError) return failedOnNewFile(judgement, named.refusal.error);
  const int refused = named.refusal.error.number;
  if (refused == SameFile || refused == IsADirectory) return judgement;
  os::FileKind kind = os::FileKind::Missing;
  if (const os::Error error = os::kindOfName(judgement.newName, kind)) return failedOnNewFile(judgement, error);
  if (kind != os::FileKind::Regular) return judgement;

  if (const os::Error error = oldFileKind(step.oldName, judgement.oldName, kind))
    return failed(judgement, step.oldName, error, openSite(step));
  if (kind == os::FileKind::Other) return judgeAgainstOldFile(step, judgement, os::File{});
  // A missing old file, a directory or an ambiguous name: the step fails at its open.
  if (kind != os::FileKind::Regular) return judgement;
  RecordFile old;
  old.bind(step.oldName);
  if (const PendingFailure failure = old.tryOpen(isCopy(step) ? 1 : step.oldSize); failure.error) {
    // The step fails at its own place, before its new file is touched; a failed call is no reason.
    if (failure.error.number != InputOutputError) return judgement;
    return failed(judgement, failure.name, failure.error, openSite(step));
  }
  copyName(judgement.oldName, old.name);
  const NewFileJudgement result = judgeAgainstOldFile(step, judgement, old.file);
  const os::Error closing = os::close(old.file);
  if (closing && result.judgement != Judgement::Failed) return failed(result, old.name, closing, closeSite(step));
  return result;
}

void refuseToOverwriteOtherData() {
  if (overwriteAllowed) return;
  const auto steps = conversionSteps();
  NewFileJudgement firstFailure;
  for (const ConversionStep& step : steps) {
    const NewFileJudgement judgement = judgeNewFile(step);
    const bool failedFirst = judgement.judgement == Judgement::Failed && firstFailure.judgement != Judgement::Failed;
    if (failedFirst) firstFailure = judgement;
    if (judgement.judgement != Judgement::OtherData && judgement.judgement != Judgement::Unreadable) continue;
    // The early abort comes first: a folder whose first old file cannot be opened holds no
    // archive, and step 1 ends the run before anything is written. A failed call is no such folder.
    if (!firstOldFileOpens(steps[0])) return;

    char newName[MaxNameLength + 1];
    char oldName[MaxNameLength + 1];
    copyShownName(newName, sizeof newName, judgement.newName);
    copyShownName(oldName, sizeof oldName, judgement.oldName);
    char cause[128];
    if (judgement.judgement == Judgement::Unreadable) {
      std::snprintf(cause, sizeof cause, "%s", texts::UnreadableNewFileCause);
    } else {
      std::snprintf(cause, sizeof cause, "%s%s%s", texts::HoldsOtherDataStart, oldName, texts::HoldsOtherDataEnd);
    }
    char firstLine[ReportLineRoom];
    char secondLine[ReportLineRoom];
    formatFailureReport(firstLine, HoldsOtherData, CheckSite::CompareNewFiles);
    std::snprintf(secondLine, sizeof secondLine, texts::CauseLine, newName, cause);
    os::endWithReport(firstLine, secondLine, HoldsOtherData, texts::HowToOverwriteLine);
  }
  if (firstFailure.judgement == Judgement::Failed) reportIoFailure(firstFailure.failure, firstFailure.site);
}

}  // namespace velt
