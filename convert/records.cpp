#include "convert/records.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "convert/little_endian.h"

namespace velt {

namespace {

// Stores the kind's text number I of the old record into the new one: at most `limit`
// characters and never more than the old room holds; the new room's bytes behind the text become
// zero. Every field is a constant here, so every loop has a fixed length. The room common to the
// old and the new record is done in lanes of 16 bytes, the last lane ending at the room's end
// (where the room is no whole number of lanes, it overlaps the lane before and stores the same
// bytes again): each lane keeps its bytes below the length and clears the others, which the
// compiler makes one vector load, compare and store. A loop over the room byte by byte leaves a
// tail that branches on the length for every record, and a copy and a clearing of lengths that
// vary per record cost two calls of the library (or a string instruction) for every text.
template <const RecordKind& Kind, std::size_t I>
void storeText(const Byte* old, Byte* out) {
  constexpr TextField text = Kind.texts[I];
  constexpr std::size_t commonRoom = std::min(text.oldRoom, text.newRoom);
  constexpr std::size_t Lane = 16;
  static_assert(text.newRoom <= 255, "a room's positions are counted in bytes");
  static_assert(commonRoom >= Lane, "a lane lies within the room");
  const auto length = static_cast<Byte>(std::min({static_cast<std::size_t>(old[text.offset]), text.limit, commonRoom}));
  out[text.offset] = length;
  const Byte* characters = old + text.offset + 1;
  Byte* stored = out + text.offset + 1;
  for (std::size_t start = 0; start < commonRoom; start += Lane) {
    const std::size_t at = std::min(start, commonRoom - Lane);
    // Read whole before it is stored, so that the compiler needs no check that the old and the
    // new record overlap.
    Byte lane[Lane];
    for (std::size_t i = 0; i < Lane; ++i) lane[i] = characters[at + i];
    // Positions and length in bytes, so that the comparison takes as many lanes as the bytes do.
    for (std::size_t i = 0; i < Lane; ++i) stored[at + i] = static_cast<Byte>(at + i) < length ? lane[i] : Byte{0};
  }
  for (std::size_t i = commonRoom; i < text.newRoom; ++i) stored[i] = 0;
}

// The entry's last number (k = 9) is read at 121 + 18 = 139 and written at 121 + 36 = 157, which
// ends exactly at the record size of 161.
template <const RecordKind& Kind, std::size_t I>
void storeNumber(const Byte* old, Byte* out) {
  constexpr NumberField number = Kind.numbers[I];
  const std::uint16_t value = decodeU16(old + number.oldOffset);
  if constexpr (number.rule == Widening::Marked) {
    encodeI32(out + number.newOffset, widenMarked(value));
  } else if constexpr (number.rule == Widening::Plain) {
    encodeI32(out + number.newOffset, widenPlain(value));
  } else {
    encodeU16(out + number.newOffset, value);
  }
}

template <const RecordKind& Kind, std::size_t... Texts, std::size_t... Numbers>
void storeFields(const Byte* old, Byte* out, std::index_sequence<Texts...>, std::index_sequence<Numbers...>) {
  std::memcpy(out, old, Kind.carriedBytes);
  (storeText<Kind, Texts>(old, out), ...);
  (storeNumber<Kind, Numbers>(old, out), ...);
}

// One new record of the kind from one old record, field by field as the kind describes it,
// each field's code made for that field.
template <const RecordKind& Kind>
void convertOne(const Byte* old, Byte* out) {
  storeFields<Kind>(old, out, std::make_index_sequence<Kind.texts.size()>{},
                    std::make_index_sequence<Kind.numbers.size()>{});
}

template <const RecordKind& Kind>
const Byte* convertBlock(const Byte* old, Byte* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) convertOne<Kind>(old + i * Kind.oldSize, out + i * Kind.newSize);
  return out;
}

template <const RecordKind& Kind, std::size_t... Texts>
bool holdsOverlongText(const Byte* old, std::index_sequence<Texts...>) {
  return ((old[Kind.texts[Texts].offset] > Kind.texts[Texts].oldRoom) || ...);
}

template <const RecordKind& Kind>
std::size_t nextOverlong(const Byte* old, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < count; ++i)
    if (holdsOverlongText<Kind>(old + i * Kind.oldSize, std::make_index_sequence<Kind.texts.size()>{})) return i;
  return count;
}

