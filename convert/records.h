// Record formats of the old and the new data files, and the pure functions that build one new
// record from one old record. Old files hold 16-bit unsigned numbers, new files 32-bit signed
// numbers, both little-endian; records are packed.
//
//   index          "D-VELT.INX"  4 bytes: first u16, second u16
//                  "VELTINX.DAT" 6 bytes: first u16 (bit for bit), second i32 (widenMarked)
//   storage index  "D-VELT.FRE"  2 bytes: number u16
//                  "VELTFREE.DAT" 4 bytes: number i32 (widenPlain)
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

// The old top value 65535 marks "none" and becomes the new top value; every other value keeps it.
constexpr std::int32_t widenMarked(std::uint16_t value) {
  return value == OldTop ? NewTop : static_cast<std::int32_t>(value);
}

constexpr std::int32_t widenPlain(std::uint16_t value) { return static_cast<std::int32_t>(value); }

void convertIndex(std::span<const Byte, OldIndexSize> old, std::span<Byte, NewIndexSize> out);
void convertFree(std::span<const Byte, OldFreeSize> old, std::span<Byte, NewFreeSize> out);

// A converter over raw record pointers, for the record loop, which knows only record sizes.
template <std::size_t OldSize, std::size_t NewSize,
          void (*Convert)(std::span<const Byte, OldSize>, std::span<Byte, NewSize>)>
void convertRecordAt(const Byte* old, Byte* out) {
  Convert(std::span<const Byte, OldSize>(old, OldSize), std::span<Byte, NewSize>(out, NewSize));
}

}  // namespace velt
