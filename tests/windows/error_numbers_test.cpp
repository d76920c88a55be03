// Windows errors as the program's error numbers: the table of codes, and the causes a user meets,
// produced by real Win32 calls on real files.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "files/io_failure.h"
#include "os/os.h"
#include "os/windows/host.h"

namespace velt {
namespace {

TEST(ErrorNumbers, WindowsCodesMeanWhatTheyMeanOnLinux) {
  struct Case {
    DWORD code;
    int number;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, 2}, {ERROR_PATH_NOT_FOUND, 2},  {ERROR_INVALID_DRIVE, 2},   {ERROR_BAD_NETPATH, 2},
      {ERROR_ACCESS_DENIED, 13}, {ERROR_SHARING_VIOLATION, 13}, {ERROR_LOCK_VIOLATION, 13}, {ERROR_DIRECTORY, 20},
      {ERROR_FILE_TOO_LARGE, 27}, {ERROR_DISK_FULL, 28},     {ERROR_HANDLE_DISK_FULL, 28}, {ERROR_WRITE_PROTECT, 30},
      {1295, 122},  // the disk quota exceeded
      // A name Windows cannot hold (a "<" in it) or a path it cannot parse leads nowhere.
      {ERROR_INVALID_NAME, 2}, {ERROR_BAD_PATHNAME, 2},
  };
  for (const Case& c : cases) {
    const os::Error error = os::windows::fromWindowsCode(c.code);
    EXPECT_EQ(error.number, c.number) << "Windows error " << c.code;
    EXPECT_EQ(error.hostCode, 0u) << "Windows error " << c.code;
  }
}

TEST(ErrorNumbers, AnyOtherCodeIsAnInputOutputErrorThatKeepsTheCode) {
  for (DWORD code : {DWORD{ERROR_INVALID_HANDLE}, DWORD{ERROR_INVALID_PARAMETER}, DWORD{ERROR_NOT_READY},
                     DWORD{ERROR_CRC}, DWORD{ERROR_NO_SYSTEM_RESOURCES}}) {
    const os::Error error = os::windows::fromWindowsCode(code);
    EXPECT_EQ(error.number, 5) << "Windows error " << code;
    EXPECT_EQ(error.hostCode, code);
  }
  PendingFailure failure{os::windows::fromWindowsCode(ERROR_NO_SYSTEM_RESOURCES), "VELTDATA.DAT"};
  char line[ReportLineRoom];
  formatFailureCause(line, failure);
  EXPECT_STREQ(line, "  VELTDATA.DAT: Windows-Fehler 1450");
}

// Each case runs in a fresh working directory holding a file "old" and a directory "folder".
class FileErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    do {
      directory = std::filesystem::temp_directory_path() / ("veltconv-errors-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(directory));
    saved = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    std::ofstream("old", std::ios::binary) << "0123456789";
    std::filesystem::create_directory("folder");
  }
  void TearDown() override {
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(directory);
  }

