// Fixed-width little-endian numbers on byte pointers. Every number in the old and the new data
// files goes through these helpers: a 16-bit unsigned value is two bytes, low byte first; a
// 32-bit signed value is four bytes of its two's complement, low byte first. The 64-bit pair
// moves four 16-bit or two 32-bit numbers at once.
//
// On a little-endian host the bytes in memory already are the file's bytes, so a plain copy is
// the whole work and compiles to one load or store; elsewhere the bytes are put in order one
// by one.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace velt {

namespace detail {

template <typename Number>
Number decode(const std::uint8_t* p) {
  Number value = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&value, p, sizeof value);
  } else {
    for (std::size_t i = sizeof value; i-- > 0;) value = static_cast<Number>((value << 8) | p[i]);
  }
  return value;
}

template <typename Number>
void encode(std::uint8_t* p, Number value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &value, sizeof value);
  } else {
    for (std::size_t i = 0; i < sizeof value; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

}  // namespace detail

inline std::uint16_t decodeU16(const std::uint8_t* p) { return detail::decode<std::uint16_t>(p); }
inline void encodeU16(std::uint8_t* p, std::uint16_t value) { detail::encode(p, value); }

inline std::int32_t decodeI32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(detail::decode<std::uint32_t>(p));
}
inline void encodeI32(std::uint8_t* p, std::int32_t value) { detail::encode(p, static_cast<std::uint32_t>(value)); }

inline std::uint64_t decodeU64(const std::uint8_t* p) { return detail::decode<std::uint64_t>(p); }
inline void encodeU64(std::uint8_t* p, std::uint64_t value) { detail::encode(p, value); }

}  // namespace velt
