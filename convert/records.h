// What the conversion reads off a record kind of record_kinds.h: the widening of its numbers,
// its overlong texts and its meaningful bytes. A block of records is converted by a plain loop
// over them (RecordKind::convertRecords), which follows the kind field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "convert/record_kinds.h"

namespace velt {

// The top value's step as a sum, not a choice of two results: GCC at -O3 makes a choice a branch
// in the index loop, which the marks in the data make mispredict.
constexpr std::int32_t widenMarked(std::uint16_t value) {
  return static_cast<std::int32_t>(value) + (value == OldTop) * (NewTop - OldTop);
}

constexpr std::int32_t widenPlain(std::uint16_t value) { return static_cast<std::int32_t>(value); }

// Whether an old record of this kind holds a text whose length byte is above its old room: the
// conversion keeps the room's characters, so the text is cut where the damaged length would
// have it longer.
bool hasOverlongText(const RecordKind& kind, const Byte* old);

// The first of count old records of the kind lying one after the other, from record `from` on,
// that holds an overlong text; count where none does. One call for a block of records, so that
// a look at every record of a file costs no call for each.
std::size_t nextOverlongRecord(const RecordKind& kind, const Byte* old, std::size_t from, std::size_t count);

// The parts of a new record that carry meaning: every byte but those behind a text's length,
// which are zero in a converted record but mean nothing.
struct ByteSpan {
  std::size_t offset;
  std::size_t length;
};
inline constexpr std::size_t MaxMeaningfulSpans = 16;
// Sets the spans of the new record `converted` (the conversion's own, whose text lengths are
// the true ones) and returns how many it set.
std::size_t meaningfulSpans(const RecordKind& kind, const Byte* converted, ByteSpan (&spans)[MaxMeaningfulSpans]);

// Where count found bytes first differ from the converted ones in a byte that carries meaning;
// both begin at a record's start, and the found bytes may end inside a record.
// NoMeaningfulDifference where none differs.
inline constexpr std::size_t NoMeaningfulDifference = static_cast<std::size_t>(-1);
std::size_t firstMeaningfulDifference(const RecordKind& kind, const Byte* converted, const Byte* found,
                                      std::size_t count);

}  // namespace velt
