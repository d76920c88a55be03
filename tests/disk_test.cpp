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

// The blocks others may still fill on the file system of a folder.
std::uint64_t availableBytes(const fs::path& folder) {
  struct statvfs status {};
  if (statvfs(folder.c_str(), &status) != 0) return 0;
  return status.f_bavail * status.f_frsize;
}

// Fills the file system with files beside the archive until others may fill exactly `left`
// bytes; false where that cannot be reached.
bool fillUntil(const fs::path& folder, std::uint64_t left, std::uint64_t blockBytes) {
  static int files = 0;
  for (int file = 0; file < 8; ++file) {
    shell("sync");
    const std::uint64_t now = availableBytes(folder);
    if (now == left) return true;
    if (now < left) return false;
    // The first file a block short of it, for what the directory takes; the rest exactly.
    const std::uint64_t bytes = now - left > blockBytes && file == 0 ? now - left - blockBytes : now - left;
    program::writeFile(folder / ("belegt" + std::to_string(++files)), sample::Bytes(bytes, 'x'));
  }
  shell("sync");
  return availableBytes(folder) == left;
}

// The check says "possible" only where the conversion can take the room: root's run may fill the
// blocks reserved for root, but not those ext4 keeps for itself (its reserved clusters, here the
// only reserve there is); an ordinary user's run fills neither (here a large reserve for root).
// With room for the new files exactly, possible; one block less, 28, and the conversion ends so.
TEST_F(LoopMountTest, TheCheckCountsOnlyTheBlocksTheRunMayFill) {
  struct Case {
    const char* what;
    const char* mkfsOptions;
    bool unprivileged;
  };
  for (const Case& c : {Case{"root on ext4 that keeps its own reserve", "-m 0", false},
                        Case{"an ordinary user with a large reserve for root", "-m 40", true}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    storageMounted = archiveMounted = false;
    if (const std::string refused = mount(48, 32, c.mkfsOptions); !refused.empty()) GTEST_SKIP() << refused;
    const fs::path folder = archive / "archiv";
    fs::create_directory(folder);
    sample::Sizes sizes = sample::smallSizes();
    sizes.entries = 400;
    sample::writeOldFiles(folder, sizes);
    if (c.unprivileged) {
      ASSERT_EQ(chown(folder.c_str(), program::unprivilegedUid(), program::unprivilegedUid()), 0);
    }
    program::Options checking;
    checking.arguments = {"--check"};
    checking.unprivileged = c.unprivileged;
    const auto plenty = program::run(folder, checking);
    ASSERT_EQ(plenty.status, 0) << plenty.out;
    const std::size_t start = plenty.out.find("Speicherplatz: ");
    ASSERT_NE(start, std::string::npos) << plenty.out;
    const std::uint64_t needed = std::stoull(plenty.out.substr(start + 15)) * 1024;
    struct statvfs status {};
    ASSERT_EQ(statvfs(folder.c_str(), &status), 0);
    const std::uint64_t blockBytes = status.f_frsize;
    ASSERT_GT((status.f_bfree - status.f_bavail) * blockBytes, needed) << "the reserve is smaller than the need";

    ASSERT_TRUE(fillUntil(archive, needed, blockBytes)) << "the file system could not be filled exactly";
    const auto exactly = program::run(folder, checking);
    EXPECT_EQ(exactly.status, 0) << exactly.out;
    ASSERT_TRUE(fillUntil(archive, needed - blockBytes, blockBytes));
    const auto short_ = program::run(folder, checking);
    program::Options converting;
    converting.unprivileged = c.unprivileged;
    const auto conversion = program::run(folder, converting);
    EXPECT_EQ(short_.status, 28) << short_.out;
    EXPECT_NE(short_.out.find("\nKonversion w\xC3\xBCrde mit Fehlernummer 28 scheitern\n"), std::string::npos) << short_.out;
    EXPECT_EQ(conversion.status, 28) << conversion.err;
  }
}

// Replacing an existing new file (one with a second name, which keeps the old content) takes a
// file of its own: where the file system can take no more files (ext4 with its inodes used up
// by files beside the archive), the check says 28 at that file, and the conversion ends there;
// with one file more free, both go through.
TEST_F(LoopMountTest, ReplacingAnExistingNewFileWhereNoFileIsFree) {
  if (const std::string refused = mount(16, 8, "-N 128"); !refused.empty()) GTEST_SKIP() << refused;
  // The user's own folder: a new file with one name is emptied where it is.
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive, sizes);
  ASSERT_EQ(program::run(archive).status, 0);
  // A second name of a new file, in a folder of its own: the conversion gives the name a fresh file.
  fs::create_directory(archive / "Sicherung");
  fs::create_hard_link(archive / "VELTTEXT.DAT", archive / "Sicherung" / "VELTTEXT.DAT");
  // Files that take every file the file system can still make but one (for the run lock), and
  // then one more.
  struct statvfs status {};
  ASSERT_EQ(statvfs(archive.c_str(), &status), 0);
  ASSERT_GT(status.f_favail, 1u);
  for (std::uint64_t i = 1; i < status.f_favail; ++i) program::writeFile(archive / "Sicherung" / std::to_string(i), {});
  program::Options checking;
  checking.arguments = {"--check"};
  const auto check = program::run(archive, checking);
  const auto conversion = program::run(archive);
  EXPECT_EQ(check.status, 28) << check.out;
  EXPECT_NE(check.out.find("\n  VELTTEXT.DAT: " + std::string(expected::DiskFull) + "\n"), std::string::npos) << check.out;
  EXPECT_EQ(conversion.status, 28) << conversion.err;
  EXPECT_EQ(conversion.err, expected::failureReport(28, "0102", "VELTTEXT.DAT", expected::DiskFull));
  EXPECT_EQ(program::readFile(archive / "Sicherung" / "VELTTEXT.DAT"), expected::newFileBytes("VELTTEXT.DAT", sizes));

  fs::remove(archive / "Sicherung" / "1");
  const auto freed = program::run(archive, checking);
  EXPECT_EQ(freed.status, 0) << freed.out;
  const auto converted = program::run(archive);
  EXPECT_EQ(converted.status, 0) << converted.err;
  EXPECT_EQ(program::readFile(archive / "Sicherung" / "VELTTEXT.DAT"), expected::newFileBytes("VELTTEXT.DAT", sizes));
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
