// The converters of each record kind, one record at a time: numbers widened, texts kept and clamped.
#include "convert/records.h"

#include <algorithm>
#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "record_oracle.h"

namespace velt {
namespace {

using Bytes = std::vector<Byte>;

// One record of the kind through its block converter.
Bytes converted(const RecordKind& kind, const Bytes& old) {
  Bytes in(kind.oldSize, 0);
  std::copy(old.begin(), old.end(), in.begin());
  // Start from a buffer full of noise: every byte the converter leaves unset would show.
  Bytes out(kind.newSize, 0xAA);
  kind.convertRecords(in.data(), out.data(), 1);
  return out;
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
    EXPECT_EQ(converted(IndexRecords, c.old), c.expected);
}

TEST(ConvertFree, WidensWithoutMapping) {
  EXPECT_EQ(converted(FreeRecords, {0xFF, 0xFF}), (Bytes{0xFF, 0xFF, 0x00, 0x00}));
  EXPECT_EQ(converted(FreeRecords, {0x34, 0x12}), (Bytes{0x34, 0x12, 0x00, 0x00}));
  EXPECT_EQ(converted(FreeRecords, {0x00, 0x00}), (Bytes{0x00, 0x00, 0x00, 0x00}));
}

// An old entry: the two texts as length byte and characters (the room behind them filled with
// 0x55 noise), and ten numbers.
Bytes oldEntry(std::uint8_t shortLength, std::uint8_t longLength, const std::array<std::uint16_t, 10>& numbers) {
  Bytes old(EntryRecords.oldSize, 0x55);
  old[0] = shortLength;
  for (std::size_t i = 0; i < 40; ++i) old[1 + i] = static_cast<Byte>('a' + i % 26);
  old[41] = longLength;
  for (std::size_t i = 0; i < 79; ++i) old[42 + i] = static_cast<Byte>('A' + i % 26);
  for (std::size_t k = 0; k < 10; ++k) {
    old[121 + 2 * k] = static_cast<Byte>(numbers[k] & 0xFF);
    old[122 + 2 * k] = static_cast<Byte>(numbers[k] >> 8);
  }
  return old;
}

TEST(ConvertEntry, KeepsTextsAndWidensTheTenNumbers) {
  Bytes old(EntryRecords.oldSize, 0x55);
  old[0] = 3;
  old[1] = 'A';
  old[2] = 'B';
  old[3] = 'C';
  old[41] = 0;
  for (std::size_t k = 0; k < 10; ++k) {
    const std::uint16_t value = k < 9 ? static_cast<std::uint16_t>(k + 1) : 65535;
    old[121 + 2 * k] = static_cast<Byte>(value);
    old[122 + 2 * k] = static_cast<Byte>(value >> 8);
  }
  Bytes expected(EntryRecords.newSize, 0);
  expected[0] = 3;
  expected[1] = 'A';
  expected[2] = 'B';
  expected[3] = 'C';
  for (std::size_t k = 0; k < 9; ++k) expected[121 + 4 * k] = static_cast<Byte>(k + 1);
  expected[157] = 0xFF;
  expected[158] = 0xFF;
  expected[159] = 0xFF;
  expected[160] = 0x7F;
  EXPECT_EQ(converted(EntryRecords, old), expected);
}

TEST(ConvertEntry, NumbersBelowTheTopKeepTheirValue) {
  const Bytes out = converted(EntryRecords,
                               oldEntry(0, 0, {65534, 0, 1, 255, 256, 32767, 32768, 65533, 65535, 65534}));
  const std::uint32_t expected[] = {65534, 0, 1, 255, 256, 32767, 32768, 65533, 0x7FFFFFFF, 65534};
  for (std::size_t k = 0; k < 10; ++k) {
    const std::uint32_t value = out[121 + 4 * k] | (out[122 + 4 * k] << 8) | (out[123 + 4 * k] << 16) |
                                (static_cast<std::uint32_t>(out[124 + 4 * k]) << 24);
    EXPECT_EQ(value, expected[k]) << "number " << k + 1;
  }
}

TEST(ConvertEntry, TextLengthsAreClampedToTheOldRoomAndTheRestIsZero) {
  struct Case {
    std::uint8_t shortLength, longLength;
    std::size_t keptShort, keptLong;
  };
  const Case cases[] = {{0, 0, 0, 0}, {40, 79, 40, 79}, {41, 80, 40, 79}, {255, 255, 40, 79}, {7, 12, 7, 12}};
  for (const Case& c : cases) {
    const Bytes old = oldEntry(c.shortLength, c.longLength, {});
    const Bytes out = converted(EntryRecords, old);
    EXPECT_EQ(out[0], c.keptShort);
    EXPECT_EQ(out[41], c.keptLong);
    for (std::size_t i = 0; i < 40; ++i) EXPECT_EQ(out[1 + i], i < c.keptShort ? old[1 + i] : 0) << i;
    for (std::size_t i = 0; i < 79; ++i) EXPECT_EQ(out[42 + i], i < c.keptLong ? old[42 + i] : 0) << i;
  }
}

TEST(ConvertNote, KeepsTheTextInTheLargerRoom) {
  struct Case {
    std::uint8_t length;
    std::size_t kept;
  };
  // Beyond 79 the old record holds no more characters: the note keeps its old room.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{79, 79}, Case{80, 79}, Case{90, 79}, Case{255, 79}}) {
    Bytes old(NoteRecords.oldSize);
    old[0] = c.length;
    for (std::size_t i = 1; i < NoteRecords.oldSize; ++i) old[i] = static_cast<Byte>(i);
    const Bytes out = converted(NoteRecords, old);
    ASSERT_EQ(out.size(), 91u);
    EXPECT_EQ(out[0], c.kept);
    for (std::size_t i = 1; i < NoteRecords.newSize; ++i) EXPECT_EQ(out[i], i <= c.kept ? i : 0) << i;
  }
}

TEST(ConvertKeyword, CopiesEveryByte) {
  Bytes old(KeywordRecords.oldSize);
  for (std::size_t i = 0; i < KeywordRecords.oldSize; ++i) old[i] = static_cast<Byte>(255 - i);
  EXPECT_EQ(converted(KeywordRecords, old), old);
}


// Against the tests' own oracle, for every record kind: blocks of every length up to a few
// dozen records, and in each, at every position in turn, one record whose every number and
// text length holds a special value, among records of ordinary values. A rule that goes wrong
// only at some position of a block (its tail, its first record) shows here.
TEST(ConvertRecords, SpecialValuesAtEveryPositionOfEveryBlockLength) {
  constexpr std::size_t LongestBlock = 40;
  struct Special {
    std::uint16_t number;
    // A text length: the room plus this, where negative below the room (-1000: zero).
    int lengthOverRoom;
  };
  const Special specials[] = {{65535, 0}, {65534, 1}, {0, -1000}, {1, 255}, {32767, -1}, {32768, 2}, {255, 200}, {256, -3}};
  for (std::size_t kindIndex = 0; kindIndex < std::size(oracle::Kinds); ++kindIndex) {
    const oracle::Kind kind = oracle::Kinds[kindIndex];
    const RecordKind& converted = *RecordKinds[kindIndex];
    const std::size_t oldSize = oracle::oldSize(kind), newSize = oracle::newSize(kind);
    ASSERT_EQ(converted.oldSize, oldSize) << oracle::name(kind);
    ASSERT_EQ(converted.newSize, newSize) << oracle::name(kind);
    for (const Special& special : specials) {
      for (std::size_t count = 1; count <= LongestBlock; ++count) {
        for (std::size_t position = 0; position < count; ++position) {
          // Ordinary records: every byte a small value that is no special one.
          Bytes old(count * oldSize);
          for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<Byte>(3 + i % 7);
          Byte* record = old.data() + position * oldSize;
          for (const std::size_t at : oracle::oldNumberOffsets(kind)) {
            record[at] = static_cast<Byte>(special.number & 0xFF);
            record[at + 1] = static_cast<Byte>(special.number >> 8);
          }
          for (const oracle::Text& text : oracle::texts(kind)) {
            const int length = static_cast<int>(text.oldRoom) + special.lengthOverRoom;
            record[text.offset] = static_cast<Byte>(std::clamp(length, 0, 255));
          }
          if (kind == oracle::Kind::Keyword) std::fill(record, record + oldSize, static_cast<Byte>(special.number));
          Bytes out(count * newSize, 0xAA);
          converted.convertRecords(old.data(), out.data(), count);
          for (std::size_t i = 0; i < count; ++i) {
            const Bytes expected = oracle::convert(kind, old.data() + i * oldSize);
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + static_cast<long>(i * newSize)))
                << oracle::name(kind) << ": record " << i << " of " << count << ", special value " << special.number
                << " at record " << position;
          }
        }
      }
    }
  }
}

