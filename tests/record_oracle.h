// The record conversions written out a second time for the tests, from the record layouts alone
// and byte by byte, without the converter's code or its descriptions:
//   index          old 4 bytes: u16, u16             new 6 bytes: the first u16 as it is, the
//                                                    second as i32 (65535 becomes 7FFFFFFF)
//   entry          old 141 bytes: text 1 + 40 at 0, text 1 + 79 at 41, 10 x u16 at 121
//                  new 161 bytes: the same texts, 10 x i32 at 121 (65535 becomes 7FFFFFFF)
//   note           old 80 bytes: text 1 + 79         new 91 bytes: text 1 + 90
//   storage index  old 2 bytes: u16                  new 4 bytes: i32, every value kept
//   keyword index  64 bytes, carried over as they are
// A text keeps at most the characters of its old room; the bytes behind it are zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace oracle {

using Bytes = std::vector<std::uint8_t>;

// In the order of the conversion's steps.
enum class Kind { Index, Entry, Note, Free, Keyword };
inline constexpr Kind Kinds[] = {Kind::Index, Kind::Entry, Kind::Note, Kind::Free, Kind::Keyword};

const char* name(Kind kind);
std::size_t oldSize(Kind kind);
std::size_t newSize(Kind kind);

// The new record for the old record at `old`.
Bytes convert(Kind kind, const std::uint8_t* old);

// Where in an old record of the kind a 16-bit number begins, and where a text's length byte is
// (with the room of characters behind it in the old record).
std::vector<std::size_t> oldNumberOffsets(Kind kind);
struct Text {
  std::size_t offset;
  std::size_t oldRoom;
  std::size_t newRoom;
};
std::vector<Text> texts(Kind kind);

// Whether byte `at` of the new record `converted` lies behind the length of one of its texts:
// a byte that means nothing, whatever it holds.
bool isBehindText(Kind kind, const Bytes& converted, std::size_t at);

// Whether an old record holds a text whose length byte is above its old room.
bool hasOverlongText(Kind kind, const std::uint8_t* old);

}  // namespace oracle
