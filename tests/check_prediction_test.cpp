// The check's verdict against what the conversion does where a file-size limit decides: at a
// new file's size exactly, with an old file whose data cannot be measured (a FIFO), and where
// the limit and a full disk meet in one step.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>
#include <string>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Possible = "Konversion m\xC3\xB6glich";

std::string lastLine(const std::string& out) {
  if (out.size() < 2) return out;
  const std::size_t start = out.rfind('\n', out.size() - 2);
  return out.substr(start == std::string::npos ? 0 : start + 1, out.size() - (start == std::string::npos ? 0 : start + 1) - 1);
}

std::string wouldFail(const std::string& numbers) { return "Konversion w\xC3\xBCrde mit Fehlernummer " + numbers + " scheitern"; }

program::Options checking(long limit) {
  program::Options options;
  options.arguments = {"--check"};
  options.fileSizeLimit = limit;
  return options;
}

// A limit at the largest new file's size exactly lets the conversion end (its last write ends at
// the limit), one byte above too; one byte below, its last write stores less (101). The check
// says so in each case, for a file converted record by record and for a copied one.
TEST(CheckUnderAFileSizeLimit, AtANewFilesSizeAndOneByteEitherSide) {
  struct Archive {
    const char* what;
    int entries;
    const char* largest;
  };
  for (const Archive& archive : {Archive{"the entries converted record by record", 100, "VELTDATA.DAT"},
                                 Archive{"the subject keywords copied", 23, "VELTINH.DAT"}}) {
    SCOPED_TRACE(archive.what);
    sample::Sizes sizes = sample::smallSizes();
    sizes.entries = archive.entries;
    std::size_t largest = 0;
    for (const auto& file : expected::NewFiles) largest = std::max(largest, expected::newFileBytes(file.name, sizes).size());
    ASSERT_EQ(expected::newFileBytes(archive.largest, sizes).size(), largest);
    for (const long delta : {-1L, 0L, 1L}) {
      SCOPED_TRACE(delta);
      program::TempDir directory;
      sample::writeOldFiles(directory.path(), sizes);
      const long limit = static_cast<long>(largest) + delta;
      const auto check = program::run(directory.path(), checking(limit));
      program::Options converting;
      converting.fileSizeLimit = limit;
      const auto conversion = program::run(directory.path(), converting);
      EXPECT_EQ(conversion.status, delta < 0 ? 101 : 0) << conversion.err;
      EXPECT_EQ(check.status, conversion.status) << check.out;
      EXPECT_EQ(lastLine(check.out), delta < 0 ? wouldFail("101") : Possible) << check.out;
      const char* place = std::string(archive.largest) == "VELTDATA.DAT" ? "0105" : "0305";
      if (delta < 0) {
        EXPECT_EQ(conversion.err, expected::failureReport(101, place, archive.largest, expected::CutShort));
      }
    }
  }
}

// An old FIFO is not read by the check, so whether its data fit under a file-size limit cannot
// be known: the check ends with 0 but says on what condition, naming the old file as it was
// found; without a limit it is simply possible.
TEST(CheckUnderAFileSizeLimit, AnOldFifoIsPossibleOnlyIfItsDataFit) {
  struct Case {
    const char* what;
    const char* fifo;
    std::optional<long> limit;
    std::string last;
  };
  const Case cases[] = {
      {"under a limit", "D-VELT.DAT", 1L << 20,
       "Konversion m\xC3\xB6glich, wenn die Daten aus D-VELT.DAT unter die Dateigr\xC3\xB6\xC3\x9F" "engrenze passen"},
      {"in another letter case", "d-velt.tex", 1L << 20,
       "Konversion m\xC3\xB6glich, wenn die Daten aus d-velt.tex unter die Dateigr\xC3\xB6\xC3\x9F" "engrenze passen"},
      {"without a limit", "D-VELT.DAT", std::nullopt, Possible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program::TempDir directory;
    sample::writeOldFiles(directory.path(), sample::smallSizes());
    const std::string upper = c.fifo[0] == 'd' ? "D-VELT.TEX" : c.fifo;
    fs::remove(directory / upper);
    ASSERT_EQ(mkfifo((directory / c.fifo).c_str(), 0644), 0);
    program::Options options;
    options.arguments = {"--check"};
    options.fileSizeLimit = c.limit;
    const auto check = program::run(directory.path(), options);
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(lastLine(check.out), c.last) << check.out;
  }
}

// A file-size limit and a full disk in one step (a small tmpfs, filled beside the archive): the
// check names the one the conversion meets at fewer bytes of the new file, and both where they
// fall within one block of each other.
TEST(CheckUnderAFileSizeLimit, AndAFullDiskInOneStep) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  program::TempDir directory;
  const fs::path small = directory / "klein";
  fs::create_directory(small);
  if (std::system(("mount -t tmpfs -o size=1m tmpfs " + small.string() + " >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "mounting a tmpfs is refused here";
  const fs::path archive = small / "archiv";
  fs::create_directory(archive);
  sample::Sizes sizes = sample::smallSizes();
  sizes.entries = 400;  // 64400 bytes of new entries, after the index's one block
  sample::writeOldFiles(archive, sizes);
  struct statvfs status {};
  std::uint64_t block = 0;
  std::uint64_t free = 0;
  if (statvfs(small.c_str(), &status) == 0) {
    block = status.f_frsize;
    free = status.f_bavail * block;
  }
  // The index takes a block; the entries may have 4 more before the disk is full.
  const std::uint64_t entriesRoom = 4 * block;
  const bool filled = block > 0 && free > block + entriesRoom;
  if (filled) program::writeFile(small / "belegt", sample::Bytes(free - block - entriesRoom, 'x'));
  struct Case {
    const char* what;
    std::uint64_t limit;
    std::string last;
    int status;
  };
  const Case cases[] = {
      {"the disk long before the limit", entriesRoom + 3 * block, wouldFail("28"), 28},
      {"the limit long before the disk", entriesRoom - 2 * block, wouldFail("101"), 101},
      {"the limit just before the disk", entriesRoom - block / 2, wouldFail("101 oder 28"), 101},
      {"the disk just before the limit", entriesRoom + block / 2, wouldFail("28 oder 101"), 28},
  };
  std::vector<program::Outcome> checks;
  for (const Case& c : cases) checks.push_back(program::run(archive, checking(static_cast<long>(c.limit))));
  std::system(("umount -l " + small.string()).c_str());
  ASSERT_TRUE(filled) << "the tmpfs could not be filled";
  for (std::size_t i = 0; i < checks.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(checks[i].status, cases[i].status) << checks[i].out;
    EXPECT_EQ(lastLine(checks[i].out), cases[i].last) << checks[i].out;
  }
}

}  // namespace
