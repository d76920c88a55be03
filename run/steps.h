// The conversion run: the banner, the fixed table of steps, the step frame every record
// conversion runs in, and the end lines; one run in each archive folder of the command line.
#pragma once

#include <cstddef>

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

// Converts in each archive folder in turn, in the order given (none: the current directory),
// and ends the program: 0 when every run completed; else with the first run that did not (the
// early abort, a break or a failure), leaving the later folders untouched. Every folder is
// checked before the first is touched. With several folders each run's report is preceded by
// "Ordner: NAME", and an empty line separates the runs.
[[noreturn]] void runConversions(const char* const* folderNames, std::size_t count);

}  // namespace velt
