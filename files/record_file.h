// A named file of fixed-size records, and the rule that the first failed file operation ends
// the run. A RecordFile has no buffer of its own: every read and write goes straight to the
// operating system, so a record is in the file as soon as its write returns.
//
// Each operation is given the place (FailurePlace) it is made at and ends the run there with the
// failure report when it fails, so no failure can go unnoticed. Where a caller deals with a
// failure itself (the early abort of a folder without an archive, the check, the verification),
// a try-form hands the failure over instead; it must be used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/failure_place.h"
#include "files/file_name.h"
#include "files/io_failure.h"
#include "os/os.h"

namespace velt {

struct RecordFile {
  char name[MaxNameLength + 1] = {};
  std::size_t recordSize = 1;
  os::File file;
  // The bytes of a part-record at the end of the last block read.
  std::size_t partRecordBytes = 0;
  // An old file's size and modification time at its open.
  os::FileStamp openedStamp;
  // A new file that is a file on a disk, not a FIFO or a device.
  bool onDisk = true;
  // A new file's bytes written, and where the part begins whose write-back is not yet started.
  std::int64_t writtenBytes = 0;
  std::int64_t writeBackFrom = 0;

  // Sets the name (at most its first 79 characters) and the closed state; touches no file.
  void bind(const char* fileName);
  // Opens the existing file for reading, at its start. Old files are never written.
  void open(std::size_t size, FailurePlace place);
  // The same, handing over the failure (its number is 0 where the file was opened).
  [[nodiscard]] PendingFailure tryOpen(std::size_t size);
  // Creates the file, or empties an existing one, for writing, at its start, as planNewFile()
  // plans it; `like` is the open old file it is made from, whose read access it keeps. The
  // plan is checked again through the handle opened (see create() in record_file.cpp).
  void create(std::size_t size, FailurePlace place, os::File like = {});
  // Writes one record: a block of one.
  void write(const std::uint8_t* record, FailurePlace place);
  // The byte length divided by the record size, rounded down; 64-bit, so never cut.
  std::int64_t size(FailurePlace place);
  // Reads up to count records, going on until the block is full or the file at its end; the end
  // of the file is no error. Returns the whole records read; a count of 0 makes no call. Bytes
  // of a part-record that follow them are noted for endsInPartRecord().
  std::size_t readBlock(std::uint8_t* buffer, std::size_t count, FailurePlace place);
  bool endsInPartRecord() const { return partRecordBytes != 0; }
  // Fails with ShortRead where the last block read ended in a part-record: the caller has dealt
  // with the whole records before it.
  void endOnPartRecord(FailurePlace place);
  [[nodiscard]] PendingFailure partRecordFailure() const;
  // Fails with ChangedDuringStep where the open old file's size or modification time is no
  // longer what it was at its open; a pipe or a FIFO is never changed.
  void endIfChanged(FailurePlace place);
  // Writes count records in one call. Storing fewer bytes (a full disk) fails with ShortWrite: a
  // block that did not reach the disk whole is never taken as done. A count of 0 makes no call.
  void writeBlock(const std::uint8_t* buffer, std::size_t count, FailurePlace place);
  // Brings the written records to the storage device.
  void flush(FailurePlace place);
  // Back to the closed state, even when the host's close fails.
  void close(FailurePlace place);
};

// Where standard output or standard error is one of the old files, mutes that stream and
// returns SameFile for the old file: the run must not begin.
[[nodiscard]] PendingFailure refuseOldFileAsConsole();

// What the create of a new name made from the open old file `like` does, decided once for the
// conversion and its check: the name it writes (the one other letter case it adopts for a
// missing name), the host's plan, and, where that plan refuses, the failure as its report would
// show it (the number, and the cause of the second line: the old file it is, the console
// output, a symbolic link that is not written through, a directory, no write access to the file
// or, where it is missing or would be replaced, to the folder). Nothing is created, opened for
// writing or changed, and no failure is left pending. (A FIFO's reader or a full disk show only
// when the file is written.)
struct NewFilePlan {
  char name[MaxNameLength + 1] = {};
  os::NewNamePlan host;
  // Its number is 0 where the create goes ahead.
  PendingFailure refusal;
};
NewFilePlan planNewFile(const char* newName, os::File like = {});

// Ends the run with the failure report where an operation outside any RecordFile (the
// directory's) has failed.
void endOnFailure(const char* name, os::Error error, FailurePlace place);

}  // namespace velt
