/*
 * Keeps a running account of the blocks and files left on the file system and of the blocks the
 * new files need. measureRoom takes the starting figures once; takeFile and takeBlocks then change
 * the same Room step by step, so they must be called in the order of the steps. writeSpaceLine
 * shows the totals reached. fileSizeLimitStatus stands apart and replays a step's writes against a
 * limit.
 */
#include "run/check_space.h"

#include <cstdio>

#include "console/console.h"
#include "console/texts.h"
#include "files/io_failure.h"
#include "run/step_frame.h"

namespace velt {

void formatStorage(char* text, std::size_t room, std::uint64_t bytes, bool roundUp) {
  constexpr std::size_t LastUnit = sizeof texts::StorageUnits / sizeof texts::StorageUnits[0] - 1;
  std::size_t unit = 0;
  std::uint64_t unitBytes = 1;
  while (unit < LastUnit && bytes / unitBytes >= 1024) {
    unitBytes *= 1024;
    ++unit;
  }
  // For 1536 bytes the loop stops at KiB with a remainder of 512, so a need shows as 2 KiB and
  // free space as 1 KiB.
  std::uint64_t amount = bytes / unitBytes + (roundUp && bytes % unitBytes != 0 ? 1 : 0);
  // 1023.5 KiB rounded up is 1 MiB.
  if (amount == 1024 && unit < LastUnit) {
    amount = 1;
    ++unit;
  }
  std::snprintf(text, room, texts::StorageAmount, static_cast<unsigned long long>(amount),
                amount == 1 && unit == 0 ? texts::OneStorageByte : texts::StorageUnits[unit]);
}

Room measureRoom() {
  Room room;
  room.failure = os::freeSpace(room.space);
  // The other functions divide by the block size, so it must not stay 0, even where the query
  // failed.
  if (room.space.blockBytes == 0) room.space.blockBytes = 1;
  room.availableBlocks = room.space.freeBlocks;
  return room;
}

bool takeFile(Room& room) {
  if (room.failure || !room.space.filesCounted) return true;
  if (room.space.freeFiles == 0) return false;
  --room.space.freeFiles;
  return true;
}

bool takeBlocks(Room& room, std::uint64_t bytes, std::uint64_t reusableBytes) {
  if (room.failure) return true;
  const std::uint64_t blockBytes = room.space.blockBytes;
  // The need is rounded up and the reuse down: with blocks of 4096, 5000 bytes need 2 blocks, but
  // 5000 reusable bytes free only 1. Both totals grow even where the result is false.
  room.neededBlocks += (bytes + blockBytes - 1) / blockBytes;
  room.availableBlocks += reusableBytes / blockBytes;
  return room.neededBlocks <= room.availableBlocks;
}

// Leaves the room unchanged, so it must be asked before takeBlocks for the same step; afterwards
// the reusable blocks would count twice.
std::uint64_t bytesThatFit(const Room& room, std::uint64_t reusableBytes) {
  const std::uint64_t blockBytes = room.space.blockBytes;
  const std::uint64_t available = room.availableBlocks + reusableBytes / blockBytes;
  // The comparison comes first because the unsigned difference would wrap to a huge number once
  // the need exceeds the room.
  return available > room.neededBlocks ? (available - room.neededBlocks) * blockBytes : 0;
}

void writeSpaceLine(const Room& room) {
  if (room.failure) {
    char text[ReportLineRoom];
    formatFailureCause(text, failureOf(texts::SpaceName, room.failure));
    return console::writeLine(text);
  }
  const std::uint64_t blockBytes = room.space.blockBytes;
  const bool tooLittle = room.neededBlocks > room.availableBlocks;
  char amount[32];
  console::writeText(texts::SpaceLineStart);
  formatStorage(amount, sizeof amount, room.neededBlocks * blockBytes, true);
  console::writeText(amount);
  console::writeText(tooLittle ? texts::SpaceTooLittle : texts::SpaceEnough);
  formatStorage(amount, sizeof amount, room.availableBlocks * blockBytes, false);
  console::writeText(amount);
  console::writeText(texts::SpaceLineEnd);
  console::endLine();
}

// The size of each write decides between the two failures. With records of 100 bytes, 10 to a
// block and no zero records before, the second write begins at 1000: a limit of 1000 gives
// FileTooLarge, a limit of 1050 gives ShortWrite.
int fileSizeLimitStatus(const ConversionStep& step, const OldFinding& old, std::uint64_t limit) {
  std::uint64_t at = 0;
  const auto write = [&](std::uint64_t bytes) {
    if (bytes == 0) return CompleteStatus;
    if (at >= limit) return FileTooLarge;
    if (at + bytes > limit) return ShortWrite;
    at += bytes;
    return CompleteStatus;
  };
  const RecordKind& kind = *step.kind;
  const std::uint64_t recordBytes = kind.newSize;
  const std::size_t before = kind.zeroRecordsBefore;
  // A conversion that meets a part-record ends before the zero records behind.
  const std::size_t after = old.partBytes == 0 ? kind.zeroRecordsAfter : 0;
  for (std::size_t i = 0; i < before; ++i)
    if (const int status = write(recordBytes)) return status;
  const std::uint64_t perBlock = recordsPerBlock(step);
  for (auto records = static_cast<std::uint64_t>(old.records); records > 0;) {
    const std::uint64_t block = records < perBlock ? records : perBlock;
    if (const int status = write(block * recordBytes)) return status;
    records -= block;
  }
  for (std::size_t i = 0; i < after; ++i)
    if (const int status = write(recordBytes)) return status;
  return CompleteStatus;
}

}  // namespace velt
