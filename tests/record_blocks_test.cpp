// Every block converter, on every path this processor runs, against the single-record
// converters applied record by record: random old bytes, counts 0 to 9 and one large count
// that no vector step divides, into buffers with guard bytes on both sides.
#include "convert/record_blocks.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velt {
namespace {

using Bytes = std::vector<Byte>;

// Old bytes that often hold the values the conversions treat apart: 0xFF (numbers 65535,
// damaged lengths), 0xFE, 0 and lengths at and around every room.
Bytes randomOldBytes(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  const Byte special[] = {0x00, 0xFF, 0xFF, 0xFE, 0x7F, 0x80, 39, 40, 41, 78, 79, 80, 89, 90, 91};
  Bytes bytes(count);
  for (Byte& byte : bytes) {
    const std::uint32_t draw = random();
    byte = draw % 2 ? static_cast<Byte>(draw >> 8) : special[(draw >> 8) % std::size(special)];
  }
  return bytes;
}

constexpr std::size_t Guard = 64;
constexpr Byte GuardByte = 0xA5;

// Converts with one block converter into a buffer of noise between guard bytes; returns the
// new records, after checking that nothing outside them was written.
Bytes convertedBlock(BlockConverter convert, const Conversion& conversion, const Bytes& old, std::size_t count) {
  Bytes buffer(Guard + count * conversion.newSize + Guard, GuardByte);
  convert(old.data(), buffer.data() + Guard, count);
  for (std::size_t i = 0; i < Guard; ++i) {
    EXPECT_EQ(buffer[i], GuardByte) << "written before the block, " << Guard - i << " bytes";
    EXPECT_EQ(buffer[buffer.size() - 1 - i], GuardByte) << "written behind the block, " << Guard - i << " bytes";
  }
  return Bytes(buffer.begin() + Guard, buffer.end() - Guard);
}

Bytes recordByRecord(const Conversion& conversion, const Bytes& old, std::size_t count) {
  Bytes out(count * conversion.newSize, GuardByte);
  for (std::size_t i = 0; i < count; ++i)
    conversion.single(old.data() + i * conversion.oldSize, out.data() + i * conversion.newSize);
  return out;
}

// The first record whose bytes differ, for a readable failure.
std::string firstDifference(const Bytes& got, const Bytes& expected, std::size_t recordSize) {
  for (std::size_t i = 0; i < got.size() && i < expected.size(); ++i)
    if (got[i] != expected[i])
      return "record " + std::to_string(i / recordSize) + ", byte " + std::to_string(i % recordSize) + ": " +
             std::to_string(got[i]) + " instead of " + std::to_string(expected[i]);
  return got.size() == expected.size() ? "" : "sizes differ";
}

constexpr std::size_t LargeCount = 4099;  // over 256 steps of 16 records, and three left over

std::vector<std::size_t> counts() {
  std::vector<std::size_t> all;
  for (std::size_t count = 0; count <= 9; ++count) all.push_back(count);
  all.push_back(LargeCount);
  return all;
}

// The paths in the order of their list: scalar, then SSE2, which belongs to every x86-64
// processor, then SSSE3 and AVX2 where the processor has them.
TEST(RecordBlocks, ScalarPathIsFirstAndTheConvertersUseTheLast) {
  const auto paths = runnablePaths();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), &ScalarPath);
  EXPECT_EQ(&usedPath(), paths.back());
#if defined(__x86_64__) || defined(_M_X64)
  ASSERT_GE(paths.size(), 2u);
  EXPECT_STREQ(paths[1]->name, "sse2");
  const char* const listed[] = {"scalar", "sse2", "ssse3", "avx2"};
  std::size_t next = 0;
  for (const BlockPath* path : paths) {
    while (next < std::size(listed) && std::string(listed[next]) != path->name) ++next;
    EXPECT_LT(next, std::size(listed)) << path->name << " is out of the list's order";
  }
#endif
  for (std::size_t i = 0; i < paths.size(); ++i)
    for (std::size_t j = 0; j < i; ++j) EXPECT_STRNE(paths[i]->name, paths[j]->name);
}

TEST(RecordBlocks, EveryPathGivesTheBytesOfRecordByRecordConversion) {
  std::uint32_t seed = 1;
  for (const Conversion& conversion : Conversions) {
    for (const std::size_t count : counts()) {
      const Bytes old = randomOldBytes(count * conversion.oldSize, seed++);
      const Bytes expected = recordByRecord(conversion, old, count);
      const Bytes scalar = convertedBlock(ScalarPath.*conversion.path, conversion, old, count);
      EXPECT_EQ(firstDifference(scalar, expected, conversion.newSize), "")
          << conversion.name << ", scalar path, " << count << " records";
      for (const BlockPath* path : runnablePaths()) {
        const Bytes got = convertedBlock(path->*conversion.path, conversion, old, count);
        EXPECT_EQ(firstDifference(got, expected, conversion.newSize), "")
            << conversion.name << ", " << path->name << " path, " << count << " records";
        EXPECT_EQ(firstDifference(got, scalar, conversion.newSize), "")
            << conversion.name << ", " << path->name << " path against the scalar path, " << count << " records";
      }
      const Bytes used = convertedBlock(conversion.used, conversion, old, count);
      EXPECT_EQ(firstDifference(used, expected, conversion.newSize), "")
          << conversion.name << ", block converter, " << count << " records";
    }
  }
}

// Every text length from 0 to 255 in every text, each record alone and in a block.
TEST(RecordBlocks, EveryTextLengthOnEveryPath) {
  for (const Conversion& conversion : Conversions) {
    std::vector<std::size_t> lengthAt;
    if (conversion.oldSize == OldEntrySize) lengthAt = {0, 1 + ShortTextRoom};
    if (conversion.oldSize == OldNoteSize) lengthAt = {0};
    if (lengthAt.empty()) continue;
    constexpr std::size_t Count = 256;
    Bytes old = randomOldBytes(Count * conversion.oldSize, 99);
    for (std::size_t i = 0; i < Count; ++i)
      for (std::size_t k = 0; k < lengthAt.size(); ++k)
        old[i * conversion.oldSize + lengthAt[k]] = static_cast<Byte>(k == 0 ? i : 255 - i);
    const Bytes expected = recordByRecord(conversion, old, Count);
    for (const BlockPath* path : runnablePaths())
      EXPECT_EQ(firstDifference(convertedBlock(path->*conversion.path, conversion, old, Count), expected,
                                conversion.newSize),
                "")
          << conversion.name << ", " << path->name << " path";
  }
}

}  // namespace
}  // namespace velt
