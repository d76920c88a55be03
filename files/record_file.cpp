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
    const os::Error error = os::identifyName(protectedNames[i], identity);
    if (error && error.number != os::NoSuchFile) return error;
    if (!error) files.add(identity, protectedNames[i]);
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
  pending.sameFileCause = SameFileCause::SymbolicLink;
}

// The refusal of a new name judged by the name alone, before anything is opened: SameFile set
// where it leads to a protected file.
bool refusedByName(const char* name, const ProtectedFiles& files) {
  os::FileIdentity identity;
  const os::Error error = os::identifyEntry(name, identity);
  if (error && error.number != os::NoSuchFile) {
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
  if (os::identifyEntry(name, identity).number != os::NoSuchFile) return;
  char found[MaxNameLength + 1];
  if (os::findIgnoringCase(name, found, sizeof found) == os::NameMatch::One) copyName(name, found);
}

}  // namespace

void RecordFile::bind(const char* fileName) {
  copyName(name, fileName);
  file = os::File{};
}

void RecordFile::open(std::size_t size) {
  recordSize = size;
  os::Error error = os::openForReading(name, file, &openedStamp);
  if (error.number == os::NoSuchFile) {
    // Archives copied from a system whose names ignore letter case often arrive in lower case.
    char found[MaxNameLength + 1];
    switch (os::findIgnoringCase(name, found, sizeof found)) {
      case os::NameMatch::One:
        bind(found);
        error = os::openForReading(name, file, &openedStamp);
        break;
      case os::NameMatch::Several:
        fail(name, error);
        pending.ambiguousName = true;
        return;
      case os::NameMatch::None:
        break;
    }
  }
  if (error) {
    file = os::File{};
    fail(name, error);
  }
}

void RecordFile::create(std::size_t size, os::File like) {
  recordSize = size;
  if (const os::Error error = identifyProtectedFiles(refused)) return fail(name, error);
  adoptCaseVariant(name);
  // Compared before the file is opened, so that a link to an old file that may not be written
  // is refused as the same file, and again through the open handle, which every change acts on.
  if (refusedByName(name, refused)) return;
  if (const os::Error error = os::openForWriting(name, file, like)) {
    file = os::File{};
    if (error.number == os::SymbolicLink) return failAsSymbolicLink(name);
    return fail(name, error);
  }
  os::FileIdentity identity;
  os::Error error = os::identifyFile(file, identity);
  if (!error) {
    if (const ProtectedFile* protectedFile = refused.find(identity)) {
      os::close(file);
      file = os::File{};
      return failAsSameFile(name, *protectedFile);
    }
  }
  onDisk = identity.onDisk;
  // A device or a FIFO is written as it is: it has no content to cut.
  if (!error && identity.onDisk) error = os::emptyForWriting(name, like, file);
  if (error) {
    os::close(file);
    file = os::File{};
    fail(name, error);
  }
}

void RecordFile::write(const std::uint8_t* record) { writeBlock(record, 1); }

std::int64_t RecordFile::size() {
  std::int64_t bytes = 0;
  if (const os::Error error = os::length(file, bytes)) {
    fail(name, error);
    return 0;
  }
  return bytes / static_cast<std::int64_t>(recordSize);
}

std::size_t RecordFile::readBlock(std::uint8_t* buffer, std::size_t count) {
  partRecordBytes = 0;
  if (count == 0) return 0;
  // A pipe or a FIFO delivers in pieces: only a read of nothing is the end of the file.
  const std::size_t wanted = count * recordSize;
  std::size_t total = 0;
  while (total < wanted) {
    std::size_t got = 0;
    if (const os::Error error = os::readSome(file, buffer + total, wanted - total, got)) {
      fail(name, error);
      return 0;
    }
    if (got == 0) break;
    total += got;
  }
  partRecordBytes = total % recordSize;
  return total / recordSize;
}

void RecordFile::failOnPartRecord() { fail(name, ShortRead); }

void RecordFile::failIfChanged() {
  if (!openedStamp.comparable) return;
  os::FileStamp now;
  if (const os::Error error = os::stampFile(file, now)) return fail(name, error);
  if (!os::sameStamp(now, openedStamp)) fail(name, ChangedDuringStep);
}

std::size_t RecordFile::writeBlock(const std::uint8_t* buffer, std::size_t count) {
  if (count == 0) return 0;
  // A pipe, a FIFO or a terminal takes a block in pieces (a signal, a stop and a continue cut a
  // write short there): the rest follows. On a disk, a short write means a full disk or a limit.
  const std::size_t wanted = count * recordSize;
  std::size_t total = 0;
  while (total < wanted) {
    std::size_t stored = 0;
    if (const os::Error error = os::writeSome(file, buffer + total, wanted - total, stored)) {
      fail(name, error);
      return total / recordSize;
    }
    total += stored;
    if (onDisk || stored == 0) break;
    if (os::breakPending()) os::endRun(255);
  }
  if (total < wanted) fail(name, ShortWrite);
  os::startWriteBack(file);
  return total / recordSize;
}

void RecordFile::flush() {
  if (const os::Error error = os::flush(file)) fail(name, error);
}

void RecordFile::close() {
  if (const os::Error error = os::close(file)) fail(name, error);
  file = os::File{};
}

void protectFiles(const char* const* names, std::size_t count) {
  protectedNames = names;
  protectedCount = count < MaxProtected ? count : MaxProtected;
}

os::Error isProtectedFile(const os::FileIdentity& identity, bool& isProtected) {
  const os::Error error = identifyProtectedFiles(refused);
  isProtected = !error && refused.find(identity) != nullptr;
  return error;
}

const PendingFailure& pendingFailure() { return pending; }

void refuseOldFileAsConsole() {
  if (const os::Error error = identifyOldFiles(refused)) return fail(protectedNames[0], error);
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
        if (error.number == os::SymbolicLink) {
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

void failOn(const char* name, os::Error error) {
  if (error) fail(name, error);
}

int takePendingError() {
  const int number = pending.error.number;
  pending = PendingFailure{};
  return number;
}

void checkIo(CheckSite site) {
  if (pending.error) reportIoFailure(pending, site);
}

}  // namespace velt
