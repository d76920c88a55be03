// The Windows program under wine in prepared folders: new names that are other names of one
// file, and old files that someone writes during their step.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "held_run.h"
#include "program.h"
#include "windows_bytes.h"

namespace {

namespace fs = std::filesystem;
using sample::Bytes;
using windows_bytes::fromLinux;

// Two new names and a snapshot that are one file: each new name gets its own content, and the
// snapshot keeps what it held.
TEST(WinePrepared, NewNamesHardLinkedToEachOtherAndASnapshot) {
  program::TempDir archive;
  program::TempDir elsewhere;
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive.path(), sizes);
  const Bytes premade(300, 'P');
  program::writeFile(archive / "VELTGEO.DAT", premade);
  fs::create_hard_link(archive / "VELTGEO.DAT", archive / "VELTINH.DAT");
  fs::create_hard_link(archive / "VELTGEO.DAT", elsewhere / "snapshot");
  // The pre-made file holds other data: written over only when the run is told to.
  program::Options options;
  options.arguments = {"--overwrite"};
  const auto outcome = program::run(archive.path(), options);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, fromLinux(expected::completeReport(sizes)));
  for (const auto& file : expected::NewFiles)
    EXPECT_EQ(program::readFile(archive / file.name), expected::newFileBytes(file.name, sizes)) << file.name;
  EXPECT_EQ(program::readFile(elsewhere / "snapshot"), premade);
}

// Held in the write of a copy's size line, its old file open: someone cuts the old file short,
// appends to it or rewrites it behind its modification time, and the copy fails instead of being reported as complete.
TEST(WinePrepared, OldFileChangedDuringItsCopy) {
  struct Change {
    const char* what;
    const char* oldName;
    int reportLines;  // the last is the size line the run is held at
    std::function<void(const fs::path&)> change;
  };
  const Change changes[] = {
      {"truncated", "D-VELT.RGS", 35, [](const fs::path& file) { fs::resize_file(file, 100); }},
      {"appended to", "D-VELT-G.KZL", 31,
       [](const fs::path& file) {
         Bytes bytes = program::readFile(file);
         bytes.push_back(1);
         program::writeFile(file, bytes);
       }},
      // Only the change time tells, where the file system keeps one (wine shows Linux's).
      {"rewritten with its modification time put back", "D-VELT.RGS", 35,
       [](const fs::path& file) {
         struct stat before {};
         ASSERT_EQ(stat(file.c_str(), &before), 0);
         Bytes bytes = program::readFile(file);
         for (auto& byte : bytes) byte = static_cast<std::uint8_t>(byte ^ 0x5A);
         program::writeFile(file, bytes);
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    program::TempDir archive;
    const sample::Sizes sizes = sample::smallSizes();
    sample::writeOldFiles(archive.path(), sizes);
    const std::string report = expected::completeReport(sizes);
    held_run::Held held = held_run::holdAt(archive.path(), fromLinux(expected::firstLines(report, c.reportLines - 1)).size());
    c.change(archive / c.oldName);
    const auto released = held_run::release(held);
    EXPECT_EQ(released.outcome.status, 105);
    EXPECT_EQ(released.outcome.err,
              fromLinux(expected::failureReport(105, "0309", c.oldName, expected::ChangedDuringStep)));
    EXPECT_EQ(released.out, fromLinux(expected::firstLines(report, c.reportLines)));
  }
}

}  // namespace
