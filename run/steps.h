// The conversion run: the banner, the fixed table of steps, the step frame every record
// conversion runs in, and the end lines.
#pragma once

#include <cstddef>
#include <span>

#include "convert/records.h"

namespace velt {

enum class StepKind { RecordConversion, KeywordConversion, ByteCopy };

struct ConversionStep {
  StepKind kind;
  const char* oldName;
  const char* newName;
  // Record conversions: the line that opens the step, the record sizes and the converter.
  const char* headerLine = nullptr;
  std::size_t oldSize = 0;
  std::size_t newSize = 0;
  BlockConverter convert = nullptr;
  // Byte copies: the line after the copy.
  const char* completionLine = nullptr;
  // Where this old file cannot be opened the directory holds no archive: the run ends with the
  // abort lines instead of a failure report.
  bool missingOldFileAborts = false;
};

// The nine steps in the order a conversion runs them; the check and the verification walk the
// same rows.
inline constexpr std::size_t StepCount = 9;
std::span<const ConversionStep, StepCount> conversionSteps();

// Names the old files of the steps as the files no new file may be (protectFiles()).
void protectOldFiles();

// Console text must never reach an old file, nor records the console: where standard output or
// standard error is one of the working directory's old files, the program ends with the failure
// report before anything is written to that stream.
void refuseConsoleOnOldFiles();

// One conversion run in the working directory, exactly as if the program had been started
// there: its lock, the banner, the nine steps, the flush of the directory and the end lines.
// Returns 0 when it completed, 1 after the early abort of a folder that holds no archive; a
// failure or a break ends the program where it is found, with its report and status.
int convertWorkingDirectory();

}  // namespace velt
