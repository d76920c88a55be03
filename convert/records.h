// The pure functions that build one new record from one old record, one per record kind of
// record_kinds.h, which each follows field by field. A block of records is converted by a plain
// loop over them (RecordKind::convertRecords).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "convert/record_kinds.h"

namespace velt {

inline constexpr std::size_t OldIndexSize = IndexRecords.oldSize;
inline constexpr std::size_t NewIndexSize = IndexRecords.newSize;
inline constexpr std::size_t OldFreeSize = FreeRecords.oldSize;
inline constexpr std::size_t NewFreeSize = FreeRecords.newSize;
inline constexpr std::size_t OldEntrySize = EntryRecords.oldSize;
inline constexpr std::size_t NewEntrySize = EntryRecords.newSize;
inline constexpr std::size_t OldNoteSize = NoteRecords.oldSize;
inline constexpr std::size_t NewNoteSize = NoteRecords.newSize;
inline constexpr std::size_t KeywordSize = KeywordRecords.oldSize;

// The top value's step as a sum, not a choice of two results: GCC at -O3 makes a choice a branch
// in the index loop, which the marks in the data make mispredict.
constexpr std::int32_t widenMarked(std::uint16_t value) {
  return static_cast<std::int32_t>(value) + (value == OldTop) * (NewTop - OldTop);
}

constexpr std::int32_t widenPlain(std::uint16_t value) { return static_cast<std::int32_t>(value); }

// The records as the converters see them: old records read-only, new records to be filled.
using OldIndexRecord = std::span<const Byte, OldIndexSize>;
using NewIndexRecord = std::span<Byte, NewIndexSize>;
using OldFreeRecord = std::span<const Byte, OldFreeSize>;
using NewFreeRecord = std::span<Byte, NewFreeSize>;
using OldEntryRecord = std::span<const Byte, OldEntrySize>;
using NewEntryRecord = std::span<Byte, NewEntrySize>;
using OldNoteRecord = std::span<const Byte, OldNoteSize>;
using NewNoteRecord = std::span<Byte, NewNoteSize>;
using OldKeywordRecord = std::span<const Byte, KeywordSize>;
using NewKeywordRecord = std::span<Byte, KeywordSize>;

// Each sets every byte of the new record from the old record alone.
void convertIndex(OldIndexRecord old, NewIndexRecord out);
void convertFree(OldFreeRecord old, NewFreeRecord out);
void convertEntry(OldEntryRecord old, NewEntryRecord out);
void convertNote(OldNoteRecord old, NewNoteRecord out);
void convertKeyword(OldKeywordRecord old, NewKeywordRecord out);

// Whether an old record of this kind holds a text whose length byte is above its old room: the
// conversion keeps the room's characters, so the text is cut where the damaged length would
// have it longer.
bool hasOverlongText(const RecordKind& kind, const Byte* old);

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
// both begin at a record's start, and the found bytes may end inside a record. Every byte
// carries meaning for a copy (no kind). NoMeaningfulDifference where none differs.
inline constexpr std::size_t NoMeaningfulDifference = static_cast<std::size_t>(-1);
std::size_t firstMeaningfulDifference(const RecordKind* kind, const Byte* converted, const Byte* found,
                                      std::size_t count);

}  // namespace velt
