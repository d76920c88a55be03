#include "convert/records.h"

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

}  // namespace velt
