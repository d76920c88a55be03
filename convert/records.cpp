#include "convert/records.h"

#include <algorithm>

#include "convert/little_endian.h"

namespace velt {

void convertIndex(std::span<const Byte, OldIndexSize> old, std::span<Byte, NewIndexSize> out) {
  encodeU16(&out[0], decodeU16(&old[0]));
  encodeI32(&out[2], widenMarked(decodeU16(&old[2])));
}

void convertFree(std::span<const Byte, OldFreeSize> old, std::span<Byte, NewFreeSize> out) {
  encodeI32(&out[0], widenPlain(decodeU16(&old[0])));
}

void storeText(std::span<const Byte> source, std::span<Byte> destination, std::size_t limit) {
  const std::size_t sourceRoom = source.size() - 1;
  const std::size_t destinationRoom = destination.size() - 1;
  const std::size_t length = std::min({static_cast<std::size_t>(source[0]), limit, sourceRoom, destinationRoom});
  destination[0] = static_cast<Byte>(length);
  const auto characters = source.subspan(1, length);
  const auto rest = std::copy(characters.begin(), characters.end(), destination.begin() + 1);
  std::fill(rest, destination.end(), Byte{0});
}

void convertEntry(std::span<const Byte, OldEntrySize> old, std::span<Byte, NewEntrySize> out) {
  constexpr std::size_t LongTextOffset = 1 + ShortTextRoom;
  storeText(old.subspan<0, 1 + ShortTextRoom>(), out.subspan<0, 1 + ShortTextRoom>(), ShortTextRoom);
  storeText(old.subspan<LongTextOffset, 1 + LongTextRoom>(), out.subspan<LongTextOffset, 1 + LongTextRoom>(),
            LongTextRoom);
  for (std::size_t k = 0; k < EntryNumberCount; ++k) {
    const std::uint16_t number = decodeU16(&old[EntryNumbersOffset + 2 * k]);
    encodeI32(&out[EntryNumbersOffset + 4 * k], widenMarked(number));
  }
}

void convertNote(std::span<const Byte, OldNoteSize> old, std::span<Byte, NewNoteSize> out) {
  storeText(old, out, NewNoteRoom);
}

void convertKeyword(std::span<const Byte, KeywordSize> old, std::span<Byte, KeywordSize> out) {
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
