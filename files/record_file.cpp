#include "files/record_file.h"

#include <cerrno>
#include <cstring>

#include "files/io_failure.h"
#include "files/os.h"

namespace velt {

namespace {

int pendingError = 0;

void failWithHostError() { pendingError = errno; }

}  // namespace

void RecordFile::bind(const char* fileName) {
  std::strncpy(name, fileName, MaxNameLength);
  name[MaxNameLength] = '\0';
  handle = -1;
}

void RecordFile::open(std::size_t size) {
  recordSize = size;
  handle = os::openForReading(name);
  if (handle < 0) failWithHostError();
}

void RecordFile::create(std::size_t size) {
  recordSize = size;
  handle = os::createTruncated(name);
  if (handle < 0) failWithHostError();
}

void RecordFile::write(const std::uint8_t* record) { writeBlock(record, 1); }

std::int64_t RecordFile::size() {
  const std::int64_t bytes = os::length(handle);
  if (bytes < 0) {
    failWithHostError();
    return 0;
  }
  return bytes / static_cast<std::int64_t>(recordSize);
}

std::size_t RecordFile::readBlock(std::uint8_t* buffer, std::size_t count) {
  partRecordBytes = 0;
  if (count == 0) return 0;
  const long got = os::readSome(handle, buffer, count * recordSize);
  if (got < 0) {
    failWithHostError();
    return 0;
  }
  partRecordBytes = static_cast<std::size_t>(got) % recordSize;
  return static_cast<std::size_t>(got) / recordSize;
}

void RecordFile::failOnPartRecord() { pendingError = ShortRead; }

std::size_t RecordFile::writeBlock(const std::uint8_t* buffer, std::size_t count) {
  if (count == 0) return 0;
  const long stored = os::writeSome(handle, buffer, count * recordSize);
  if (stored < 0) {
    failWithHostError();
    return 0;
  }
  if (static_cast<std::size_t>(stored) < count * recordSize) pendingError = ShortWrite;
  return static_cast<std::size_t>(stored) / recordSize;
}

void RecordFile::close() {
  if (os::close(handle) != 0) failWithHostError();
  handle = -1;
}

int takePendingError() {
  const int number = pendingError;
  pendingError = 0;
  return number;
}

void checkIo(CheckSite site) {
  if (pendingError != 0) reportIoFailure(pendingError, site);
}

}  // namespace velt
