// The scalar path: every record converted inline, its texts moved as fixed runs of 8-byte words
// and their tails zeroed by masks, so that no text costs a branch or a copy of varying length.
#include "convert/record_blocks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "convert/little_endian.h"

namespace velt {

namespace {

// Eight characters at a time. These words are bytes in memory order, never numbers: they are
// only masked, so the host's byte order does not matter.
inline std::uint64_t loadWord(const Byte* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

inline void storeWord(Byte* p, std::uint64_t word) { std::memcpy(p, &word, sizeof word); }

// Loaded at offset 8 - n, the first n bytes are 0xFF and the rest zero.
constexpr Byte KeepBytes[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The mask that keeps the characters of a text of the given length among the eight from "from".
inline std::uint64_t keepMask(std::size_t length, std::size_t from) {
  const std::size_t kept = std::min<std::size_t>(length - std::min(length, from), 8);
  return loadWord(KeepBytes + 8 - kept);
}

// As storeText in records.cpp: the common room moves in whole words (the last one overlapping
// the one before it when the room is no multiple of 8), each masked by the length; a larger
// destination room gets its fixed zero tail.
template <std::size_t SourceRoom, std::size_t DestinationRoom>
inline void storeText(const Byte* source, Byte* destination, std::size_t limit) {
  constexpr std::size_t CommonRoom = std::min(SourceRoom, DestinationRoom);
  static_assert(CommonRoom >= 8);
  const std::size_t length = std::min({static_cast<std::size_t>(source[0]), limit, CommonRoom});
  destination[0] = static_cast<Byte>(length);
#pragma GCC unroll 16
  for (std::size_t from = 0; from < CommonRoom; from += 8) {
    const std::size_t at = std::min(from, CommonRoom - 8);
    storeWord(destination + 1 + at, loadWord(source + 1 + at) & keepMask(length, at));
  }
  if constexpr (DestinationRoom > CommonRoom)
    std::memset(destination + 1 + CommonRoom, 0, DestinationRoom - CommonRoom);
}

}  // namespace

void detail::scalarIndexRecords(const Byte* old, Byte* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, old += OldIndexSize, out += NewIndexSize) {
    encodeU16(out, decodeU16(old));
    encodeI32(out + 2, widenMarked(decodeU16(old + 2)));
  }
}

void detail::scalarEntryRecords(const Byte* old, Byte* out, std::size_t count) {
  constexpr std::size_t LongTextOffset = 1 + ShortTextRoom;
  for (std::size_t i = 0; i < count; ++i, old += OldEntrySize, out += NewEntrySize) {
    storeText<ShortTextRoom, ShortTextRoom>(old, out, ShortTextRoom);
    storeText<LongTextRoom, LongTextRoom>(old + LongTextOffset, out + LongTextOffset, LongTextRoom);
#pragma GCC unroll 16
    for (std::size_t k = 0; k < EntryNumberCount; ++k)
      encodeI32(out + EntryNumbersOffset + 4 * k, widenMarked(decodeU16(old + EntryNumbersOffset + 2 * k)));
  }
}

void detail::scalarNoteRecords(const Byte* old, Byte* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, old += OldNoteSize, out += NewNoteSize)
    storeText<OldNoteRoom, NewNoteRoom>(old, out, NewNoteRoom);
}

void detail::scalarFreeRecords(const Byte* old, Byte* out, std::size_t count) {
  // Four records at a time: four 16-bit numbers in, each zero-extended into its own 32 bits.
  // Plain widening needs no test per number.
  std::size_t done = 0;
  for (; done + 4 <= count; done += 4) {
    const std::uint64_t numbers = decodeU64(old + done * OldFreeSize);
    const std::uint64_t low = (numbers & 0xFFFF) | ((numbers & 0xFFFF0000) << 16);
    const std::uint64_t high = ((numbers >> 32) & 0xFFFF) | ((numbers >> 48) << 32);
    encodeU64(out + done * NewFreeSize, low);
    encodeU64(out + done * NewFreeSize + 8, high);
  }
  for (; done < count; ++done) encodeI32(out + done * NewFreeSize, widenPlain(decodeU16(old + done * OldFreeSize)));
}

void detail::scalarKeywordRecords(const Byte* old, Byte* out, std::size_t count) {
  if (count > 0) std::memcpy(out, old, count * KeywordSize);
}

const BlockPath ScalarPath = {"scalar",
                              detail::scalarIndexRecords,
                              detail::scalarEntryRecords,
                              detail::scalarNoteRecords,
                              detail::scalarFreeRecords,
                              detail::scalarKeywordRecords};

namespace {

struct ListedPath {
  const BlockPath* path;
  bool (*runs)();
};

bool always() { return true; }

// Every path this build has, each after the one it improves on. The block converters use the
// last one the processor runs.
constexpr ListedPath Paths[] = {
    {&ScalarPath, always},
#if defined(__x86_64__) || defined(_M_X64)
    {&detail::Sse2Path, always},
    {&detail::Ssse3Path, detail::hasSsse3},
    {&detail::Avx2Path, detail::hasAvx2},
#endif
};

struct Runnable {
  const BlockPath* paths[std::size(Paths)] = {};
  std::size_t count = 0;
  Runnable() {
    for (const ListedPath& listed : Paths)
      if (listed.runs()) paths[count++] = listed.path;
  }
};

const Runnable& runnable() {
  static const Runnable found;
  return found;
}

}  // namespace

std::span<const BlockPath* const> runnablePaths() { return {runnable().paths, runnable().count}; }

const BlockPath& usedPath() {
  static const BlockPath& path = *runnablePaths().back();
  return path;
}

}  // namespace velt
