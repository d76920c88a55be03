// A new file on a disk has its write-back started while the run goes on, so that its flush finds
// little left: in steps of whole pages behind the bytes written, each step a request to the
// device, none reaching the page that the next block fills. The fault library logs each start.
#include <cstdint>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "convert/record_kinds.h"
#include "fault_library.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;

struct WriteBackStart {
  int handle;
  std::int64_t from;
  std::int64_t length;
};

std::vector<WriteBackStart> readStarts(const fs::path& path) {
  std::vector<WriteBackStart> starts;
  std::ifstream in(path);
  for (WriteBackStart start; in >> start.handle >> start.from >> start.length;) starts.push_back(start);
  return starts;
}

constexpr std::int64_t Step = 4 << 20;
constexpr std::int64_t WholePages = 64 * 1024;

TEST(WriteBack, StartsInStepsOfWholePagesBehindTheBytesWritten) {
  if (program::emulated()) GTEST_SKIP() << "the fault library cannot be preloaded into an emulator";
  // About 20 MiB of new entries; every other new file stays below one step.
  sample::Sizes sizes = sample::smallSizes();
  sizes.entries = (20 << 20) / velt::EntryRecords.newSize;
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  const fs::path log = directory.path().parent_path() / (directory.path().filename().string() + ".write-back");
  const program::Outcome outcome =
      program::run(directory.path(), fault_library::preloaded({}, {"FAULT_WRITE_BACK_LOG=" + log.string()}));
  const std::vector<WriteBackStart> starts = readStarts(log);
  fs::remove(log);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const auto entriesBytes = static_cast<std::int64_t>(fs::file_size(directory / "VELTDATA.DAT"));
  ASSERT_GE(starts.size(), 4u);
  // One file's starts, one after the other from its first byte.
  std::int64_t end = 0;
  for (const WriteBackStart& start : starts) {
    SCOPED_TRACE("write-back from " + std::to_string(start.from) + ", " + std::to_string(start.length) + " bytes");
    EXPECT_EQ(start.handle, starts.front().handle);
    EXPECT_EQ(start.from, end);
    EXPECT_GE(start.length, Step);
    EXPECT_EQ((start.from + start.length) % WholePages, 0);
    end = start.from + start.length;
  }
  EXPECT_LE(end, entriesBytes);
  // The rest, less than a step, is left to the flush.
  EXPECT_LT(entriesBytes - end, Step + WholePages);
}

}  // namespace
