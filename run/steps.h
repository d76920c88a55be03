// The fixed table of a conversion's steps, one row per step: its old and new names, the kind of
// its records, its console lines and its report places. The conversion (run/conversion.h), the
// check and the verification walk the same rows.
#pragma once

#include <cstddef>
#include <span>

#include "convert/record_kinds.h"
#include "files/failure_place.h"

namespace velt {

// The name under which the working directory's own operations are reported.
inline constexpr const char* WorkingDirectory = ".";

// The report places of a step's file operations. The zero records' places matter only for a
// kind that has them; the size query only for a copy, whose line shows its size.
struct StepPlaces {
  FailurePlace openOld;
  FailurePlace createNew;
  FailurePlace read;
  FailurePlace write;
  FailurePlace writeZeroBefore;
  FailurePlace writeZeroAfter;
  FailurePlace querySize;
  FailurePlace changed;
  FailurePlace flush;
  FailurePlace closeOld;
  FailurePlace closeNew;
};

inline constexpr StepPlaces RecordPlaces{
    .openOld = FailurePlace::OpenOldRecords, .createNew = FailurePlace::CreateNewRecords, .read = FailurePlace::ReadRecord,
    .write = FailurePlace::WriteRecord, .writeZeroBefore = FailurePlace::WriteLeadingZeroRecord,
    .writeZeroAfter = FailurePlace::WriteTrailingZeroRecord, .querySize = FailurePlace::QueryCopySize,
    .changed = FailurePlace::OldRecordsChanged, .flush = FailurePlace::FlushNewRecords,
    .closeOld = FailurePlace::CloseOldRecords, .closeNew = FailurePlace::CloseNewRecords};
inline constexpr StepPlaces CopyPlaces{
    .openOld = FailurePlace::OpenCopySource, .createNew = FailurePlace::CreateCopyTarget, .read = FailurePlace::ReadCopyBlock,
    .write = FailurePlace::WriteCopyBlock, .writeZeroBefore = FailurePlace::WriteCopyBlock,
    .writeZeroAfter = FailurePlace::WriteCopyBlock, .querySize = FailurePlace::QueryCopySize,
    .changed = FailurePlace::CopySourceChanged, .flush = FailurePlace::FlushCopyTarget,
    .closeOld = FailurePlace::CloseCopySource, .closeNew = FailurePlace::CloseCopyTarget};

// The console lines that frame a step; a line that is null is not written. A record step opens
// with its header and the bound line, shows that its files are open, converted and closed; a
// copy shows the old file's size after the create and its completion line at the end.
struct StepLines {
  const char* header = nullptr;
  const char* bound = nullptr;
  const char* opened = nullptr;
  bool showsSize = false;
  const char* converted = nullptr;
  const char* closed = nullptr;
};

struct ConversionStep {
  const char* oldName;
  const char* newName;
  // The kind of its records (CopiedBytes for a file that is copied); never null.
  const RecordKind* kind;
  StepLines lines;
  const StepPlaces& places;
  // Where this old file cannot be opened the directory holds no archive: the run ends with the
  // abort lines instead of a failure report.
  bool missingOldFileAborts = false;
};

// The nine steps in the order a conversion runs them.
inline constexpr std::size_t StepCount = 9;
std::span<const ConversionStep, StepCount> conversionSteps();

// Names the old files of the steps as the files no new file may be (protectFiles()).
void protectOldFiles();

// Console text must never reach an old file, nor records the console: where standard output or
// standard error is one of the working directory's old files, the program ends with the failure
// report before anything is written to that stream.
void refuseConsoleOnOldFiles();

}  // namespace velt
