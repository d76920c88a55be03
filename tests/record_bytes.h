// Where the bytes of new records lie in their files, in words, read off the kinds' descriptions
// (convert/record_kinds.h): records and an entry's numbers count from 1, as the verification's
// report and the export's columns count them; bytes within a record or a number from 0.
#pragma once

#include <cstddef>

#include "convert/record_kinds.h"

namespace record_bytes {

// The place in its file of a byte of a new record.
constexpr std::size_t newRecordByte(const velt::RecordKind& kind, std::size_t record, std::size_t byte) {
  return (record - 1) * kind.newSize + byte;
}

// The place in VELTDATA.DAT of a byte of an entry's number.
constexpr std::size_t entryNumberByte(std::size_t record, std::size_t number, std::size_t byte) {
  return newRecordByte(velt::EntryRecords, record, velt::EntryRecords.numbers[number - 1].newOffset + byte);
}

// The length of a new file of this many whole records and this many bytes of the next.
constexpr std::size_t newFileLength(const velt::RecordKind& kind, std::size_t records, std::size_t bytesMore = 0) {
  return records * kind.newSize + bytesMore;
}

}  // namespace record_bytes
