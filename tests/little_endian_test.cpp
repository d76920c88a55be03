// Little-endian coding of the files' 16- and 32-bit numbers, whatever the processor's byte order.
#include "convert/little_endian.h"

#include <cstring>

#include <gtest/gtest.h>

namespace velt {
namespace {

// The bytes 0x34, 0x12 must read as 0x12 * 256 + 0x34 = 0x1234. Both numbers have two different
// bytes, so a swapped order shows.
TEST(LittleEndian, SixteenBitsLowByteFirst) {
  const std::uint8_t bytes[] = {0x34, 0x12};
  EXPECT_EQ(decodeU16(bytes), 0x1234);
  std::uint8_t out[2] = {};
  encodeU16(out, 0xFFFE);
  EXPECT_EQ(out[0], 0xFE);
  EXPECT_EQ(out[1], 0xFF);
}

TEST(LittleEndian, ThirtyTwoBitsTwosComplementLowByteFirst) {
  struct Case {
    std::int32_t value;
    std::uint8_t bytes[4];
  };
  // The rows cover both ends of the range and the sign bit. 0x12345678 has four different bytes,
  // so any exchange of places shows. The smallest value is written as a subtraction because
  // 2147483648 does not fit a 32-bit int.
  const Case cases[] = {
      {0, {0, 0, 0, 0}},
      {1, {1, 0, 0, 0}},
      {65535, {0xFF, 0xFF, 0, 0}},
      {0x12345678, {0x78, 0x56, 0x34, 0x12}},
      {2147483647, {0xFF, 0xFF, 0xFF, 0x7F}},
      {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
      {-2147483647 - 1, {0, 0, 0, 0x80}},
  };
  for (const Case& c : cases) {
    std::uint8_t out[4] = {};
    encodeI32(out, c.value);
    EXPECT_EQ(0, std::memcmp(out, c.bytes, 4)) << c.value;
  }
}

}  // namespace
}  // namespace velt
