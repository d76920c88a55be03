// Whether an existing new file is this conversion's own output, which writing it again loses
// nothing of, or holds data that its old file does not give (work done with the new files since),
// which a conversion must not write over unless told to (--overwrite).
//
// A new file is the conversion's own where it agrees, in every byte that carries meaning (not the
// bytes behind a text), with what the conversion of its old file writes, as far as it reaches: the
// whole output, or a prefix of it (an earlier run that failed or was broken off, also inside a
// record). A differing byte, or a byte beyond the end of that output, is other data. Nothing is
// written; the comparison stops where the new file ends, reads no new name that is not a regular
// file, and opens no old name that leads to a FIFO or a device (whose data would be gone).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "files/io_failure.h"
#include "files/record_file.h"
#include "run/options.h"
#include "run/steps.h"

namespace velt {

enum class Judgement {
  // Not compared: no regular file to keep (missing, a device, a FIFO), a name the step's create
  // refuses (a link, a directory, an old file, no right to write it), or an old file that cannot
  // be opened (in a shared folder a FIFO too): its step fails at its own place, before the new
  // file is touched.
  NotCompared,
  OwnOutput,
  OtherData,
  // A new file that exists but may not be read: it cannot be shown to be the conversion's own.
  Unreadable,
  // A call that failed (an input/output error): neither is known.
  Failed,
};

struct NewFileJudgement {
  Judgement judgement = Judgement::NotCompared;
  // Both names as found: the new name the create would write, the old name in its letter case.
  char newName[MaxNameLength + 1] = {};
  char oldName[MaxNameLength + 1] = {};
  // For OtherData: where it begins, from the file's start; unknown where the old file is a FIFO
  // or a device, which are not read.
  bool placeKnown = false;
  std::uint64_t otherFrom = 0;
  // For Failed: the failure and its place.
  PendingFailure failure;
  FailurePlace site = FailurePlace::CompareNewFiles;
};

// Judges the new file of one step against its old file, both opened and closed here. Needs the
// old files protected (protectOldFiles()).
NewFileJudgement judgeNewFile(const ConversionStep& step);

// Whether the early abort leaves the run to step 1: the first old file opens. A folder whose first
// old file cannot be opened holds no archive, and step 1 ends the run before anything is written.
bool firstOldFileOpens(const ConversionStep& step);

// The check reads each old file once, for its own line and for the judgement: where the
// judgement compares, it reads the old file to its end, whatever it finds, and hands each
// block's count of whole records (in oldBlock()) to `take` before comparing them; `done` then
// says so, and the old file's part-record is in its partRecordBytes.
struct WholeOldFileRead {
  std::function<void(std::size_t records)> take;
  bool done = false;
};

// judgeNewFile for the check, with the step's old file open at its start, where the check's own
// look at its name found what judgeNewFile's would (not a FIFO or a device). The old file stays
// open.
NewFileJudgement judgeNewFileAgainstOpenOld(const ConversionStep& step, RecordFile& old, WholeOldFileRead& read);

}  // namespace velt
