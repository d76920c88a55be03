// The answer to "would the create of this new name be refused, and with which number", given
// without creating, opening for writing or changing anything.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "files/record_file.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> entries(const fs::path& directory) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const auto name = entry.path().filename().string();
    if (entry.is_symlink()) {
      found[name] = "link:" + fs::read_symlink(entry.path()).string();
    } else {
      found[name] = entry.is_regular_file() ? std::to_string(entry.file_size()) : "other";
    }
  }
  return found;
}

TEST(NewNameCheck, AnswersAsTheCreateWouldWithoutTouchingAnything) {
  char pattern[] = "/tmp/veltconv-check-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path directory = pattern;
  const fs::path saved = fs::current_path();
  fs::current_path(directory);
  std::ofstream("D-VELT.INX") << "old";
  std::ofstream("d-velt.dat") << "old in lower case";
  std::ofstream("VELTTEXT.DAT") << "an earlier run's";
  fs::create_hard_link("D-VELT.INX", "VELTINX.DAT");
  fs::create_hard_link("d-velt.dat", "VELTDATA.DAT");
  fs::create_symlink("/etc/passwd", "VELTREGS.DAT");
  fs::create_symlink("/dev/null", "VELTFREE.DAT");
  fs::create_symlink("nowhere", "VELTGEO.DAT");
  ASSERT_EQ(mkfifo("elsewhere-fifo", 0600), 0);
  fs::create_symlink("elsewhere-fifo", "VELTINH.DAT");
  fs::create_directory("VELTQUEL.DAT");
  std::ofstream("VELTFAST.DAT") << "write-protected";
  fs::permissions("VELTFAST.DAT", fs::perms::owner_read);
  static const char* const oldNames[] = {"D-VELT.INX", "D-VELT.DAT"};
  protectFiles(oldNames, 2);
  const auto before = entries(directory);

  struct Row {
    const char* newName;
    int number;
  };
  const Row rows[] = {
      {"VELTINX.DAT", SameFile},  {"VELTDATA.DAT", SameFile}, {"VELTREGS.DAT", SameFile}, {"VELTGEO.DAT", SameFile},
      {"VELTINH.DAT", SameFile},  {"VELTFREE.DAT", 0},        {"VELTTEXT.DAT", 0},        {"VELTNEW.DAT", 0},
      {"VELTQUEL.DAT", 21},
      // The administrator may write a write-protected file.
      {"VELTFAST.DAT", geteuid() == 0 ? 0 : 13},
  };
  for (const Row& row : rows) EXPECT_EQ(refusalOfNewName(row.newName), row.number) << row.newName;
  EXPECT_EQ(takePendingError(), 0) << "the check leaves no failure behind";
  EXPECT_EQ(entries(directory), before);

  fs::current_path(saved);
  fs::remove_all(directory);
}

}  // namespace
}  // namespace velt
