#include "files/record_file.h"

#include <cstring>
#include <initializer_list>

#include "files/io_failure.h"

namespace velt {

namespace {

PendingFailure pending;
static_assert(sizeof pending.name == MaxNameLength + 1, "the report keeps every name a RecordFile keeps");

const char* const* protectedNames = nullptr;
std::size_t protectedCount = 0;

// Copies at most MaxNameLength characters of a name and ends them.
void copyName(char (&to)[MaxNameLength + 1], const char* from) {
  std::size_t length = 0;
  while (length < MaxNameLength && from[length] != '\0') ++length;
  std::memcpy(to, from, length);
  to[length] = '\0';
}

void fail(const char* name, os::Error error) {
  pending = PendingFailure{};
  pending.error = error;
  copyName(pending.name, name);
}

void fail(const char* name, int number) { fail(name, os::Error{number, 0}); }

constexpr std::size_t MaxProtected = 16;

// The files that a new file must not be: the old files that exist, under every name that equals
// theirs but for letter case, and the files that standard output and standard error write to
// (but for terminals and other character devices, which they share with other programs).
struct ProtectedFile {
  os::FileIdentity identity;
  // The old file's name as found; empty for a standard stream.
  char name[MaxNameLength + 1];
};

struct ProtectedFiles {
  // Room for many case variants of each name; variants beyond it are ones nobody makes.
  ProtectedFile files[8 * MaxProtected + 2];
  std::size_t count = 0;

  const ProtectedFile* find(const os::FileIdentity& identity) const {
    for (std::size_t i = 0; i < count; ++i)
      if (os::sameFile(files[i].identity, identity)) return &files[i];
    return nullptr;
  }
  bool named(const char* name) const {
    for (std::size_t i = 0; i < count; ++i)
      if (std::strcmp(files[i].name, name) == 0) return true;
    return false;
  }
  bool full() const { return count == sizeof files / sizeof files[0]; }
  void add(const os::FileIdentity& identity, const char* name) {
    if (full()) return;
    files[count].identity = identity;
    copyName(files[count].name, name);
    ++count;
  }
};

// Large: kept out of the stack.
ProtectedFiles refused;

void addCaseVariant(const char* found, void* context) {
  auto& files = *static_cast<ProtectedFiles*>(context);
  // A variant that cannot be identified cannot be told apart from a new file either: it is
  // left to the lookup of the old file, which reports it.
  if (files.named(found)) return;
  os::FileIdentity identity;
  if (!os::identifyName(found, identity) && !files.find(identity)) files.add(identity, found);
}

// The old files under their exact names and every case variant, also where the lookup of the
// old file itself finds the variants ambiguous.
os::Error identifyOldFiles(ProtectedFiles& files) {
  files.count = 0;
  for (std::size_t i = 0; i < protectedCount; ++i) {
    os::FileIdentity identity;
    // A name that cannot be looked at (a link into a folder this user may not enter, a link
    // loop) is no file this run could read or write by it: it fails at its own step.
    if (!os::identifyName(protectedNames[i], identity)) files.add(identity, protectedNames[i]);
    os::visitNamesIgnoringCase(protectedNames[i], addCaseVariant, &files);
  }
  return {};
}

os::Error identifyProtectedFiles(ProtectedFiles& files) {
  if (const os::Error error = identifyOldFiles(files)) return error;
  for (os::Stream stream : {os::Stream::Output, os::Stream::Error}) {
    os::FileIdentity identity;
    if (const os::Error error = os::identifyStream(stream, identity)) return error;
    // A stream without an identity (a pipe on some hosts) can be no new file's.
    if (!identity.characterDevice && (identity.volume != 0 || identity.index != 0)) files.add(identity, "");
  }
  return {};
}

// Sets SameFile for the new name that leads to a protected file.
void failAsSameFile(const char* name, const ProtectedFile& file) {
  fail(name, SameFile);
  if (file.name[0] == '\0') {
    pending.sameFileCause = SameFileCause::ConsoleOutput;
  } else {
    pending.sameFileCause = SameFileCause::OldFile;
    copyName(pending.oldName, file.name);
  }
}

void failAsSymbolicLink(const char* name) {
  fail(name, SameFile);
  pending.sameFileCause = SameFileCause::LinkAtNewName;
}

// The refusal of a new name judged by the name alone, before anything is opened: SameFile set
// where it leads to a protected file.
bool refusedByName(const char* name, const ProtectedFiles& files) {
  os::FileIdentity identity;
  const os::Error error = os::identifyEntry(name, identity);
  if (error && error.number != NoSuchFile) {
    fail(name, error);
    return true;
  }
  if (error) return false;
  if (const ProtectedFile* file = files.find(identity)) {
    failAsSameFile(name, *file);
    return true;
  }
  return false;
}

// A new name that is missing but exists in one other letter case (an earlier run on an archive
// of lower-case names) is written under that name: two names that differ in case only would
// collide on a copy back to a system that ignores case.
void adoptCaseVariant(char (&name)[MaxNameLength + 1]) {
  os::FileIdentity identity;
  if (os::identifyEntry(name, identity).number != NoSuchFile) return;
  char found[MaxNameLength + 1];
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
        fail(f.name, error);
        pending.ambiguousName = true;
        return;
      case os::NameMatch::None:
        break;
    }
  }
  if (error) {
    f.file = os::File{};
    fail(f.name, error);
  }
}

