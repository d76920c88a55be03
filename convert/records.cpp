#include "convert/records.h"

#include <algorithm>
#include <cstring>

#include "convert/little_endian.h"
#include "convert/record_blocks.h"

namespace velt {

void convertIndex(OldIndexRecord old, NewIndexRecord out) {
  encodeU16(&out[0], decodeU16(&old[0]));
  encodeI32(&out[2], widenMarked(decodeU16(&old[2])));
}

void convertFree(OldFreeRecord old, NewFreeRecord out) {
  encodeI32(&out[0], widenPlain(decodeU16(&old[0])));
}

namespace {

// Stores a text of room SourceRoom (length byte, then the room) into one of room
// DestinationRoom: at most "limit" characters and never more than the source room holds; the
// destination's bytes behind the text become zero. The plain form, as the definition; the block
// paths (record_blocks.h) do the same without a copy or a fill of varying length.
template <std::size_t SourceRoom, std::size_t DestinationRoom>
void storeText(const Byte* source, Byte* destination, std::size_t limit) {
  constexpr std::size_t CommonRoom = std::min(SourceRoom, DestinationRoom);
  const std::size_t length = std::min({static_cast<std::size_t>(source[0]), limit, CommonRoom});
  destination[0] = static_cast<Byte>(length);
  std::memcpy(destination + 1, source + 1, CommonRoom);
  std::memset(destination + 1 + length, 0, DestinationRoom - length);
}

}  // namespace

void convertEntry(OldEntryRecord old, NewEntryRecord out) {
  constexpr std::size_t LongTextOffset = 1 + ShortTextRoom;
  storeText<ShortTextRoom, ShortTextRoom>(&old[0], &out[0], ShortTextRoom);
  storeText<LongTextRoom, LongTextRoom>(&old[LongTextOffset], &out[LongTextOffset], LongTextRoom);
  for (std::size_t k = 0; k < EntryNumberCount; ++k) {
    const std::uint16_t number = decodeU16(&old[EntryNumbersOffset + 2 * k]);
    encodeI32(&out[EntryNumbersOffset + 4 * k], widenMarked(number));
  }
}

void convertNote(OldNoteRecord old, NewNoteRecord out) {
  storeText<OldNoteRoom, NewNoteRoom>(&old[0], &out[0], NewNoteRoom);
}

void convertKeyword(OldKeywordRecord old, NewKeywordRecord out) {
  std::copy(old.begin(), old.end(), out.begin());
}

// The single-record converters above are the definition of every conversion; the block
// converters give the same bytes in loops shaped for speed (record_blocks.h).
void convertIndexRecords(const Byte* old, Byte* out, std::size_t count) { usedPath().index(old, out, count); }
void convertEntryRecords(const Byte* old, Byte* out, std::size_t count) { usedPath().entry(old, out, count); }
void convertNoteRecords(const Byte* old, Byte* out, std::size_t count) { usedPath().note(old, out, count); }
void convertFreeRecords(const Byte* old, Byte* out, std::size_t count) { usedPath().free(old, out, count); }
void convertKeywordRecords(const Byte* old, Byte* out, std::size_t count) { usedPath().keyword(old, out, count); }

}  // namespace velt
