/*
 * Builds the archive from pure functions: each value depends only on a stream number, a record
 * number and a part within the record, so no state is carried and records can be made in any
 * order. writeOldFiles walks OldFiles, asks countFor for the length and has appendChunk fill one
 * buffer after another. appendChunk either encodes generated records or takes bytes from
 * copiedByte. oldFileBytes goes through the same appendChunk in one piece, so its bytes match the
 * written file.
 */
#include "sample_data.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace sample {

namespace {

// A fixed mixing function: the same bytes on every machine and in every run.
std::uint64_t mix(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15ULL;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

// The record number is mixed before k is added, so that record n with part k + 1 does not simply
// repeat record n + 1 with part k.
std::uint64_t draw(std::uint64_t stream, std::uint64_t n, std::uint64_t k = 0) {
  return mix(mix(stream * 0x100000001B3ULL + n) + k);
}

// Numbers are mostly ordinary, with the marked top value and its neighbour mixed in.
std::uint16_t number(std::uint64_t stream, std::uint64_t n, std::uint64_t k) {
  switch (draw(stream, n, k) % 8) {
    case 0: return 65535;
    case 1: return 65534;
    case 2: return 0;
    // A second draw, so that the value does not depend on the remainder that chose this case;
    // callers pass k from 0 to 9, far below 1000.
    default: return static_cast<std::uint16_t>(draw(stream, n, k + 1000));
  }
}

template <std::size_t Room>
StoredText<Room> text(std::uint64_t stream, std::uint64_t n) {
  StoredText<Room> result{};
  for (std::size_t i = 0; i < Room; ++i) {
    // Letters for the text, other bytes (also above 127) behind it: the room is filled throughout.
    const auto value = draw(stream, n, 100 + i);
    // About one byte in three is arbitrary, the others are capitals: a value of 28 leaves 1 by 3
    // and 2 by 26, which gives 'C'.
    result.room[i] = static_cast<std::uint8_t>(value % 3 == 0 ? value >> 8 : 'A' + value % 26);
  }
  switch (draw(stream, n) % 10) {
    case 0: result.length = 0; break;
    case 1: result.length = static_cast<std::uint8_t>(Room); break;
    // A damaged length, from Room + 1 to 255: for a room of 40 that is 41 plus 0 to 214. Room must
    // stay below 255, or the modulus is zero.
    case 2: result.length = static_cast<std::uint8_t>(Room + 1 + draw(stream, n, 1) % (255 - Room)); break;
    default: result.length = static_cast<std::uint8_t>(draw(stream, n, 2) % (Room + 1)); break;
  }
  return result;
}

template <std::size_t Size>
void append(Bytes& out, const std::array<std::uint8_t, Size>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Shifts give the low byte first whatever the host's byte order: 65534 becomes FE FF.
void putU16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value & 0xFF);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

template <std::size_t Room>
void putText(std::uint8_t* p, const StoredText<Room>& stored) {
  p[0] = stored.length;
  for (std::size_t i = 0; i < Room; ++i) p[1 + i] = stored.room[i];
}

// Produces the bytes of records from..to (exclusive) of one old file.
void appendRecords(Bytes& out, const std::string& name, std::uint64_t from, std::uint64_t to) {
  for (std::uint64_t n = from; n < to; ++n) {
    if (name == "D-VELT.INX") append(out, encode(indexRecord(n)));
    else if (name == "D-VELT.DAT") append(out, encode(entryRecord(n)));
    else if (name == "D-VELT.TEX") append(out, encode(noteRecord(n)));
    else if (name == "D-VELT.FRE") append(out, encode(freeRecord(n)));
    else if (name == "D-VELT.FSD") append(out, keywordRecord(n));
    else throw std::invalid_argument(name);
  }
}

std::uint64_t countFor(const std::string& name, const Sizes& sizes) {
  if (name == "D-VELT.INX") return sizes.index;
  if (name == "D-VELT.DAT") return sizes.entries;
  if (name == "D-VELT.TEX") return sizes.notes;
  if (name == "D-VELT.FRE") return sizes.free;
  if (name == "D-VELT.FSD") return sizes.keywords;
  if (name == "D-VELT.QEL") return sizes.sources;
  if (name == "D-VELT-G.KZL") return sizes.geographic;
  if (name == "D-VELT-I.KZL") return sizes.subjects;
  if (name == "D-VELT.RGS") return sizes.registry;
  throw std::invalid_argument(name);
}

int copyNumberOf(const std::string& name) {
  for (const OldFile& file : OldFiles)
    if (name == file.name) return file.copyNumber;
  throw std::invalid_argument(name);
}

// The range counts records for a record file and bytes for a copied one, the same units countFor
// returns.
void appendChunk(Bytes& out, const std::string& name, std::uint64_t from, std::uint64_t to) {
  const int copy = copyNumberOf(name);
  if (copy == 0) {
    appendRecords(out, name, from, to);
  } else {
    for (std::uint64_t n = from; n < to; ++n) out.push_back(copiedByte(copy, n));
  }
}

}  // namespace

Sizes smallSizes() {
  Sizes sizes;
  sizes.index = 57;
  sizes.entries = 23;
  sizes.notes = 31;
  sizes.free = 45;
  sizes.keywords = 9;
  sizes.sources = 0;
  sizes.geographic = 4096;
  // 8292 bytes, which writeOldFiles writes as chunks of 4096, 4096 and 100.
  sizes.subjects = 2 * 4096 + 100;
  sizes.registry = 777;
  return sizes;
}

Sizes proportionedSizes(double mebibytes) {
  const double bytes = mebibytes * 1024 * 1024;
  Sizes sizes;
  // Each share is divided by the record length and rounded down: one mebibyte gives 471859 / 141 =
  // 3346 entries. The nine shares add up to 1.
  sizes.entries = static_cast<std::uint64_t>(bytes * 0.45 / 141);
  sizes.notes = static_cast<std::uint64_t>(bytes * 0.25 / 80);
  sizes.index = static_cast<std::uint64_t>(bytes * 0.05 / 4);
  sizes.free = static_cast<std::uint64_t>(bytes * 0.03 / 2);
  sizes.keywords = static_cast<std::uint64_t>(bytes * 0.05 / 64);
  sizes.sources = static_cast<std::uint64_t>(bytes * 0.03);
  sizes.geographic = static_cast<std::uint64_t>(bytes * 0.04);
  sizes.subjects = static_cast<std::uint64_t>(bytes * 0.04);
  sizes.registry = static_cast<std::uint64_t>(bytes * 0.06);
  return sizes;
}

IndexRecord indexRecord(std::uint64_t n) {
  return {static_cast<std::uint16_t>(n % 5 == 0 ? 65535 : draw(1, n)), number(2, n, 0)};
}

EntryRecord entryRecord(std::uint64_t n) {
  // Each field has a stream of its own; sharing one would make the two texts repeat each other's
  // letters.
  EntryRecord record{text<40>(3, n), text<79>(4, n), {}};
  for (std::size_t k = 0; k < record.numbers.size(); ++k) record.numbers[k] = number(5, n, k);
  return record;
}

NoteRecord noteRecord(std::uint64_t n) { return {text<79>(6, n)}; }

FreeRecord freeRecord(std::uint64_t n) { return {number(7, n, 0)}; }

KeywordRecord keywordRecord(std::uint64_t n) {
  KeywordRecord record{};
  if (n % 4 == 1) return record;  // all zeros, copied like any other
  for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(draw(8, n, i));
  return record;
}

std::uint8_t copiedByte(int file, std::uint64_t n) {
  // One draw serves eight neighbouring bytes: byte 17 is bits 8 to 15 of draw 2. Files 1 to 4 use
  // streams 11 to 14, clear of the records' 1 to 8.
  return static_cast<std::uint8_t>(draw(10 + static_cast<std::uint64_t>(file), n / 8) >> (8 * (n % 8)));
}

std::array<std::uint8_t, 4> encode(const IndexRecord& record) {
  std::array<std::uint8_t, 4> bytes{};
  putU16(&bytes[0], record.first);
  putU16(&bytes[2], record.second);
  return bytes;
}

std::array<std::uint8_t, 141> encode(const EntryRecord& record) {
  std::array<std::uint8_t, 141> bytes{};
  putText(&bytes[0], record.shortText);
  putText(&bytes[41], record.longText);
  // The numbers start at 121 = (1 + 40) + (1 + 79), and the last one fills bytes 139 and 140.
  for (std::size_t k = 0; k < 10; ++k) putU16(&bytes[121 + 2 * k], record.numbers[k]);
  return bytes;
}

std::array<std::uint8_t, 80> encode(const NoteRecord& record) {
  std::array<std::uint8_t, 80> bytes{};
  putText(&bytes[0], record.text);
  return bytes;
}

std::array<std::uint8_t, 2> encode(const FreeRecord& record) {
  std::array<std::uint8_t, 2> bytes{};
  putU16(&bytes[0], record.number);
  return bytes;
}

void writeOldFiles(const std::filesystem::path& directory, const Sizes& sizes) {
  constexpr std::uint64_t Chunk = 4096;
  for (const OldFile& file : OldFiles) {
    // Opened even when the count is 0, so that an empty old file exists; an earlier file of that
    // name is emptied.
    std::ofstream out(directory / file.name, std::ios::binary | std::ios::trunc);
    const std::uint64_t count = countFor(file.name, sizes);
    Bytes chunk;
    for (std::uint64_t from = 0; from < count; from += Chunk) {
      chunk.clear();
      appendChunk(chunk, file.name, from, std::min(count, from + Chunk));
      out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
    }
    // A failed open or write leaves the stream in a failed state, so this one check after the
    // flush covers them all. Files finished earlier stay in the directory.
    if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + file.name);
  }
}

Bytes oldFileBytes(const std::string& name, const Sizes& sizes) {
  Bytes bytes;
  appendChunk(bytes, name, 0, countFor(name, sizes));
  return bytes;
}

}  // namespace sample
