// Record formats of the old and the new data files, and the pure functions that build one new
// record from one old record. Old files hold 16-bit unsigned numbers, new files 32-bit signed
// numbers, both little-endian; records are packed.
//
//   index          "D-VELT.INX"  4 bytes: first u16, second u16
//                  "VELTINX.DAT" 6 bytes: first u16 (bit for bit), second i32 (widenMarked)
//   storage index  "D-VELT.FRE"  2 bytes: number u16
//                  "VELTFREE.DAT" 4 bytes: number i32 (widenPlain)
//   entry          "D-VELT.DAT"  141 bytes: shortText (room 40) at 0, longText (room 79) at 41,
//                                 ten u16 numbers at 121 + 2k
//                  "VELTDATA.DAT" 161 bytes: the same texts, ten i32 numbers (widenMarked) at 121 + 4k
//   note           "D-VELT.TEX"  80 bytes: text (room 79)
//                  "VELTTEXT.DAT" 91 bytes: text (room 90)
//   keyword index  "D-VELT.FSD" and "VELTFAST.DAT": 64 bytes, not interpreted
//
// A text of room R takes R + 1 bytes: a length byte, then R characters of which the first
// "length" count. A stored text keeps at most the characters of its old room (a larger length
// byte is damaged data), and the bytes behind it in the new record are zero, so that every new
// record depends on its own old record alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velt {

using Byte = std::uint8_t;

inline constexpr std::uint16_t OldTop = 65535;
inline constexpr std::int32_t NewTop = 2147483647;

inline constexpr std::size_t OldIndexSize = 4;
inline constexpr std::size_t NewIndexSize = 6;
inline constexpr std::size_t OldFreeSize = 2;
inline constexpr std::size_t NewFreeSize = 4;
inline constexpr std::size_t OldEntrySize = 141;
inline constexpr std::size_t NewEntrySize = 161;
inline constexpr std::size_t OldNoteSize = 80;
inline constexpr std::size_t NewNoteSize = 91;
inline constexpr std::size_t KeywordSize = 64;

inline constexpr std::size_t ShortTextRoom = 40;
inline constexpr std::size_t LongTextRoom = 79;
inline constexpr std::size_t OldNoteRoom = 79;
inline constexpr std::size_t NewNoteRoom = 90;
inline constexpr std::size_t EntryNumberCount = 10;
inline constexpr std::size_t EntryNumbersOffset = 1 + ShortTextRoom + 1 + LongTextRoom;

// The old top value 65535 marks "none" and becomes the new top value; every other value keeps it.
constexpr std::int32_t widenMarked(std::uint16_t value) {
  return value == OldTop ? NewTop : static_cast<std::int32_t>(value);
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

// A converter over raw record pointers, for the record loop, which knows only record sizes.
template <std::size_t OldSize, std::size_t NewSize,
          void (*Convert)(std::span<const Byte, OldSize>, std::span<Byte, NewSize>)>
void convertRecordAt(const Byte* old, Byte* out) {
  Convert(std::span<const Byte, OldSize>(old, OldSize), std::span<Byte, NewSize>(out, NewSize));
}

// Converts count old records lying one after the other into count new records.
using BlockConverter = void (*)(const Byte* old, Byte* out, std::size_t count);

// The conversions over count records lying one after the other, as the record loop moves them:
// the same bytes as the converters above record by record, on the fastest path of
// record_blocks.h that this processor runs.
void convertIndexRecords(const Byte* old, Byte* out, std::size_t count);
void convertEntryRecords(const Byte* old, Byte* out, std::size_t count);
void convertNoteRecords(const Byte* old, Byte* out, std::size_t count);
void convertFreeRecords(const Byte* old, Byte* out, std::size_t count);
void convertKeywordRecords(const Byte* old, Byte* out, std::size_t count);

}  // namespace velt
