// The Windows side of new files on real files: a hidden or system file gets normal attributes, a
// file with other names is replaced so that they keep their content, a standard stream that
// writes to a file is known by that file's identity, and a link at a new name is told apart.
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "files/protected_files.h"
#include "files/record_file.h"
#include "os/os.h"
#include "os/windows/host.h"

namespace velt {
namespace {

std::string contentOf(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each case in a fresh working directory holding the file "old".
class NewFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    do {
      directory = std::filesystem::temp_directory_path() / ("veltconv-new-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(directory));
    saved = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    std::ofstream("old", std::ios::binary) << "0123456789";
  }
  void TearDown() override {
    std::filesystem::current_path(saved);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }

  // Plans, opens, empties and writes a new file as a create does; the plan by the name must be
  // the one the open handle gives.
  void replaceContent(const char* name, const char* text, os::NewNameAction action) {
    os::NewNamePlan plan, opened;
    ASSERT_FALSE(os::planNewName(name, {}, plan));
    EXPECT_EQ(plan.action, action);
    os::File file;
    ASSERT_FALSE(os::openNewName(name, {}, plan, file, opened));
    EXPECT_EQ(opened.action, action);
    EXPECT_TRUE(os::sameFile(opened.seen, plan.seen));
    ASSERT_FALSE(os::prepareNewFile(name, {}, opened, file));
    std::size_t stored = 0;
    EXPECT_FALSE(os::writeSome(file, text, std::strlen(text), stored));
    EXPECT_FALSE(os::close(file));
  }

  std::filesystem::path directory;
  std::filesystem::path saved;
};

TEST_F(NewFiles, HiddenOrSystemFileGetsNormalAttributes) {
  for (DWORD attributes : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                           DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
    SCOPED_TRACE(attributes);
    ASSERT_TRUE(SetFileAttributesW(L"old", attributes));
    replaceContent("old", "ab", os::NewNameAction::CutInPlace);
    const DWORD now = GetFileAttributesW(L"old");
    EXPECT_EQ(now & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), 0u);
    EXPECT_EQ(contentOf("old"), "ab");
  }
}

TEST_F(NewFiles, FileWithAnotherNameIsReplacedAndTheOtherNameKeepsItsContent) {
  ASSERT_TRUE(CreateHardLinkW(L"snapshot", L"old", nullptr));
  replaceContent("old", "ab", os::NewNameAction::Replace);
  EXPECT_EQ(contentOf("old"), "ab");
  EXPECT_EQ(contentOf("snapshot"), "0123456789");
  os::FileIdentity old, snapshot;
  ASSERT_FALSE(os::identifyName("old", old));
  ASSERT_FALSE(os::identifyName("snapshot", snapshot));
  EXPECT_FALSE(os::sameFile(old, snapshot));
}

// A standard handle handed down by wine carries no identity, so the stream is pointed at a file
// this test opens.
TEST_F(NewFiles, StandardOutputOnAnOldFileIsRefusedAndMuted) {
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE output = CreateFileW(L"old", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(output, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, output));
  os::FileIdentity stream, old;
  EXPECT_FALSE(os::identifyStream(os::Stream::Output, stream));
  ASSERT_FALSE(os::identifyName("old", old));
  EXPECT_TRUE(os::sameFile(stream, old));
  static const char* const names[] = {"old"};
  protectFiles(names, 1);
  EXPECT_EQ(refuseOldFileAsConsole().error.number, SameFile);
  os::writeLine(os::Stream::Output, "console text", 12);
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  CloseHandle(output);
  EXPECT_EQ(contentOf("old"), "0123456789") << "a muted stream wrote to the old file";
}

TEST_F(NewFiles, LinkAtANewNameIsToldApartByItsHandle) {
  const auto openItself = [](const wchar_t* name) {
    return CreateFileW(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  };
  const HANDLE plain = openItself(L"old");
  ASSERT_NE(plain, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(os::windows::isLink(plain));
  CloseHandle(plain);
  os::NewNamePlan plan;
  ASSERT_FALSE(os::planNewName("old", {}, plan));
  EXPECT_EQ(plan.action, os::NewNameAction::CutInPlace);
  if (!CreateSymbolicLinkW(L"link", L"old", 0) ||
      (GetFileAttributesW(L"link") & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    GTEST_SKIP() << "this system makes no symbolic link that Windows programs see as one";
  const HANDLE link = openItself(L"link");
  FILE_ATTRIBUTE_TAG_INFO tag{};
  const bool seenAsLink = link != INVALID_HANDLE_VALUE &&
                          GetFileInformationByHandleEx(link, FileAttributeTagInfo, &tag, sizeof tag) &&
                          (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (!seenAsLink) {
    if (link != INVALID_HANDLE_VALUE) CloseHandle(link);
    GTEST_SKIP() << "this system opens no link itself, only what it leads to, or nothing";
  }
  EXPECT_TRUE(os::windows::isLink(link));
  CloseHandle(link);
  ASSERT_FALSE(os::planNewName("link", {}, plan));
  EXPECT_EQ(plan.action, os::NewNameAction::Refuse);
  EXPECT_EQ(plan.refusal.number, SymbolicLink);
  // Also where the link appeared after a plan that saw a file: the open refuses it.
  os::NewNamePlan cut, opened;
  cut.action = os::NewNameAction::CutInPlace;
  os::File file;
  EXPECT_FALSE(os::openNewName("link", {}, cut, file, opened));
  EXPECT_EQ(opened.action, os::NewNameAction::Refuse);
  EXPECT_EQ(opened.refusal.number, SymbolicLink);
  EXPECT_EQ(contentOf("old"), "0123456789");
}

}  // namespace
}  // namespace velt
