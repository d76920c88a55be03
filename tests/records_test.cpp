#include "convert/records.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace velt {
namespace {

using Bytes = std::vector<Byte>;

template <std::size_t OldSize, std::size_t NewSize,
          void (*Convert)(std::span<const Byte, OldSize>, std::span<Byte, NewSize>)>
Bytes converted(const Bytes& old) {
  std::array<Byte, OldSize> in{};
  std::copy(old.begin(), old.end(), in.begin());
  // Start from a buffer full of noise: every byte the converter leaves unset would show.
  std::array<Byte, NewSize> out;
  out.fill(0xAA);
  Convert(in, out);
  return Bytes(out.begin(), out.end());
}

TEST(Widen, MarkedMapsOnlyTheTopValue) {
  EXPECT_EQ(widenMarked(65535), 2147483647);
  EXPECT_EQ(widenMarked(65534), 65534);
  EXPECT_EQ(widenMarked(0), 0);
  EXPECT_EQ(widenPlain(65535), 65535);
  EXPECT_EQ(widenPlain(0), 0);
}

TEST(ConvertIndex, WidensSecondAndKeepsFirstBitForBit) {
  struct Case {
    Bytes old;
    Bytes expected;
  };
  const Case cases[] = {
      {{0x05, 0x00, 0xFF, 0xFF}, {0x05, 0x00, 0xFF, 0xFF, 0xFF, 0x7F}},
      {{0x05, 0x00, 0xFE, 0xFF}, {0x05, 0x00, 0xFE, 0xFF, 0x00, 0x00}},
      {{0xFF, 0xFF, 0x00, 0x00}, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
      {{0x34, 0x12, 0x78, 0x56}, {0x34, 0x12, 0x78, 0x56, 0x00, 0x00}},
  };
  for (const Case& c : cases)
    EXPECT_EQ((converted<OldIndexSize, NewIndexSize, convertIndex>(c.old)), c.expected);
}

TEST(ConvertFree, WidensWithoutMapping) {
  EXPECT_EQ((converted<OldFreeSize, NewFreeSize, convertFree>({0xFF, 0xFF})), (Bytes{0xFF, 0xFF, 0x00, 0x00}));
  EXPECT_EQ((converted<OldFreeSize, NewFreeSize, convertFree>({0x34, 0x12})), (Bytes{0x34, 0x12, 0x00, 0x00}));
  EXPECT_EQ((converted<OldFreeSize, NewFreeSize, convertFree>({0x00, 0x00})), (Bytes{0x00, 0x00, 0x00, 0x00}));
}

}  // namespace
}  // namespace velt
