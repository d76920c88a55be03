// The conversion run: the banner, the fixed table of steps, the step frame every record
// conversion runs in, and the end lines.
#pragma once

#include <cstddef>

#include "files/record_loop.h"

namespace velt {

enum class StepKind { RecordConversion, KeywordConversion, ByteCopy };

struct ConversionStep {
  int number;
  StepKind kind;
  const char* oldName;
  const char* newName;
  // The header line of a record conversion, the completion line of a byte copy.
  const char* line;
  std::size_t oldSize;
  std::size_t newSize;
  BlockConverter convert;
};

// Returns the exit status of the whole run; failures and breaks end the program on the spot.
int runConversion();

}  // namespace velt
