#include "convert/records.h"

#include <algorithm>

#include "convert/little_endian.h"

namespace velt {

void convertIndex(std::span<const Byte, OldIndexSize> old, std::span<Byte, NewIndexSize> out) {
  out[0] = old[0];
  out[1] = old[1];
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

}  // namespace velt
