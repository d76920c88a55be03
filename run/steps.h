// The conversion run: the banner, the fixed table of steps, the step frame every record
// conversion runs in, and the end lines.
#pragma once

#include <cstddef>
#include <span>

#include "files/record_loop.h"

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

// Runs all steps in the archive folder (nullptr: the current directory) and ends the program:
// after the last step, the early abort, a break or a failure.
[[noreturn]] void runConversion(const char* directory);

}  // namespace velt
