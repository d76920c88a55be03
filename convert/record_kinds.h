// The record kinds of the old and the new data files, each described once: its old and new
// record sizes, its texts, its numbers and what it carries over uninterpreted. The converters
// (records.h), the check's count of overlong texts and the verification's meaningful bytes are
// all read off these descriptions. Old files hold 16-bit unsigned numbers, new files mostly
// 32-bit signed numbers, both little-endian; records are packed.
//
//   index          "D-VELT.INX"  4 bytes: first u16, second u16
//                  "VELTINX.DAT" 6 bytes: first u16 (bit for bit), second i32 (marked)
//   storage index  "D-VELT.FRE"  2 bytes: number u16
//                  "VELTFREE.DAT" 4 bytes: number i32 (plain)
//   entry          "D-VELT.DAT"  141 bytes: short text (room 40) at 0, long text (room 79) at 41,
//                                 ten u16 numbers at 121 + 2k
//                  "VELTDATA.DAT" 161 bytes: the same texts, ten i32 numbers (marked) at 121 + 4k
//   note           "D-VELT.TEX"  80 bytes: text (room 79)
//                  "VELTTEXT.DAT" 91 bytes: text (room 90)
//   keyword index  "D-VELT.FSD" and "VELTFAST.DAT": 64 bytes, not interpreted; the new file holds
//                  one all-zero record in front of the old records and one behind them
//   copied bytes   the files that are copied: records of one byte, taken as they are
//
// A text of room R takes R + 1 bytes: a length byte, then R characters of which the first
// "length" count. A stored text keeps at most the characters of its old room (a larger length
// byte is damaged data), and the bytes behind it in the new record are zero, so that every new
// record depends on its own old record alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velt {

using Byte = std::uint8_t;

inline constexpr std::uint16_t OldTop = 65535;
inline constexpr std::int32_t NewTop = 2147483647;

// A text at the same offset in the old and the new record. It keeps at most `limit`
// characters, and never more than its old room holds.
struct TextField {
  std::size_t offset;
  std::size_t oldRoom;
  std::size_t newRoom;
  std::size_t limit;
};

enum class Widening {
  // 16 bits to 32: the old top value 65535 marks "none" and becomes the new top value.
  Marked,
  // 16 bits to 32, every value kept.
  Plain,
  // 16 bits carried over bit for bit.
  Carried,
};

// One old 16-bit number and where its new form goes.
struct NumberField {
  std::size_t oldOffset;
  std::size_t newOffset;
  Widening rule;
};

constexpr std::size_t newWidth(Widening rule) { return rule == Widening::Carried ? 2 : 4; }

// Converts count old records lying one after the other into count new records and returns
// where they lie: in `out`, or, for bytes taken as they are, where the old ones are.
using BlockConverter = const Byte* (*)(const Byte* old, Byte* out, std::size_t count);

struct RecordKind {
  const char* name;
  std::size_t oldSize;
  std::size_t newSize;
  std::span<const TextField> texts = {};
  std::span<const NumberField> numbers = {};
  // The bytes from the record's start that are carried over as they are.
  std::size_t carriedBytes = 0;
  // All-zero new records written in front of the converted records and behind them.
  std::size_t zeroRecordsBefore = 0;
  std::size_t zeroRecordsAfter = 0;
  // Whether the lines about its data count records beside bytes; copied bytes are bytes alone.
  bool countedInRecords = true;
  // A plain loop over the kind's fields (records.cpp).
  BlockConverter convertRecords = nullptr;
};

// The block converters of the kinds below, defined in records.cpp.
const Byte* convertIndexRecords(const Byte* old, Byte* out, std::size_t count);
const Byte* convertFreeRecords(const Byte* old, Byte* out, std::size_t count);
const Byte* convertEntryRecords(const Byte* old, Byte* out, std::size_t count);
const Byte* convertNoteRecords(const Byte* old, Byte* out, std::size_t count);
const Byte* convertKeywordRecords(const Byte* old, Byte* out, std::size_t count);
const Byte* takeBytesAsTheyAre(const Byte* old, Byte* out, std::size_t count);

namespace layout {

inline constexpr NumberField IndexNumbers[] = {{0, 0, Widening::Carried}, {2, 2, Widening::Marked}};
inline constexpr NumberField FreeNumbers[] = {{0, 0, Widening::Plain}};

inline constexpr std::size_t ShortTextRoom = 40;
inline constexpr std::size_t LongTextRoom = 79;
inline constexpr TextField EntryTexts[] = {{0, ShortTextRoom, ShortTextRoom, ShortTextRoom},
                                           {1 + ShortTextRoom, LongTextRoom, LongTextRoom, LongTextRoom}};
inline constexpr std::size_t EntryNumbersOffset = 1 + ShortTextRoom + 1 + LongTextRoom;
inline constexpr std::size_t EntryNumberCount = 10;
inline constexpr auto EntryNumbers = [] {
  std::array<NumberField, EntryNumberCount> numbers{};
  for (std::size_t k = 0; k < EntryNumberCount; ++k)
    numbers[k] = {EntryNumbersOffset + 2 * k, EntryNumbersOffset + 4 * k, Widening::Marked};
  return numbers;
}();

inline constexpr TextField NoteTexts[] = {{0, 79, 90, 90}};

}  // namespace layout

inline constexpr RecordKind IndexRecords{.name = "index", .oldSize = 4, .newSize = 6,
                                         .numbers = layout::IndexNumbers, .convertRecords = convertIndexRecords};
inline constexpr RecordKind FreeRecords{.name = "storage index", .oldSize = 2, .newSize = 4,
                                        .numbers = layout::FreeNumbers, .convertRecords = convertFreeRecords};
inline constexpr RecordKind EntryRecords{.name = "entry", .oldSize = 141, .newSize = 161,
                                         .texts = layout::EntryTexts, .numbers = layout::EntryNumbers,
                                         .convertRecords = convertEntryRecords};
inline constexpr RecordKind NoteRecords{.name = "note", .oldSize = 80, .newSize = 91, .texts = layout::NoteTexts,
                                        .convertRecords = convertNoteRecords};
inline constexpr RecordKind KeywordRecords{.name = "keyword index", .oldSize = 64, .newSize = 64,
                                           .carriedBytes = 64, .zeroRecordsBefore = 1, .zeroRecordsAfter = 1,
                                           .convertRecords = convertKeywordRecords};

// A file whose bytes the conversion copies as they are: every byte carries meaning.
inline constexpr RecordKind CopiedBytes{.name = "copied bytes", .oldSize = 1, .newSize = 1, .carriedBytes = 1,
                                        .countedInRecords = false, .convertRecords = takeBytesAsTheyAre};

// Every kind whose records are converted field by field, for the tests.
inline constexpr const RecordKind* RecordKinds[] = {&IndexRecords, &EntryRecords, &NoteRecords, &FreeRecords,
                                                    &KeywordRecords};

}  // namespace velt
