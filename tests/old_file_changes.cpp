/*
 * Changes an old file while a run of the program has it open, and expects that run to fail with
 * status 105. For a given change, expectFailure() fills a fresh archive, holds the run at a byte
 * count of its output, applies the change and only then releases the run.
 */
#include "old_file_changes.h"

#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "held_run.h"
#include "program.h"

namespace old_file_changes {

namespace fs = std::filesystem;
using sample::Bytes;

void rewriteKeepingTimes(const fs::path& file) {
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  Bytes bytes = program::readFile(file);
  // XOR with a nonzero value leaves no byte as it was: 0x00 becomes 0x5A, 0x5A becomes 0x00.
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(byte ^ 0x5A);
  program::writeFile(file, bytes);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  // Has to follow the write, which sets a new modification time itself.
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

void appendOneByte(const fs::path& file) {
  Bytes bytes = program::readFile(file);
  bytes.push_back(1);
  program::writeFile(file, bytes);
}

namespace {

// Wine shows the Windows program Linux's change time, so the rewrite tells there too.
const Change CopySourceChanges[] = {
    {"copy source rewritten, its time put back", "D-VELT.RGS", "0309", rewriteKeepingTimes, 35},
    {"copy source truncated", "D-VELT.RGS", "0309", [](const fs::path& file) { fs::resize_file(file, 100); }, 35},
    {"copy source appended to", "D-VELT-G.KZL", "0309", appendOneByte, 31},
};

}  // namespace

std::span<const Change> copySourceChanges() { return CopySourceChanges; }

void expectFailure(const Change& c, std::string (*console)(const std::string&)) {
  SCOPED_TRACE(c.what);
  program::TempDir archive;
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive.path(), sizes);
  const std::string report = expected::completeReport(sizes);
  // Measured after console(), since the converted text may differ in length. With reportLines 35,
  // 34 lines pass and the 35th is held.
  held_run::Held held = held_run::holdAt(archive.path(), console(expected::firstLines(report, c.reportLines - 1)).size());
  c.change(archive / c.oldName);
  const auto released = held_run::release(held);
  EXPECT_EQ(released.outcome.status, 105);
  EXPECT_EQ(released.outcome.err, console(expected::failureReport(105, c.place, c.oldName, expected::ChangedDuringStep)));
  // The held line still comes out after the release, hence no minus one here.
  EXPECT_EQ(released.out, console(expected::firstLines(report, c.reportLines)));
}

}  // namespace old_file_changes
