// The record loop of a conversion step: every old record, in file order, becomes one new record,
// written at once. A part-record at the end of the old file ends the run with error number 100
// after all whole records are written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/record_file.h"

namespace velt {

using RecordConverter = void (*)(const std::uint8_t* old, std::uint8_t* out);

inline constexpr std::size_t MaxRecordSize = 161;

void convertAllRecords(RecordFile& old, RecordFile& out, RecordConverter convert);

}  // namespace velt
