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

// The files that a new file must not be: the old files that exist, and the files on disk that
// standard output and standard error write to.
struct ProtectedFiles {
  os::FileIdentity identities[MaxProtected + 2];
  std::size_t count = 0;

  bool includes(const os::FileIdentity& identity) const {
    for (std::size_t i = 0; i < count; ++i)
      if (os::sameFile(identities[i], identity)) return true;
    return false;
  }
};

// The identity of an old file as the run finds it: by its exact name, else by its one case
// variant; 2 where there is neither.
os::Error identifyOldFile(const char* name, os::FileIdentity& identity) {
  const os::Error error = os::identifyName(name, identity);
  if (error.number != os::NoSuchFile) return error;
  char found[MaxNameLength + 1];
  if (os::findIgnoringCase(name, found, sizeof found) != os::NameMatch::One) return error;
  return os::identifyName(found, identity);
}

os::Error identifyProtectedFiles(ProtectedFiles& files) {
  for (std::size_t i = 0; i < protectedCount; ++i) {
    const os::Error error = identifyOldFile(protectedNames[i], files.identities[files.count]);
    if (error.number == os::NoSuchFile) continue;
    if (error) return error;
    ++files.count;
  }
  for (os::Stream stream : {os::Stream::Output, os::Stream::Error}) {
    if (const os::Error error = os::identifyStream(stream, files.identities[files.count])) return error;
    if (files.identities[files.count].onDisk) ++files.count;
  }
  return {};
}

}  // namespace

void RecordFile::bind(const char* fileName) {
  copyName(name, fileName);
  file = os::File{};
}

void RecordFile::open(std::size_t size) {
  recordSize = size;
  os::Error error = os::openForReading(name, file);
  if (error.number == os::NoSuchFile) {
    // Archives copied from a system whose names ignore letter case often arrive in lower case.
    char found[MaxNameLength + 1];
    switch (os::findIgnoringCase(name, found, sizeof found)) {
      case os::NameMatch::One:
        bind(found);
        error = os::openForReading(name, file);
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

void RecordFile::create(std::size_t size) {
  recordSize = size;
  ProtectedFiles refused;
  if (const os::Error error = identifyProtectedFiles(refused)) return fail(name, error);
  // Compared before the file is opened, so that a link to an old file that may not be written
  // is refused as the same file, and again through the open handle, which the truncation acts
  // on.
  os::FileIdentity identity;
  const os::Error byName = os::identifyName(name, identity);
  if (byName && byName.number != os::NoSuchFile) return fail(name, byName);
  if (!byName && refused.includes(identity)) return fail(name, SameFile);
  if (const os::Error error = os::openForWriting(name, file)) {
    file = os::File{};
    return fail(name, error);
  }
  os::Error error = os::identifyFile(file, identity);
  if (!error && refused.includes(identity)) error = os::Error{SameFile, 0};
  // A device or a FIFO is written as it is: it has no content to cut.
  if (!error && identity.onDisk) error = os::truncate(file);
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

std::size_t RecordFile::writeBlock(const std::uint8_t* buffer, std::size_t count) {
  if (count == 0) return 0;
  std::size_t stored = 0;
  if (const os::Error error = os::writeSome(file, buffer, count * recordSize, stored)) {
    fail(name, error);
    return 0;
  }
  if (stored < count * recordSize) fail(name, ShortWrite);
  os::startWriteBack(file);
  return stored / recordSize;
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

os::Error isProtectedFile(const os::FileIdentity& identity, bool& refused) {
  ProtectedFiles files;
  const os::Error error = identifyProtectedFiles(files);
  refused = !error && files.includes(identity);
  return error;
}

const PendingFailure& pendingFailure() { return pending; }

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
