// A named file of fixed-size records, and the rule that the first failed file operation ends
// the run. A RecordFile has no buffer of its own: every read and write goes straight to the
// operating system, so a record is in the file as soon as its write returns.
//
// Each operation is given the place (CheckSite) it is made at and ends the run there with the
// failure report when it fails, so no failure can go unnoticed. Where a caller deals with a
// failure itself (the early abort of a folder without an archive, the check, the verification),
// a try-form hands the failure over instead; it must be used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/check_site.h"
#include "files/io_failure.h"
#include "os/os.h"

namespace velt {

inline constexpr std::size_t MaxNameLength = 79;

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

  // Sets the name (at most its first 79 characters) and the closed state; touches no file.
  void bind(const char* fileName);
  // Opens the existing file for reading, at its start. Old files are never written.
  void open(std::size_t size, CheckSite site);
  // The same, handing over the failure (its number is 0 where the file was opened).
  [[nodiscard]] PendingFailure tryOpen(std::size_t size);
  // Creates the file, or empties an existing one, for writing, at its start; `like` is the open
  // old file it is made from, whose read access it keeps. A name that leads to one of the
  // protected files, or is a symbolic link, is refused with SameFile, the file untouched. Where
  // the name is missing but exists in one other letter case, that name is written.
  void create(std::size_t size, CheckSite site, os::File like = {});
  [[nodiscard]] PendingFailure tryCreate(std::size_t size, os::File like = {});
  // Writes one record: a block of one.
  void write(const std::uint8_t* record, CheckSite site);
  // The byte length divided by the record size, rounded down; 64-bit, so never cut.
  std::int64_t size(CheckSite site);
  // Reads up to count records, going on until the block is full or the file at its end; the end
  // of the file is no error. Returns the whole records read; a count of 0 makes no call. Bytes
  // of a part-record that follow them are noted for endsInPartRecord().
  std::size_t readBlock(std::uint8_t* buffer, std::size_t count, CheckSite site);
  bool endsInPartRecord() const { return partRecordBytes != 0; }
  // Fails with ShortRead where the last block read ended in a part-record: the caller has dealt
  // with the whole records before it.
  void endOnPartRecord(CheckSite site);
  [[nodiscard]] PendingFailure partRecordFailure() const;
  // Fails with ChangedDuringStep where the open old file's size or modification time is no
  // longer what it was at its open; a pipe or a FIFO is never changed.
  void endIfChanged(CheckSite site);
  // Writes count records in one call. Storing fewer bytes (a full disk) fails with ShortWrite: a
  // block that did not reach the disk whole is never taken as done. A count of 0 makes no call.
  void writeBlock(const std::uint8_t* buffer, std::size_t count, CheckSite site);
  // Brings the written records to the storage device.
  void flush(CheckSite site);
  // Back to the closed state, even when the host's close fails.
  void close(CheckSite site);
};

// The old files, by name (at most 16): no new file may be one of them, nor the file that
// standard output or standard error write to. The names must live as long as the program.
void protectFiles(const char* const* names, std::size_t count);

// Where standard output or standard error is one of the old files, mutes that stream and
// returns SameFile for the old file: the run must not begin.
[[nodiscard]] PendingFailure refuseOldFileAsConsole();

// The refusal that the create of a new file under this name, made from the open old file
// `like`, would meet, found as create() finds it, for a check that creates nothing: the failure
// as its report would show it (the number, and the cause of the second line: the old file it
// is, the console output, a symbolic link that is not written through, a directory, no write
// access to the file or, where it is missing or would be replaced, to the folder), with number
// 0 where the create would go ahead. Its name is, either way, the name the create would write:
// the one other letter case it adopts for a missing name. Nothing is created, opened for
// writing or changed, and the pending failure stays as it was. (A FIFO's reader or a full disk show
// only when the create is made.)
PendingFailure refusalOfNewName(const char* newName, os::File like = {});

// Ends the run with the failure report where an operation outside any RecordFile (the
// directory's) has failed.
void endOnFailure(const char* name, os::Error error, CheckSite site);

// Returns the pending error number and sets it to 0. A failure is pending only inside an
// operation, so this is 0 between them.
int takePendingError();

}  // namespace velt
