// Where the bytes of new records lie in their files, in words, read off the kinds' descriptions
// (convert/record_kinds.h): records and an entry's numbers count from 1, as the verification's
// report and the export's columns count them; bytes within a record or a number from 0.
//
// The sizes are taken at compile time, so that the tests need not link the converters that the
// descriptions name.
#pragma once

#include <cstddef>

#include "convert/record_kinds.h"

namespace record_bytes {

// A kind of new record, by its size.
struct NewRecords {
  std::size_t size;
};
inline constexpr NewRecords Index{velt::IndexRecords.newSize};
inline constexpr NewRecords StorageIndex{velt::FreeRecords.newSize};
inline constexpr NewRecords Entries{velt::EntryRecords.newSize};
inline constexpr NewRecords Notes{velt::NoteRecords.newSize};
inline constexpr NewRecords Keywords{velt::KeywordRecords.newSize};

// The place in its file of a byte of a new record.
constexpr std::size_t newRecordByte(NewRecords kind, std::size_t record, std::size_t byte) {
  return (record - 1) * kind.size + byte;
}

// An entry's numbers lie one after the other, each as wide as the first.
inline constexpr std::size_t FirstEntryNumber = velt::EntryRecords.numbers[0].newOffset;
inline constexpr std::size_t EntryNumberWidth = velt::newWidth(velt::EntryRecords.numbers[0].rule);
static_assert(velt::EntryRecords.numbers[1].newOffset == FirstEntryNumber + EntryNumberWidth);

// The place in VELTDATA.DAT of a byte of an entry's number.
constexpr std::size_t entryNumberByte(std::size_t record, std::size_t number, std::size_t byte) {
  return newRecordByte(Entries, record, FirstEntryNumber + (number - 1) * EntryNumberWidth + byte);
}

// The length of a new file of this many whole records and this many bytes of the next.
constexpr std::size_t newFileLength(NewRecords kind, std::size_t records, std::size_t bytesMore = 0) {
  return records * kind.size + bytesMore;
}

}  // namespace record_bytes
