// The Windows program under wine in prepared folders: new names that are other names of one
// file, and old files that someone writes during their step.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "expected.h"
#include "kept_files_cases.h"
#include "old_file_changes.h"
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
  // The pre-made file holds other data: told to, the run moves both its names into the
  // Sicherung- folder, the second after the first move changed its stamp.
  program::Options options;
  options.arguments = {"--overwrite"};
  const auto outcome = program::run(archive.path(), options);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  const std::string folder = kept_files::keepFolderIn(archive.path());
  const std::string report = expected::completeReport(sizes);
  const std::string banner = expected::firstLines(report, 3);
  EXPECT_EQ(outcome.out, fromLinux(banner + "  VELTGEO.DAT wird verschoben nach " + folder + "\n  VELTINH.DAT wird verschoben nach " +
                                   folder + "\n" + report.substr(banner.size())));
  EXPECT_EQ(program::readFile(archive / folder / "VELTGEO.DAT"), premade);
  EXPECT_EQ(program::readFile(archive / folder / "VELTINH.DAT"), premade);
  for (const auto& file : expected::NewFiles)
    EXPECT_EQ(program::readFile(archive / file.name), expected::newFileBytes(file.name, sizes)) << file.name;
  EXPECT_EQ(program::readFile(elsewhere / "snapshot"), premade);
}

// Held in the write of a copy's size line, its old file open: someone cuts the old file short,
// appends to it or rewrites it behind its modification time, and the copy fails instead of being
// reported as complete.
TEST(WinePrepared, OldFileChangedDuringItsCopy) {
  for (const auto& c : old_file_changes::copySourceChanges()) old_file_changes::expectFailure(c, fromLinux);
}

}  // namespace
