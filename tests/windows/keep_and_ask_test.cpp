// The Windows side of keeping what a run would write over: the folder that keeps the moved files
// (named by the moment, then by the first free suffix), the move of the very file that was
// looked at, and the boxes, shown through the function the tests put in MessageBoxW's place.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "os/kept_files.h"
#include "os/os.h"
#include "os/windows/question.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

constexpr os::LocalTime Moment{2027, 1, 4, 5, 16, 7};
constexpr const char* MomentName = "Sicherung-2027-01-04-051607";

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class KeepFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    do {
      directory = fs::temp_directory_path() / ("veltconv-keep-" + std::to_string(random()));
    } while (!fs::create_directory(directory));
    saved = fs::current_path();
    fs::current_path(directory);
  }
  void TearDown() override {
    fs::current_path(saved);
    std::error_code ignored;
    fs::remove_all(directory, ignored);
  }
  fs::path directory;
  fs::path saved;
};

TEST_F(KeepFolder, NamedByTheMomentThenByTheFirstFreeSuffix) {
  os::KeepFolder first, second;
  ASSERT_FALSE(os::makeKeepFolder(".", "Sicherung-", Moment, first));
  EXPECT_STREQ(first.name, MomentName);
  std::ofstream(std::string(MomentName) + "-2") << "a file";
  ASSERT_FALSE(os::makeKeepFolder(".", "Sicherung-", Moment, second));
  EXPECT_EQ(std::string(second.name), std::string(MomentName) + "-3");
  EXPECT_EQ(contentOf(std::string(MomentName) + "-2"), "a file");
  os::closeKeepFolder(first);
  os::closeKeepFolder(second);
}

// While the run fills it, no one else can rename the folder and put another (or a junction to
// elsewhere) at its name, into which the files would be moved.
TEST_F(KeepFolder, CannotBeRenamedWhileTheRunHoldsIt) {
  os::KeepFolder folder;
  ASSERT_FALSE(os::makeKeepFolder(".", "Sicherung-", Moment, folder));
  EXPECT_FALSE(MoveFileW(fs::path(MomentName).c_str(), L"renamed"));
  EXPECT_TRUE(fs::is_directory(MomentName));
  os::closeKeepFolder(folder);
  EXPECT_TRUE(MoveFileW(fs::path(MomentName).c_str(), L"renamed"));
}

// The name as found (its letter case), the bytes and the modification time stay with the file.
TEST_F(KeepFolder, MoveKeepsNameBytesAndTime) {
  std::ofstream("veltdata.dat", std::ios::binary) << "work done since";
  os::NameState seen;
  ASSERT_FALSE(os::stateOfName("veltdata.dat", seen));
  ASSERT_TRUE(seen.present);
  fs::create_directory("Export");
  os::KeepFolder folder;
  ASSERT_FALSE(os::makeKeepFolder("Export", "Sicherung-", Moment, folder));
  EXPECT_EQ(std::string(folder.path), std::string("Export\\") + MomentName);
  bool moved = false;
  ASSERT_FALSE(os::moveIntoKeepFolder("veltdata.dat", seen, folder, moved));
  EXPECT_TRUE(moved);
  EXPECT_FALSE(fs::exists("veltdata.dat"));
  const fs::path kept = fs::path("Export") / MomentName / "veltdata.dat";
  EXPECT_EQ(contentOf(kept), "work done since");
  os::NameState after;
  ASSERT_FALSE(os::stateOfName(kept.string().c_str(), after));
  EXPECT_TRUE(os::sameFile(after.identity, seen.identity));
  EXPECT_EQ(after.stamp.modified, seen.stamp.modified);
  os::closeKeepFolder(folder);
}

// A file changed after it was looked at is not moved; a missing name is missing.
TEST_F(KeepFolder, AChangedFileStaysWhereItIs) {
  os::NameState missing;
  ASSERT_FALSE(os::stateOfName("VELTTEXT.DAT", missing));
  EXPECT_FALSE(missing.present);
  std::ofstream("VELTTEXT.DAT", std::ios::binary) << "seen";
  os::NameState seen;
  ASSERT_FALSE(os::stateOfName("VELTTEXT.DAT", seen));
  std::ofstream("VELTTEXT.DAT", std::ios::binary | std::ios::app) << " and more";
  os::NameState now;
  ASSERT_FALSE(os::stateOfName("VELTTEXT.DAT", now));
  EXPECT_FALSE(os::sameState(seen, now));
  os::KeepFolder folder;
  ASSERT_FALSE(os::makeKeepFolder(".", "Sicherung-", Moment, folder));
  bool moved = true;
  ASSERT_FALSE(os::moveIntoKeepFolder("VELTTEXT.DAT", seen, folder, moved));
  EXPECT_FALSE(moved);
  EXPECT_EQ(contentOf("VELTTEXT.DAT"), "seen and more");
  os::closeKeepFolder(folder);
}

// What the last box was shown with, and the button it answers.
struct ShownBox {
  std::wstring text, title;
  UINT flags = 0;
  int answer = IDNO;
};
ShownBox shown;

int recordBox(const wchar_t* text, const wchar_t* title, UINT flags) {
  shown.text = text;
  shown.title = title != nullptr ? title : L"";
  shown.flags = flags;
  return shown.answer;
}

class Boxes : public ::testing::Test {
 protected:
  void SetUp() override { os::windows::showBoxesWith(recordBox); }
  void TearDown() override { os::windows::showBoxesWith(nullptr); }
};

// Ja alone is yes; Nein is the default, and a box that could not be shown (no desktop) is no.
TEST_F(Boxes, QuestionIsYesOnlyForJa) {
  const std::pair<int, bool> rows[] = {{IDYES, true}, {IDNO, false}, {-1, false}, {0, false}};
  for (const auto& [answer, yes] : rows) {
    shown.answer = answer;
    EXPECT_EQ(os::windows::askInBox(L"Neu konvertieren?", "veltconv"), yes) << answer;
    EXPECT_EQ(shown.flags & (MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION), UINT{MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION});
    EXPECT_EQ(shown.title, L"veltconv");
  }
}

// The console's two blanks before a line mean nothing in a box.
TEST_F(Boxes, TextsHaveNoIndent) {
  shown.answer = IDOK;
  os::windows::showFailureBox(os::windows::boxText("Runtime error 106 at 0001:0102.", "  VELTDATA.DAT: enthält Daten",
                                                   "  Was zu tun ist."));
  EXPECT_EQ(shown.text, L"Runtime error 106 at 0001:0102.\nVELTDATA.DAT: enth\u00e4lt Daten\n\nWas zu tun ist.");
  EXPECT_EQ(shown.flags & (MB_ICONSTOP | MB_OK | MB_YESNO), UINT{MB_ICONSTOP | MB_OK});
}

// Without a console nobody can be asked: the question is the report alone, and the run ends with
// its status.
TEST_F(Boxes, NobodyAskedWithoutAConsole) {
  shown = {};
  EXPECT_EXIT(
      {
        os::Question question;
        question.boxText = "Neu konvertieren?";
        if (os::askAfterReport("Runtime error 106 at 0001:0102.", "  VELTDATA.DAT: x", 106, question)) std::exit(0);
        std::exit(1);
      },
      ::testing::ExitedWithCode(106), "");
}

}  // namespace
}  // namespace velt