// The bytes of a record that its fields cover.
constexpr std::size_t coveredBytes(const RecordKind& kind) {
  std::size_t bytes = kind.carriedBytes;
  for (const TextField& text : kind.texts) bytes += 1 + text.newRoom;
  for (const NumberField& number : kind.numbers) bytes += newWidth(number.rule);
  return bytes;
}

// A kind without texts has no byte behind a text: every byte of its records carries meaning.
constexpr bool everyByteMeaningful(const RecordKind& kind) { return kind.texts.empty(); }
static_assert(coveredBytes(CopiedBytes) == CopiedBytes.newSize &&
              std::all_of(std::begin(RecordKinds), std::end(RecordKinds),
                          [](const RecordKind* kind) { return coveredBytes(*kind) == kind->newSize; }));

}  // namespace

const Byte* convertIndexRecords(const Byte* old, Byte* out, std::size_t count) {
  return convertBlock<IndexRecords>(old, out, count);
}
const Byte* convertFreeRecords(const Byte* old, Byte* out, std::size_t count) {
  return convertBlock<FreeRecords>(old, out, count);
}
const Byte* convertEntryRecords(const Byte* old, Byte* out, std::size_t count) {
  return convertBlock<EntryRecords>(old, out, count);
}
const Byte* convertNoteRecords(const Byte* old, Byte* out, std::size_t count) {
  return convertBlock<NoteRecords>(old, out, count);
}
const Byte* convertKeywordRecords(const Byte* old, Byte* out, std::size_t count) {
  return convertBlock<KeywordRecords>(old, out, count);
}

const Byte* takeBytesAsTheyAre(const Byte* old, Byte*, std::size_t) { return old; }

bool hasOverlongText(const RecordKind& kind, const Byte* old) {
  // The comparison is strict: a note length of 79 just fits, 80 is overlong. A kind without texts
  // gives false.
  return std::any_of(kind.texts.begin(), kind.texts.end(),
                     [old](const TextField& text) { return old[text.offset] > text.oldRoom; });
}

std::size_t nextOverlongRecord(const RecordKind& kind, const Byte* old, std::size_t from, std::size_t count) {
  // Only a kind with texts can hold an overlong one; the kinds with texts have a loop made for
  // their fields.
  if (kind.texts.empty()) return count;
  if (&kind == &EntryRecords) return nextOverlong<EntryRecords>(old, from, count);
  if (&kind == &NoteRecords) return nextOverlong<NoteRecords>(old, from, count);
  for (std::size_t i = from; i < count; ++i)
    if (hasOverlongText(kind, old + i * kind.oldSize)) return i;
  return count;
}

// Nothing checks the array's end. An entry needs the most spans, 2 texts + 10 numbers = 12 of 16,
// so a kind with more than 16 would need a larger MaxMeaningfulSpans.
std::size_t meaningfulSpans(const RecordKind& kind, const Byte* converted, ByteSpan (&spans)[MaxMeaningfulSpans]) {
  std::size_t count = 0;
  if (kind.carriedBytes != 0) spans[count++] = {0, kind.carriedBytes};
  for (const TextField& text : kind.texts) spans[count++] = {text.offset, 1 + std::size_t{converted[text.offset]}};
  for (const NumberField& number : kind.numbers) spans[count++] = {number.newOffset, newWidth(number.rule)};
  return count;
}

std::size_t firstMeaningfulDifference(const RecordKind& kind, const Byte* converted, const Byte* found,
                                      std::size_t count) {
  if (std::memcmp(converted, found, count) == 0) return NoMeaningfulDifference;
  if (everyByteMeaningful(kind))
    return static_cast<std::size_t>(std::mismatch(converted, converted + count, found).first - converted);
  for (std::size_t start = 0; start < count; start += kind.newSize) {
    ByteSpan spans[MaxMeaningfulSpans];
    const std::size_t spanCount = meaningfulSpans(kind, converted + start, spans);
    for (std::size_t k = 0; k < spanCount; ++k) {
      const std::size_t from = start + spans[k].offset;
      const std::size_t to = std::min(from + spans[k].length, count);
      for (std::size_t at = from; at < to; ++at)
        if (converted[at] != found[at]) return at;
    }
  }
  return NoMeaningfulDifference;
}

}  // namespace velt
