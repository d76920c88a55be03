// The room the check finds for the new files: the blocks and files the file system has left,
// taken step by step as the conversion takes them, the space line that shows them, and what a
// file-size limit does to a step's writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os/os.h"
#include "run/check_old_files.h"
#include "run/steps.h"

namespace velt {

// An amount of storage as the space line shows it: whole units, the largest of Bytes, KiB, MiB
// and GiB that keeps the number at 1 or more; the need is rounded up, the free space down, so
// that neither promises more than there is ("40 KiB", "72 GiB").
void formatStorage(char* text, std::size_t room, std::uint64_t bytes, bool roundUp);

// What the file system has left for the new files, taken step by step as the conversion takes
// it: the space line shows the blocks, and where no file can be created any more the create of
// the step that meets it fails with 28.
struct Room {
  // Where the file system could not be asked, nothing is counted and the space line says why.
  os::Error failure;
  os::Space space;
  std::uint64_t neededBlocks = 0;
  std::uint64_t availableBlocks = 0;
};

Room measureRoom();
// One more file on the file system; false where none can be created.
bool takeFile(Room& room);
// A step's new file written with what emptying or replacing its old content frees; false where
// the disk fills before it is whole.
bool takeBlocks(Room& room, std::uint64_t bytes, std::uint64_t reusableBytes);
// The bytes the next step's new file can take before the disk is full: the whole blocks left,
// with what emptying or replacing its existing file frees.
std::uint64_t bytesThatFit(const Room& room, std::uint64_t reusableBytes);

// The blocks the new files of the steps the conversion reaches need against the blocks free to
// this user and those that the existing new files of one name hold, which emptying or replacing
// them frees.
void writeSpaceLine(const Room& room);

// What a file-size limit does to a step's writes, as the conversion makes them: 27 where a write
// would begin at the limit, 101 where one would cross it (it stores what fits), 0 where all fit.
int fileSizeLimitStatus(const ConversionStep& step, const OldFinding& old, std::uint64_t limit);

}  // namespace velt
