// Fixed-width little-endian numbers on byte pointers. Every number in the old and the new data
// files goes through these helpers: a 16-bit unsigned value is two bytes, low byte first; a
// 32-bit signed value is four bytes of its two's complement, low byte first.
//
// On a little-endian host the bytes are the value's own: one copy of them, which every compiler
// makes one load or store at any optimisation level. Written as shifts, GCC's loop vectorizer
// at -O3 takes the record loops' numbers apart into byte lanes that spill to the stack, three
// times slower. A big-endian host shifts each byte into place.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace velt {

inline constexpr bool HostIsLittleEndian = std::endian::native == std::endian::little;

inline std::uint16_t decodeU16(const std::uint8_t* p) {
  if constexpr (HostIsLittleEndian) {
    std::uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
  } else {
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(p[0]) | static_cast<std::uint16_t>(p[1]) << 8);
  }
}

inline void encodeU16(std::uint8_t* p, std::uint16_t value) {
  if constexpr (HostIsLittleEndian) {
    std::memcpy(p, &value, sizeof value);
  } else {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
  }
}

inline void encodeI32(std::uint8_t* p, std::int32_t value) {
  if constexpr (HostIsLittleEndian) {
    std::memcpy(p, &value, sizeof value);
  } else {
    const auto bits = static_cast<std::uint32_t>(value);
    p[0] = static_cast<std::uint8_t>(bits);
    p[1] = static_cast<std::uint8_t>(bits >> 8);
    p[2] = static_cast<std::uint8_t>(bits >> 16);
    p[3] = static_cast<std::uint8_t>(bits >> 24);
  }
}

inline std::int32_t decodeI32(const std::uint8_t* p) {
  if constexpr (HostIsLittleEndian) {
    std::int32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
  } else {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
  }
}

}  // namespace velt
