#include "convert/copy_file.h"

#include <cstdint>

#include "console/console.h"
#include "files/record_file.h"
#include "files/record_loop.h"

namespace velt {

void copyFile(const char* oldName, const char* newName) {
  // The record loop's buffer: no record loop runs while a file is copied.
  const auto block = blockBuffer();
  RecordFile old;
  RecordFile out;
  old.bind(oldName);
  old.open(1);
  checkIo(CheckSite::OpenCopySource);
  out.bind(newName);
  out.create(1, old.file);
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
    got = old.readBlock(block.data(), block.size());
    checkIo(CheckSite::ReadCopyBlock);
    out.writeBlock(block.data(), got);
    checkIo(CheckSite::WriteCopyBlock);
  } while (got > 0);
  // Someone who wrote the old file meanwhile has made the copy's content a chance mixture.
  old.failIfChanged();
  checkIo(CheckSite::CopySourceChanged);
  // The completion line that follows means the copy is on the disk.
  out.flush();
  checkIo(CheckSite::FlushCopyTarget);
  old.close();
  checkIo(CheckSite::CloseCopySource);
  out.close();
  checkIo(CheckSite::CloseCopyTarget);
}

}  // namespace velt
