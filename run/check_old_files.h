// The check's look at the old files: each opened and read whole, as its step would read it, and
// shown in one line (with the records whose texts the conversion cuts), or why it cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/file_name.h"
#include "files/record_file.h"
#include "os/numbers.h"
#include "run/own_output.h"
#include "run/steps.h"

namespace velt {

inline constexpr std::size_t ShownOverlong = 5;

// What reading one old file found.
struct OldFinding {
  char name[MaxNameLength + 1] = {};
  bool read = false;
  std::int64_t records = 0;  // whole records (of one byte for a copied file)
  std::size_t partBytes = 0;
  std::int64_t overlongRecords = 0;
  std::int64_t firstOverlong[ShownOverlong] = {};
  // The status its open gives the conversion.
  int status = CompleteStatus;
};


// Opens and reads one old file whole, as its step would, and leaves it open for the check of
// its new name, which is made from it. An I/O error of the open or a read ends the program with
// the failure report at the step's place. Where judgement is not null and the old file is read,
// the judgement of its new file is made in the same read (judgeNewFileAgainstOpenOld()), so
// that in a converted folder each file is read once.
OldFinding checkOldFile(const ConversionStep& step, RecordFile& old, NewFileJudgement* judgement);

}  // namespace velt