void createFile(RecordFile& f, std::size_t size, os::File like) {
  f.recordSize = size;
  if (const os::Error error = identifyProtectedFiles(refused)) return fail(f.name, error);
  adoptCaseVariant(f.name);
  // Compared before the file is opened, so that a link to an old file that may not be written
  // is refused as the same file, and again through the open handle, which every change acts on.
  if (refusedByName(f.name, refused)) return;
  if (const os::Error error = os::openForWriting(f.name, f.file, like)) {
    f.file = os::File{};
    if (error.number == SymbolicLink) return failAsSymbolicLink(f.name);
    return fail(f.name, error);
  }
  os::FileIdentity identity;
  os::Error error = os::identifyFile(f.file, identity);
  if (!error) {
    if (const ProtectedFile* protectedFile = refused.find(identity)) {
      // The refusal is the failure the report names; a failed close of the refused file adds nothing.
      (void)os::close(f.file);
      f.file = os::File{};
      return failAsSameFile(f.name, *protectedFile);
    }
  }
  f.onDisk = identity.onDisk;
  // A device or a FIFO is written as it is: it has no content to cut.
  if (!error && identity.onDisk) error = os::emptyForWriting(f.name, like, f.file);
  if (error) {
    // The first failure is the one reported.
    (void)os::close(f.file);
    f.file = os::File{};
    fail(f.name, error);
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
      fail(f.name, error);
      return 0;
    }
    if (got == 0) break;
    total += got;
  }
  f.partRecordBytes = total % f.recordSize;
  return total / f.recordSize;
}

void writeRecords(RecordFile& f, const std::uint8_t* buffer, std::size_t count) {
  if (count == 0) return;
  // A pipe, a FIFO or a terminal takes a block in pieces (a signal, a stop and a continue cut a
  // write short there): the rest follows. On a disk, a short write means a full disk or a limit.
  const std::size_t wanted = count * f.recordSize;
  std::size_t total = 0;
  while (total < wanted) {
    std::size_t stored = 0;
    if (const os::Error error = os::writeSome(f.file, buffer + total, wanted - total, stored)) return fail(f.name, error);
    total += stored;
    if (f.onDisk || stored == 0) break;
    if (os::breakPending()) os::endRun(BreakStatus);
  }
  if (total < wanted) fail(f.name, ShortWrite);
  os::startWriteBack(f.file);
}

