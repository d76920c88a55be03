// A generated archive in the old format, record by record from a counter, so that any size can
// be written as a stream and every record can be produced again to build expectations.
//
// Old record layouts (little-endian, packed):
//   D-VELT.INX  4 bytes   first u16, second u16
//   D-VELT.DAT  141 bytes short text (length byte + 40), long text (length byte + 79), 10 x u16
//   D-VELT.TEX  80 bytes  text (length byte + 79)
//   D-VELT.FRE  2 bytes   number u16
//   D-VELT.FSD  64 bytes  uninterpreted
// The four other files are arbitrary bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sample {

using Bytes = std::vector<std::uint8_t>;

struct IndexRecord {
  std::uint16_t first;
  std::uint16_t second;
};

struct FreeRecord {
  std::uint16_t number;
};

// A text exactly as it lies in an old record: its length byte, which damaged data may set beyond
// the room, and every byte of the room, including those behind the text.
template <std::size_t Room>
struct StoredText {
  std::uint8_t length;
  std::array<std::uint8_t, Room> room;
};

struct EntryRecord {
  StoredText<40> shortText;
  StoredText<79> longText;
  std::array<std::uint16_t, 10> numbers;
};

struct NoteRecord {
  StoredText<79> text;
};

using KeywordRecord = std::array<std::uint8_t, 64>;

// How many records (or, for the copied files, bytes) each old file holds.
struct Sizes {
  std::uint64_t index = 0;
  std::uint64_t entries = 0;
  std::uint64_t notes = 0;
  std::uint64_t free = 0;
  std::uint64_t keywords = 0;
  std::uint64_t sources = 0;
  std::uint64_t geographic = 0;
  std::uint64_t subjects = 0;
  std::uint64_t registry = 0;
};

// A small archive that still holds every kind of value: 65535 and 65534 among the numbers,
// empty and full texts, damaged text lengths, an all-zero keyword record, copies of 0 bytes,
// of 4096 and of 2 * 4096 + 100 bytes (tests of copies over several blocks raise them).
Sizes smallSizes();

// About this many mebibytes in all, proportioned as a real archive: most of it entries and
// notes, the four copied files together about a sixth.
Sizes proportionedSizes(double mebibytes);

IndexRecord indexRecord(std::uint64_t n);
EntryRecord entryRecord(std::uint64_t n);
NoteRecord noteRecord(std::uint64_t n);
FreeRecord freeRecord(std::uint64_t n);
KeywordRecord keywordRecord(std::uint64_t n);
std::uint8_t copiedByte(int file, std::uint64_t n);

std::array<std::uint8_t, 4> encode(const IndexRecord& record);
std::array<std::uint8_t, 141> encode(const EntryRecord& record);
std::array<std::uint8_t, 80> encode(const NoteRecord& record);
std::array<std::uint8_t, 2> encode(const FreeRecord& record);

struct OldFile {
  const char* name;
  int copyNumber;  // 0 for the record files, 1 to 4 for the copied files
};
inline constexpr OldFile OldFiles[] = {
    {"D-VELT.INX", 0}, {"D-VELT.DAT", 0},   {"D-VELT.TEX", 0},   {"D-VELT.FRE", 0}, {"D-VELT.FSD", 0},
    {"D-VELT.QEL", 1}, {"D-VELT-G.KZL", 2}, {"D-VELT-I.KZL", 3}, {"D-VELT.RGS", 4},
};

// Writes the nine old files into a directory, streaming.
void writeOldFiles(const std::filesystem::path& directory, const Sizes& sizes);

// The bytes of one old file, whole, for small archives.
Bytes oldFileBytes(const std::string& name, const Sizes& sizes);

}  // namespace sample
