#include "files/record_file.h"

#include <cstring>
#include <initializer_list>

#include "files/io_failure.h"
#include "files/protected_files.h"
#include "os/kept_files.h"

namespace velt {

namespace {

PendingFailure pending;
static_assert(sizeof pending.name == MaxNameLength + 1, "the report keeps every name a RecordFile keeps");

void recordFailure(const char* name, os::Error error) { pending = failureOf(name, error); }

void recordFailure(const char* name, int number) { recordFailure(name, os::Error{number, 0}); }

// SameFile for the new name that leads to a protected file.
PendingFailure sameFileFailure(const char* name, const ProtectedFile& file) {
  PendingFailure failure = failureOf(name, os::Error{SameFile, 0});
  if (file.name[0] == '\0') {
    failure.sameFileCause = SameFileCause::ConsoleOutput;
  } else {
    failure.sameFileCause = SameFileCause::OldFile;
    copyName(failure.oldName, file.name);
  }
  return failure;
}

// A new name refused with "no access" that leads to nothing: the refusal is its folder's, which
// takes no new file, and the report says so rather than blame a file that does not exist.
PendingFailure newNameFailure(const char* name, os::Error error) {
  PendingFailure failure = failureOf(name, error);
  if (error.number != AccessDenied || error.hostCode != 0) return failure;
  os::FileKind kind = os::FileKind::Regular;
  if (!os::kindOfName(name, kind) && kind == os::FileKind::Missing) failure.folderRefuses = true;
  return failure;
}

// The failure of a host's refusal: a symbolic link that is not written through is refused as
// the same file would be, with its own cause.
PendingFailure refusalFailure(const char* name, os::Error refusal) {
  if (refusal.number != SymbolicLink) return newNameFailure(name, refusal);
  PendingFailure failure = failureOf(name, os::Error{SameFile, 0});
  failure.sameFileCause = SameFileCause::LinkAtNewName;
  return failure;
}

// A new name that is missing but exists in one other letter case (an earlier run on an archive
// of lower-case names) is written under that name: two names that differ in case only would
// collide on a copy back to a system that ignores case.
// An existing name keeps the case it is held in (on Windows, where VELTDATA.DAT finds veltdata.dat).
void adoptCaseVariant(char (&name)[MaxNameLength + 1]) {
  os::FileIdentity identity;
  char found[MaxNameLength + 1];
  if (os::identifyEntry(name, identity).number != NoSuchFile) {
    os::nameAsFound(name, found, sizeof found);
    copyName(name, found);
    return;
  }
  if (os::findIgnoringCase(name, found, sizeof found) == os::NameMatch::One) copyName(name, found);
}

// The operations as they fail: each sets the pending failure, which the public forms below
// turn into the report at their place or hand to the caller.

void openFile(RecordFile& f, std::size_t size) {
  f.recordSize = size;
  os::Error error = os::openForReading(f.name, f.file, &f.openedStamp);
  if (error.number == NoSuchFile) {
    // Archives copied from a system whose names ignore letter case often arrive in lower case.
    char found[MaxNameLength + 1];
    switch (os::findIgnoringCase(f.name, found, sizeof found)) {
      case os::NameMatch::One:
        f.bind(found);
        error = os::openForReading(f.name, f.file, &f.openedStamp);
        break;
      case os::NameMatch::Several:
        recordFailure(f.name, error);
        pending.ambiguousName = true;
        return;
      case os::NameMatch::None:
        break;
    }
  }
  if (error) {
    f.file = os::File{};
    recordFailure(f.name, error);
  }
}

void createFile(RecordFile& f, std::size_t size, os::File like) {
  f.recordSize = size;
  const NewFilePlan plan = planNewFile(f.name, like);
  copyName(f.name, plan.name);
  if (plan.refusal.error) {
    pending = plan.refusal;
    return;
  }
  os::NewNamePlan opened;
  if (const os::Error error = os::openNewName(f.name, like, plan.host, f.file, opened)) {
    f.file = os::File{};
    pending = newNameFailure(f.name, error);
    return;
  }
  if (opened.action == os::NewNameAction::Refuse) {
    f.file = os::File{};
    pending = refusalFailure(f.name, opened.refusal);
    return;
  }
  // Compared again through the open handle, which every change acts on.
  os::FileIdentity identity;
  os::Error error = os::identifyFile(f.file, identity);
  if (!error) {
    if (const ProtectedFile* protectedFile = findProtectedFile(identity)) {
      // The refusal is the failure the report names; a failed close of the refused file adds nothing.
      (void)os::close(f.file);
      f.file = os::File{};
      pending = sameFileFailure(f.name, *protectedFile);
      return;
    }
  }
  f.onDisk = identity.onDisk;
  f.writtenBytes = 0;
  f.writeBackFrom = 0;
  // What is carried out is the plan made again from the open handle: the plan by the name where
  // the name led to the file that was opened, else (the name changed in between) the one for
  // what was opened, made once; a name that changes again before its replacement is refused
  // with 13 there.
  if (!error) error = os::prepareNewFile(f.name, like, opened, f.file);
  if (error) {
    // The first failure is the one reported.
    (void)os::close(f.file);
    f.file = os::File{};
    recordFailure(f.name, error);
  }
}

std::size_t readRecords(RecordFile& f, std::uint8_t* buffer, std::size_t count) {
  f.partRecordBytes = 0;
  if (count == 0) return 0;
  // A pipe or a FIFO delivers in pieces: only a read of nothing is the end of the file.
  const std::size_t wanted = count * f.recordSize;
  std::size_t total = 0;
  while (total < wanted) {
    std::size_t got = 0;
    if (const os::Error error = os::readSome(f.file, buffer + total, wanted - total, got)) {
      recordFailure(f.name, error);
      return 0;
    }
    if (got == 0) break;
    total += got;
  }
  f.partRecordBytes = total % f.recordSize;
  return total / f.recordSize;
}

// The write-back of a new file is started in steps of whole pages: each start is a request to
// the device (in a virtual machine, an exit to its host), and a page whose write-back runs while
// the next block fills it makes that write wait. A start after every block made a conversion on
// the disk a third slower than steps of 4 MiB. The flush before the close takes the rest.
constexpr std::int64_t WriteBackStep = std::int64_t{4} << 20;
// A multiple of every page size in use.
constexpr std::int64_t WriteBackAlignment = 64 * 1024;

void startWriteBackOfWholeSteps(RecordFile& f) {
  const std::int64_t settled = f.writtenBytes / WriteBackAlignment * WriteBackAlignment;
  if (settled - f.writeBackFrom < WriteBackStep) return;
  os::startWriteBack(f.file, f.writeBackFrom, settled - f.writeBackFrom);
  f.writeBackFrom = settled;
}

void writeRecords(RecordFile& f, const std::uint8_t* buffer, std::size_t count) {
  if (count == 0) return;
  // A pipe, a FIFO or a terminal takes a block in pieces (a signal, a stop and a continue cut a
  // write short there): the rest follows. On a disk, a short write means a full disk or a limit.
  const std::size_t wanted = count * f.recordSize;
  std::size_t total = 0;
  while (total < wanted) {
    std::size_t stored = 0;
    if (const os::Error error = os::writeSome(f.file, buffer + total, wanted - total, stored)) return recordFailure(f.name, error);
    total += stored;
    if (f.onDisk || stored == 0) break;
    if (os::breakPending()) os::endRun(BreakStatus);
  }
  if (total < wanted) return recordFailure(f.name, ShortWrite);
  f.writtenBytes += static_cast<std::int64_t>(total);
  if (f.onDisk) startWriteBackOfWholeSteps(f);
}

// Ends the run with the report where the operation just made has failed.
void endRunIfFailed(FailurePlace place) {
  if (pending.error) reportIoFailure(pending, place);
}

PendingFailure takeFailure() {
  const PendingFailure failure = pending;
  pending = PendingFailure{};
  return failure;
}

}  // namespace

void RecordFile::bind(const char* fileName) {
  copyName(name, fileName);
  file = os::File{};
}

void RecordFile::open(std::size_t size, FailurePlace place) {
  openFile(*this, size);
  endRunIfFailed(place);
}

PendingFailure RecordFile::tryOpen(std::size_t size) {
  openFile(*this, size);
  return takeFailure();
}

void RecordFile::create(std::size_t size, FailurePlace place, os::File like) {
  createFile(*this, size, like);
  endRunIfFailed(place);
}

void RecordFile::write(const std::uint8_t* record, FailurePlace place) { writeBlock(record, 1, place); }

std::int64_t RecordFile::size(FailurePlace place) {
  std::int64_t bytes = 0;
  if (const os::Error error = os::length(file, bytes)) recordFailure(name, error);
  endRunIfFailed(place);
  return bytes / static_cast<std::int64_t>(recordSize);
}

std::size_t RecordFile::readBlock(std::uint8_t* buffer, std::size_t count, FailurePlace place) {
  const std::size_t records = readRecords(*this, buffer, count);
  endRunIfFailed(place);
  return records;
}

PendingFailure RecordFile::partRecordFailure() const {
  PendingFailure failure;
  if (!endsInPartRecord()) return failure;
  failure.error = os::Error{ShortRead, 0};
  copyName(failure.name, name);
  return failure;
}

void RecordFile::endOnPartRecord(FailurePlace place) { endOnFailure(partRecordFailure(), place); }

void RecordFile::endIfChanged(FailurePlace place) {
  if (!openedStamp.comparable) return;
  os::FileStamp now;
  if (const os::Error error = os::stampFile(file, now)) {
    recordFailure(name, error);
  } else if (!os::sameStamp(now, openedStamp)) {
    recordFailure(name, ChangedDuringStep);
  }
  endRunIfFailed(place);
}

void RecordFile::writeBlock(const std::uint8_t* buffer, std::size_t count, FailurePlace place) {
  writeRecords(*this, buffer, count);
  endRunIfFailed(place);
}

void RecordFile::flush(FailurePlace place) {
  if (const os::Error error = os::flush(file)) recordFailure(name, error);
  endRunIfFailed(place);
}

void RecordFile::close(FailurePlace place) {
  const os::Error error = os::close(file);
  file = os::File{};
  if (error) recordFailure(name, error);
  endRunIfFailed(place);
}

PendingFailure refuseOldFileAsConsole() {
  if (const os::Error error = identifyProtectedFiles(false)) return failureOf(firstOldFileName(), error);
  PendingFailure failure;
  for (os::Stream stream : {os::Stream::Output, os::Stream::Error}) {
    os::FileIdentity identity;
    // A stream without an identity is checked again, and its failure reported, at each create.
    if (os::identifyStream(stream, identity) || identity.characterDevice) continue;
    const ProtectedFile* old = findProtectedFile(identity);
    if (old == nullptr) continue;
    os::muteStream(stream);
    if (failure.error) continue;
    failure = failureOf(old->name, os::Error{SameFile, 0});
    failure.sameFileCause = SameFileCause::ConsoleOutput;
  }
  return failure;
}

NewFilePlan planNewFile(const char* newName, os::File like) {
  NewFilePlan plan;
  copyName(plan.name, newName);
  const auto refuse = [&](const PendingFailure& failure) {
    plan.host = os::NewNamePlan{};
    plan.host.action = os::NewNameAction::Refuse;
    plan.host.refusal = failure.error;
    plan.refusal = failure;
    return plan;
  };
  if (const os::Error error = identifyProtectedFiles(true)) return refuse(failureOf(plan.name, error));
  adoptCaseVariant(plan.name);
  // Compared before the file is opened, so that a link to an old file that may not be written
  // is refused as the same file.
  os::FileIdentity identity;
  const os::Error error = os::identifyEntry(plan.name, identity);
  if (error && error.number != NoSuchFile) return refuse(failureOf(plan.name, error));
  if (!error) {
    if (const ProtectedFile* file = findProtectedFile(identity)) return refuse(sameFileFailure(plan.name, *file));
  }
  if (const os::Error error = os::planNewName(plan.name, like, plan.host)) return refuse(newNameFailure(plan.name, error));
  if (plan.host.action == os::NewNameAction::Refuse) plan.refusal = refusalFailure(plan.name, plan.host.refusal);
  return plan;
}

void endOnFailure(const char* name, os::Error error, FailurePlace place) {
  if (!error) return;
  recordFailure(name, error);
  reportIoFailure(pending, place);
}

}  // namespace velt
