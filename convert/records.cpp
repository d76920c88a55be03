#include "convert/records.h"

#include <algorithm>
#include <cstring>

#include "convert/little_endian.h"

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
// destination's bytes behind the text become zero. The fixed rooms let the copy be a few
// whole-register moves; only the zeroed tail varies.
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

namespace {

// Here, where the converters are seen, each block loop gets its converter inlined.
template <std::size_t OldSize, std::size_t NewSize,
          void (*Convert)(std::span<const Byte, OldSize>, std::span<Byte, NewSize>)>
void eachRecord(const Byte* old, Byte* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) convertRecordAt<OldSize, NewSize, Convert>(old + i * OldSize, out + i * NewSize);
}

}  // namespace

void convertIndexRecords(const Byte* old, Byte* out, std::size_t count) {
  eachRecord<OldIndexSize, NewIndexSize, convertIndex>(old, out, count);
}

void convertEntryRecords(const Byte* old, Byte* out, std::size_t count) {
  eachRecord<OldEntrySize, NewEntrySize, convertEntry>(old, out, count);
}

void convertNoteRecords(const Byte* old, Byte* out, std::size_t count) {
  eachRecord<OldNoteSize, NewNoteSize, convertNote>(old, out, count);
}

void convertFreeRecords(const Byte* old, Byte* out, std::size_t count) {
  // Four records at a time: four 16-bit numbers in, each zero-extended into its own 32 bits.
  // Plain widening needs no test per number, and this file's records are so small that the
  // work per record, not the disk, sets the pace.
  std::size_t done = 0;
  for (; done + 4 <= count; done += 4) {
    const std::uint64_t numbers = decodeU64(old + done * OldFreeSize);
    const std::uint64_t low = (numbers & 0xFFFF) | ((numbers & 0xFFFF0000) << 16);
    const std::uint64_t high = ((numbers >> 32) & 0xFFFF) | ((numbers >> 48) << 32);
    encodeU64(out + done * NewFreeSize, low);
    encodeU64(out + done * NewFreeSize + 8, high);
  }
  eachRecord<OldFreeSize, NewFreeSize, convertFree>(old + done * OldFreeSize, out + done * NewFreeSize, count - done);
}

void convertKeywordRecords(const Byte* old, Byte* out, std::size_t count) {
  eachRecord<KeywordSize, KeywordSize, convertKeyword>(old, out, count);
}

}  // namespace velt
