// RecordFile on small files without the program: whole records, part-records, the ends of a
// file, failed opens and creates, and names it keeps.
#include "files/record_file.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace velt {
namespace {

// Each test gets a directory of its own, made by SetUp, filled through file() and emptied by
// TearDown, so every test can reuse the name f.
class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A directory of this test's own under the system's temporary folder, on every host.
    std::random_device random;
    // create_directory returns false when the name is already taken, so a clash draws another
    // number; other failures throw.
    do {
      directory = std::filesystem::temp_directory_path() / ("veltconv-unit-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(directory));
  }
  // OpenNeverNeedsWriteAccess leaves its file with read permission alone, so write permission is
  // added before the removal.
  void TearDown() override {
    // Windows removes no read-only file.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::filesystem::remove_all(directory);
  }

  // The stream is a temporary, closed at the end of its statement, so the file has all its bytes
  // before a RecordFile opens it.
  std::string file(const std::string& name, std::size_t bytes) {
    const auto path = directory / name;
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    return path.string();
  }

  // Paths built from this must fit the 79 characters that bind keeps; under /tmp with a ten-digit
  // number the longest here has 49.
  std::filesystem::path directory;
};

TEST_F(RecordFileTest, SizeCountsWholeRecords) {
  struct Case {
    std::size_t bytes;
    std::size_t recordSize;
    std::int64_t records;
  };
  // Leftover bytes don't count: 130 bytes in records of 64 give 2, with 2 bytes over.
  for (const Case c : {Case{0, 1, 0}, Case{130, 1, 130}, Case{130, 64, 2}, Case{10, 4, 2}}) {
    RecordFile f;
    f.bind(file("f", c.bytes).c_str());
    EXPECT_EQ(f.tryOpen(c.recordSize).error.number, 0);
    EXPECT_EQ(f.size(FailurePlace::QueryCopySize), c.records) << c.bytes << " bytes, records of " << c.recordSize;
    f.close(FailurePlace::CloseCopySource);
  }
}

TEST_F(RecordFileTest, BlockReadNotesAPartRecordButSetsNoError) {
  RecordFile f;
  f.bind(file("f", 10).c_str());
  f.open(4, FailurePlace::OpenOldRecords);
  std::uint8_t block[16];
  EXPECT_EQ(f.readBlock(block, 4, FailurePlace::ReadRecord), 2u);  // 8 of the 10 bytes are whole records
  EXPECT_TRUE(f.endsInPartRecord());
  EXPECT_EQ(f.partRecordFailure().error.number, ShortRead);
  // The note belongs to the latest read: this one returns 0 and the note of the 2 leftover bytes
  // is gone.
  EXPECT_EQ(f.readBlock(block, 4, FailurePlace::ReadRecord), 0u);
  EXPECT_FALSE(f.endsInPartRecord());
  f.close(FailurePlace::CloseOldRecords);
}

TEST_F(RecordFileTest, BlockReadAtTheEndIsNoError) {
  RecordFile f;
  f.bind(file("f", 6).c_str());
  f.open(4, FailurePlace::OpenOldRecords);
  std::uint8_t block[16];
  EXPECT_EQ(f.readBlock(block, 4, FailurePlace::ReadRecord), 1u);  // 6 bytes give one whole record
  EXPECT_EQ(f.readBlock(block, 4, FailurePlace::ReadRecord), 0u);
  EXPECT_EQ(f.readBlock(block, 0, FailurePlace::ReadRecord), 0u);
  f.close(FailurePlace::CloseOldRecords);
}

TEST_F(RecordFileTest, FailedOpenAndCreateSetTheHostsErrorNumber) {
  RecordFile f;
  f.bind((directory / "missing").string().c_str());
  EXPECT_EQ(f.tryOpen(4).error.number, NoSuchFile);
  std::filesystem::create_directory(directory / "folder");
  f.bind((directory / "folder").string().c_str());
  EXPECT_EQ(f.tryOpen(4).error.number, IsADirectory);
  EXPECT_EQ(planNewFile(f.name).refusal.error.number, IsADirectory);
#ifndef _WIN32
  // The create ends the run with the report (on Windows the seam's own tests give the number).
  f.bind((directory / "no-such-folder" / "file").string().c_str());
  // EXPECT_EXIT runs the create in a child process, so the exit doesn't end the test program; the
  // pattern is matched against the child's standard error.
  EXPECT_EXIT(f.create(4, FailurePlace::CreateNewRecords), ::testing::ExitedWithCode(NoSuchFile), "Runtime error 002");
#endif
}

TEST_F(RecordFileTest, CreateTruncatesAndWritesGoStraightToTheFile) {
  const std::string path = file("f", 100);
  RecordFile f;
  f.bind(path.c_str());
  f.create(2, FailurePlace::CreateNewRecords);
  const std::uint8_t record[2] = {1, 2};
  f.write(record, FailurePlace::WriteRecord);
  // Measured while the file is still open: 100 would mean the old content stayed, 0 that the
  // record was held back.
  EXPECT_EQ(std::filesystem::file_size(path), 2u);  // no buffer in between
  f.close(FailurePlace::CloseNewRecords);
}

TEST_F(RecordFileTest, OpenNeverNeedsWriteAccess) {
  const std::string path = file("f", 4);
  // This replaces the whole permission set. On POSIX systems root passes access checks regardless,
  // so the test tells something only for an ordinary user.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  RecordFile f;
  f.bind(path.c_str());
  EXPECT_EQ(f.tryOpen(4).error.number, 0);
  f.close(FailurePlace::CloseOldRecords);
}

TEST_F(RecordFileTest, BindKeepsAtMostSeventyNineCharacters) {
  RecordFile f;
  const std::string longName(100, 'n');
  f.bind(longName.c_str());
  EXPECT_EQ(std::string(f.name), longName.substr(0, 79));
}

}  // namespace
}  // namespace velt