// The check counts a record with an overlong text by the oracle's rule, for every kind.
TEST(OverlongText, FoundForEveryTextOfEveryKind) {
  for (std::size_t kindIndex = 0; kindIndex < std::size(oracle::Kinds); ++kindIndex) {
    const oracle::Kind kind = oracle::Kinds[kindIndex];
    for (const oracle::Text& text : oracle::texts(kind)) {
      for (const std::size_t length : {std::size_t{0}, text.oldRoom, text.oldRoom + 1, std::size_t{255}}) {
        Bytes old(oracle::oldSize(kind), 0);
        old[text.offset] = static_cast<Byte>(length);
        EXPECT_EQ(hasOverlongText(*RecordKinds[kindIndex], old.data()), length > text.oldRoom)
            << oracle::name(kind) << ": text at " << text.offset << ", length " << length;
      }
    }
    const Bytes full(oracle::oldSize(kind), 0xFF);
    EXPECT_EQ(hasOverlongText(*RecordKinds[kindIndex], full.data()), oracle::hasOverlongText(kind, full.data()))
        << oracle::name(kind);
  }
}

// The check walks a block's overlong records one call at a time: first, inner and last records
// are found in order, from any start, full texts are not overlong, and a block of none (or a kind
// without texts) gives its count.
TEST(OverlongText, FoundRecordByRecordInABlock) {
  constexpr std::size_t Count = 9;
  const std::vector<std::size_t> overlong = {0, 4, 5, Count - 1};
  for (std::size_t kindIndex = 0; kindIndex < std::size(oracle::Kinds); ++kindIndex) {
    const oracle::Kind kind = oracle::Kinds[kindIndex];
    const RecordKind& recordKind = *RecordKinds[kindIndex];
    const std::size_t size = oracle::oldSize(kind);
    Bytes block(Count * size, 0);
    const std::vector<oracle::Text> texts = oracle::texts(kind);
    // Every other text fills its room exactly: full, not overlong.
    for (std::size_t r = 0; r < Count; ++r)
      for (const oracle::Text& text : texts) block[r * size + text.offset] = static_cast<Byte>(text.oldRoom);
    for (std::size_t n = 0; n < overlong.size() && !texts.empty(); ++n) {
      const oracle::Text& text = texts[n % texts.size()];
      block[overlong[n] * size + text.offset] = static_cast<Byte>(text.oldRoom + 1);
    }
    std::vector<std::size_t> found;
    for (std::size_t i = nextOverlongRecord(recordKind, block.data(), 0, Count); i < Count;
         i = nextOverlongRecord(recordKind, block.data(), i + 1, Count))
      found.push_back(i);
    EXPECT_EQ(found, texts.empty() ? std::vector<std::size_t>{} : overlong) << oracle::name(kind);
    EXPECT_EQ(nextOverlongRecord(recordKind, block.data(), 0, 0), 0u) << oracle::name(kind);
    EXPECT_EQ(nextOverlongRecord(recordKind, block.data(), 1, 4), 4u) << oracle::name(kind);
    EXPECT_EQ(nextOverlongRecord(recordKind, block.data(), 1, 5), texts.empty() ? 5u : 4u) << oracle::name(kind);
  }
}

}  // namespace
}  // namespace velt
