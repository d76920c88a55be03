#include "convert/copy_file.h"

#include <cstdint>

#include "console/console.h"
#include "files/record_file.h"

namespace velt {

namespace {

constexpr std::size_t CopyBlockSize = 4096;

}  // namespace

void copyFile(const char* oldName, const char* newName) {
  // Page-aligned, as the kernel copies whole pages fastest.
  alignas(4096) std::uint8_t block[CopyBlockSize];
  RecordFile old;
  RecordFile out;
  old.bind(oldName);
  old.open(1);
  checkIo(CheckSite::OpenCopySource);
  out.bind(newName);
  out.create(1);
  checkIo(CheckSite::CreateCopyTarget);
  const std::int64_t bytes = old.size();
  checkIo(CheckSite::QueryCopySize);
  console::writeText("Kopiere ");
  console::writeNumber(bytes);
  console::writeText(" Bytes ...");
  console::endLine();
  // The loop ends on the first empty read; it never relies on the size shown above. A write
  // that stores less than was read (a full disk) is a failure, not the end of the copy.
  std::size_t got = 0;
  do {
    got = old.readBlock(block, CopyBlockSize);
    checkIo(CheckSite::ReadCopyBlock);
    out.writeBlock(block, got);
    checkIo(CheckSite::WriteCopyBlock);
  } while (got > 0);
  // The completion line that follows means the copy is on the disk.
  out.flush();
  checkIo(CheckSite::FlushCopyTarget);
  old.close();
  checkIo(CheckSite::CloseCopySource);
  out.close();
  checkIo(CheckSite::CloseCopyTarget);
}

}  // namespace velt
