// Fixed-width little-endian numbers on byte pointers. Every number in the old and the new data
// files goes through these helpers: a 16-bit unsigned value is two bytes, low byte first; a
// 32-bit signed value is four bytes of its two's complement, low byte first.
//
// One form for every host: a value is the OR of its bytes shifted into place, and its bytes are
// the value shifted down. GCC and clang compile these to one load or store on a little-endian
// host and to a byte-swapping one elsewhere, so the big-endian build runs the very same code.
#pragma once

#include <cstdint>

namespace velt {

inline std::uint16_t decodeU16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(p[0]) | static_cast<std::uint16_t>(p[1]) << 8);
}

inline void encodeU16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void encodeI32(std::uint8_t* p, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  p[0] = static_cast<std::uint8_t>(bits);
  p[1] = static_cast<std::uint8_t>(bits >> 8);
  p[2] = static_cast<std::uint8_t>(bits >> 16);
  p[3] = static_cast<std::uint8_t>(bits >> 24);
}

inline std::int32_t decodeI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace velt