  std::filesystem::path directory;
  std::filesystem::path saved;
};

os::Error reading(const char* name, os::File& file) { return os::openForReading(name, file); }
// A new file opened as the program opens one: planned by its name, then opened by its plan.
os::Error writing(const char* name, os::File& file, os::NewNamePlan& opened) {
  os::NewNamePlan plan;
  if (const os::Error error = os::planNewName(name, {}, plan)) return error;
  if (plan.action == os::NewNameAction::Refuse) return plan.refusal;
  if (const os::Error error = os::openNewName(name, {}, plan, file, opened)) return error;
  return opened.action == os::NewNameAction::Refuse ? opened.refusal : os::Error{};
}

os::Error writing(const char* name, os::File& file) {
  os::NewNamePlan opened;
  return writing(name, file, opened);
}

TEST_F(FileErrors, OpeningGivesTheNumbersOfTheReadme) {
  struct Case {
    const char* what;
    os::Error (*open)(const char*, os::File&);
    const char* name;
    int number;
  };
  const Case cases[] = {
      {"reading a missing file", reading, "missing", 2},
      {"reading in a missing folder", reading, "nowhere\\old", 2},
      {"reading a directory", reading, "folder", 21},
      {"writing in a missing folder", writing, "nowhere\\new", 2},
      {"writing a directory", writing, "folder", 21},
  };
  for (const Case& c : cases) {
    os::File file;
    EXPECT_EQ(c.open(c.name, file).number, c.number) << c.what;
  }
}

TEST_F(FileErrors, FileHeldWithoutSharingIsNoAccessButStillKnownByName) {
  const HANDLE holder = CreateFileW(L"old", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  os::File file;
  EXPECT_EQ(os::openForReading("old", file).number, 13);
  EXPECT_EQ(writing("old", file).number, 13);
  // The identity needs no access to the data: a new file's name that leads to an old file held
  // open is recognised as that file.
  os::FileIdentity byName;
  EXPECT_FALSE(os::identifyName("old", byName));
  os::FileIdentity byHandle;
  EXPECT_FALSE(os::windows::identityOf(holder, byHandle));
  EXPECT_TRUE(os::sameFile(byName, byHandle));
  CloseHandle(holder);
}

TEST_F(FileErrors, IdentityTellsFilesApartAndFindsTheSameFileByEveryRoute) {
  std::ofstream("other", std::ios::binary) << "x";
  ASSERT_TRUE(CreateHardLinkW(L"link", L"old", nullptr));
  os::FileIdentity old, other, link, folder;
  ASSERT_FALSE(os::identifyName("old", old));
  ASSERT_FALSE(os::identifyName("other", other));
  ASSERT_FALSE(os::identifyName("link", link));
  ASSERT_FALSE(os::identifyName("folder", folder));
  EXPECT_TRUE(os::sameFile(old, link));
  EXPECT_FALSE(os::sameFile(old, other));
  EXPECT_TRUE(old.onDisk);
  EXPECT_FALSE(folder.onDisk);
  os::FileIdentity missing;
  EXPECT_EQ(os::identifyName("missing", missing).number, 2);

  os::File file;
  ASSERT_FALSE(writing("link", file));
  os::FileIdentity opened;
  EXPECT_FALSE(os::identifyFile(file, opened));
  EXPECT_TRUE(os::sameFile(opened, old));
  EXPECT_FALSE(os::close(file));
}

TEST_F(FileErrors, NewFileKeepsItsContentUntilTruncatedAndIsNeverRead) {
  os::File file;
  os::NewNamePlan opened;
  ASSERT_FALSE(writing("old", file, opened));
  EXPECT_EQ(opened.action, os::NewNameAction::CutInPlace);
  std::int64_t bytes = 0;
  EXPECT_FALSE(os::length(file, bytes));
  EXPECT_EQ(bytes, 10);
  char buffer[4];
  std::size_t got = 0;
  EXPECT_TRUE(os::readSome(file, buffer, sizeof buffer, got)) << "a new file is opened for writing only";
  EXPECT_FALSE(os::prepareNewFile("old", {}, opened, file));
  std::size_t stored = 0;
  EXPECT_FALSE(os::writeSome(file, "ab\n", 3, stored));
  EXPECT_EQ(stored, 3u);
  EXPECT_FALSE(os::flush(file));
  EXPECT_FALSE(os::length(file, bytes));
  EXPECT_EQ(bytes, 3);
  EXPECT_FALSE(os::close(file));
  EXPECT_EQ(std::filesystem::file_size("old"), 3u) << "no CR added: binary";
}

TEST_F(FileErrors, DeviceNeedsNoFlushAndHasNoLength) {
  os::File device;
  os::NewNamePlan plan, opened;
  plan.action = os::NewNameAction::WriteAsItIs;
  ASSERT_FALSE(os::openNewName("NUL", {}, plan, device, opened));
  EXPECT_EQ(opened.action, os::NewNameAction::WriteAsItIs);
  os::FileIdentity identity;
  EXPECT_FALSE(os::identifyFile(device, identity));
  EXPECT_FALSE(identity.onDisk);
  std::int64_t bytes = -1;
  EXPECT_FALSE(os::length(device, bytes));
  EXPECT_EQ(bytes, 0);
  EXPECT_FALSE(os::flush(device));
  EXPECT_FALSE(os::close(device));
}

// A folder that opens is held until the process ends, so that this test's folder could not be
// removed: entering one is left to the program's own tests of folder arguments.
TEST_F(FileErrors, EnteringADirectory) {
  os::Folder folder;
  EXPECT_EQ(os::openFolder("missing", folder).number, 2);
  EXPECT_EQ(os::openFolder("old", folder).number, 20);
}

// The lock is a file in the directory, opened without sharing, that is gone once it is released.
TEST_F(FileErrors, SecondLockOfTheSameDirectoryIsRefused) {
  EXPECT_FALSE(os::lockDirectory());
  EXPECT_TRUE(std::filesystem::exists("VELTCONV.LCK"));
  EXPECT_EQ(os::lockDirectory().number, HeldByAnotherRun);
  // Another directory is another lock.
  std::filesystem::current_path(directory / "folder");
  EXPECT_FALSE(os::lockDirectory());
  os::unlockDirectory();
  EXPECT_FALSE(std::filesystem::exists("VELTCONV.LCK"));
  // A file of that name that no run holds is taken, and gone with the lock.
  std::ofstream("VELTCONV.LCK") << "x";
  EXPECT_FALSE(os::lockDirectory());
  os::unlockDirectory();
  EXPECT_FALSE(std::filesystem::exists("VELTCONV.LCK"));
}

}  // namespace
}  // namespace velt
