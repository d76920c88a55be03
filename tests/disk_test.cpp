// File systems that fail under the program, built for the test: an ext4 file system in a sparse
// image on a small tmpfs, loop-mounted. It takes root and loop devices; where either is missing
// each test skips itself with the reason.
//   thin-provisioned   the image is larger than the tmpfs holding it: writes land in memory and
//                      succeed, and only the flush finds that the storage is gone
//   immutable files    chattr +i / +a on an existing new file refuse every write with EPERM
//   reserved blocks    the blocks mkfs.ext4 -m keeps for root, which only root may fill
#include <cstdlib>
#include <string>

#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "program.h"
#include "run_state.h"

namespace {

namespace fs = std::filesystem;

int shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class LoopMountTest : public ::testing::Test {
 protected:
  // Mounts an ext4 image of imageMiB in a tmpfs of storageMiB; the archive directory is its root.
  // Returns why that cannot be done here, or "" once it is mounted; the test skips with the reason.
  std::string mount(int storageMiB, int imageMiB, const std::string& mkfsOptions = "") {
    if (geteuid() != 0) return "mounting needs root";
    storage = base.path() / "storage";
    archive = base.path() / "archive";
    fs::create_directories(storage);
    fs::create_directories(archive);
    if (shell("mount -t tmpfs -o size=" + std::to_string(storageMiB) + "m tmpfs " + storage.string()) != 0)
      return "mounting a tmpfs is refused here";
    storageMounted = true;
    const std::string image = (storage / "image").string();
    if (shell("truncate -s " + std::to_string(imageMiB) + "M " + image) != 0 ||
        shell("mkfs.ext4 -q -F -O ^has_journal -E nodiscard " + mkfsOptions + " " + image) != 0)
      return "mkfs.ext4 is missing or fails";
    if (shell("mount -o loop " + image + " " + archive.string()) != 0) return "loop-mounting is refused here";
    archiveMounted = true;
    return "";
  }

  void TearDown() override {
    if (archiveMounted) shell("chattr -R -i -a " + archive.string());
    if (archiveMounted) shell("umount -l " + archive.string());
    if (storageMounted) shell("umount -l " + storage.string());
  }

  program::TempDir base;
  fs::path storage;
  fs::path archive;
  bool storageMounted = false;
  bool archiveMounted = false;
};

// The entries alone need more storage than is left once the old files are on it: the run must
// not report them converted.
TEST_F(LoopMountTest, FlushThatFindsNoStorageIsAFailure) {
  if (const std::string refused = mount(12, 256); !refused.empty()) GTEST_SKIP() << refused;
  sample::Sizes sizes = sample::smallSizes();
  sizes.entries = 7 * 1024 * 1024 / 141;
  sample::writeOldFiles(archive, sizes);
  ASSERT_EQ(shell("sync"), 0);
  const auto oldFiles = program::snapshot(archive);
  const auto outcome = program::run(archive);
  const std::string report = expected::completeReport(sizes);
  ASSERT_NE(outcome.status, 0) << "the flush did not fail: the storage was large enough";
  EXPECT_EQ(outcome.out, expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Opened))) << "the entries were reported as converted";
  // The kernel tells the lost write-back as "no space" or as an I/O error.
  EXPECT_TRUE(outcome.status == 28 || outcome.status == 5) << outcome.status;
  const char* cause = outcome.status == 28 ? expected::DiskFull : expected::InputOutput;
  EXPECT_EQ(outcome.err, expected::failureReport(outcome.status, "0108", "VELTDATA.DAT", cause));
  EXPECT_EQ(run_state::checkFiles(archive, sizes, outcome.out, oldFiles), "");
}

// Root converting its own folder works as root: the blocks reserved for root are its to fill,
// and the check counts them as the conversion fills them.
TEST_F(LoopMountTest, BlocksReservedForRootAreRootsToFill) {
  if (const std::string refused = mount(24, 16, "-m 50"); !refused.empty()) GTEST_SKIP() << refused;
  sample::Sizes sizes = sample::smallSizes();
  sizes.entries = 2000;
  sample::writeOldFiles(archive, sizes);
  // A file takes every block but those reserved for root.
  struct statvfs status {};
  ASSERT_EQ(statvfs(archive.c_str(), &status), 0);
  program::writeFile(archive / "belegt", sample::Bytes(status.f_bavail * status.f_frsize, 'x'));
  ASSERT_EQ(statvfs(archive.c_str(), &status), 0);
  ASSERT_LT(status.f_bavail * status.f_frsize, 64u * 1024) << "the reserve was not reached";
  program::Options checking;
  checking.arguments = {"--check"};
  const auto check = program::run(archive, checking);
  const auto conversion = program::run(archive);
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_NE(check.out.find("\nKonversion m\xC3\xB6glich\n"), std::string::npos) << check.out;
  EXPECT_EQ(conversion.status, 0) << conversion.err;
  EXPECT_EQ(conversion.out, expected::completeReport(sizes));
}

struct ImmutableCase {
  const char* name;
  const char* attribute;
  const char* newFile;
  int reportLines;
  const char* place;
};

const ImmutableCase ImmutableCases[] = {
    {"ImmutableRecordFile", "+i", "VELTTEXT.DAT", 15, "0102"},
    {"AppendOnlyCopy", "+a", "VELTGEO.DAT", 30, "0302"},
};

void PrintTo(const ImmutableCase& c, std::ostream* out) { *out << c.name; }

class ImmutableTest : public LoopMountTest, public ::testing::WithParamInterface<ImmutableCase> {};

// EPERM is "no access" here: status 1 belongs to the early abort alone.
TEST_P(ImmutableTest, ExistingNewFileThatRefusesWritesIsNoAccess) {
  const ImmutableCase& c = GetParam();
  if (const std::string refused = mount(16, 64); !refused.empty()) GTEST_SKIP() << refused;
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive, sizes);
  program::writeFile(archive / c.newFile, sample::Bytes(300, 0xEE));
  if (shell(std::string("chattr ") + c.attribute + " " + (archive / c.newFile).string()) != 0)
    GTEST_SKIP() << "chattr is refused here";
  const auto outcome = program::run(archive);
  EXPECT_EQ(outcome.status, 13);
  EXPECT_EQ(outcome.out, expected::firstLines(expected::completeReport(sizes), c.reportLines));
  EXPECT_EQ(outcome.err, expected::failureReport(13, c.place, c.newFile, expected::NoAccess));
  EXPECT_EQ(program::readFile(archive / c.newFile), sample::Bytes(300, 0xEE));
}

INSTANTIATE_TEST_SUITE_P(Attributes, ImmutableTest, ::testing::ValuesIn(ImmutableCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