// Ends the run with the report where the operation just made has failed.
void checkAt(CheckSite site) {
  if (pending.error) reportIoFailure(pending, site);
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

void RecordFile::open(std::size_t size, CheckSite site) {
  openFile(*this, size);
  checkAt(site);
}

PendingFailure RecordFile::tryOpen(std::size_t size) {
  openFile(*this, size);
  return takeFailure();
}

void RecordFile::create(std::size_t size, CheckSite site, os::File like) {
  createFile(*this, size, like);
  checkAt(site);
}

PendingFailure RecordFile::tryCreate(std::size_t size, os::File like) {
  createFile(*this, size, like);
  return takeFailure();
}

void RecordFile::write(const std::uint8_t* record, CheckSite site) { writeBlock(record, 1, site); }

std::int64_t RecordFile::size(CheckSite site) {
  std::int64_t bytes = 0;
  if (const os::Error error = os::length(file, bytes)) fail(name, error);
  checkAt(site);
  return bytes / static_cast<std::int64_t>(recordSize);
}

std::size_t RecordFile::readBlock(std::uint8_t* buffer, std::size_t count, CheckSite site) {
  const std::size_t records = readRecords(*this, buffer, count);
  checkAt(site);
  return records;
}

PendingFailure RecordFile::partRecordFailure() const {
  PendingFailure failure;
  if (!endsInPartRecord()) return failure;
  failure.error = os::Error{ShortRead, 0};
  copyName(failure.name, name);
  return failure;
}

void RecordFile::endOnPartRecord(CheckSite site) { endOnFailure(partRecordFailure(), site); }

void RecordFile::endIfChanged(CheckSite site) {
  if (!openedStamp.comparable) return;
  os::FileStamp now;
  if (const os::Error error = os::stampFile(file, now)) {
    fail(name, error);
  } else if (!os::sameStamp(now, openedStamp)) {
    fail(name, ChangedDuringStep);
  }
  checkAt(site);
}

void RecordFile::writeBlock(const std::uint8_t* buffer, std::size_t count, CheckSite site) {
  writeRecords(*this, buffer, count);
  checkAt(site);
}

void RecordFile::flush(CheckSite site) {
  if (const os::Error error = os::flush(file)) fail(name, error);
  checkAt(site);
}

void RecordFile::close(CheckSite site) {
  const os::Error error = os::close(file);
  file = os::File{};
  if (error) fail(name, error);
  checkAt(site);
}

void protectFiles(const char* const* names, std::size_t count) {
  protectedNames = names;
  protectedCount = count < MaxProtected ? count : MaxProtected;
}

PendingFailure refuseOldFileAsConsole() {
  if (const os::Error error = identifyOldFiles(refused)) {
    fail(protectedNames[0], error);
    return takeFailure();
  }
  bool failed = false;
  for (os::Stream stream : {os::Stream::Output, os::Stream::Error}) {
    os::FileIdentity identity;
    // A stream without an identity is checked again, and its failure reported, at each create.
    if (os::identifyStream(stream, identity) || identity.characterDevice) continue;
    const ProtectedFile* old = refused.find(identity);
    if (old == nullptr) continue;
    os::muteStream(stream);
    if (failed) continue;
    failed = true;
    fail(old->name, SameFile);
    pending.sameFileCause = SameFileCause::ConsoleOutput;
  }
  return takeFailure();
}

PendingFailure refusalOfNewName(const char* newName, os::File like) {
  const PendingFailure before = pending;
  char name[MaxNameLength + 1];
  copyName(name, newName);
  pending = PendingFailure{};
  // The steps of create() up to its open, and the open's own judgement of the name.
  if (const os::Error error = identifyProtectedFiles(refused)) {
    fail(name, error);
  } else {
    adoptCaseVariant(name);
    if (!refusedByName(name, refused)) {
      if (const os::Error error = os::checkNewName(name, like)) {
        if (error.number == SymbolicLink) {
          failAsSymbolicLink(name);
        } else {
          fail(name, error);
        }
      }
    }
  }
  PendingFailure refusal = pending;
  copyName(refusal.name, name);
  pending = before;
  return refusal;
}

void endOnFailure(const char* name, os::Error error, CheckSite site) {
  if (!error) return;
  fail(name, error);
  reportIoFailure(pending, site);
}

int takePendingError() { return takeFailure().error.number; }

}  // namespace velt
