// The answer to "would the create of this new name be refused, with which number and cause, and
// under which name would it write", given without creating, opening for writing or changing
// anything.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "files/io_failure.h"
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
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/veltconv-check-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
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
  // Names that exist only in another letter case, as an earlier run on lower-case names left them.
  std::ofstream("veltplain.dat") << "an earlier run's";
  fs::create_hard_link("D-VELT.INX", "veltold.dat");
  static const char* const oldNames[] = {"D-VELT.INX", "D-VELT.DAT"};
  protectFiles(oldNames, 2);
  const auto before = entries(directory);

  const std::string link = "ist eine symbolische Verkn\xC3\xBCpfung";
  struct Row {
    const char* newName;
    int number;
    // The report's second line, where the create is refused; the name it writes, where it is not.
    std::string shown;
  };
  const Row rows[] = {
      {"VELTINX.DAT", SameFile, "  VELTINX.DAT: ist dieselbe Datei wie D-VELT.INX"},
      {"VELTDATA.DAT", SameFile, "  VELTDATA.DAT: ist dieselbe Datei wie d-velt.dat"},
      {"VELTREGS.DAT", SameFile, "  VELTREGS.DAT: " + link},
      {"VELTGEO.DAT", SameFile, "  VELTGEO.DAT: " + link},
      {"VELTINH.DAT", SameFile, "  VELTINH.DAT: " + link},
      {"VELTFREE.DAT", 0, "VELTFREE.DAT"},
      {"VELTTEXT.DAT", 0, "VELTTEXT.DAT"},
      {"VELTNEW.DAT", 0, "VELTNEW.DAT"},
      {"VELTQUEL.DAT", 21, "  VELTQUEL.DAT: ist ein Ordner"},
      // The administrator may write a write-protected file.
      geteuid() == 0 ? Row{"VELTFAST.DAT", 0, "VELTFAST.DAT"} : Row{"VELTFAST.DAT", 13, "  VELTFAST.DAT: Zugriff verweigert"},
      // Judged and named as the one other letter case that the create would write.
      {"VELTPLAIN.DAT", 0, "veltplain.dat"},
      {"VELTOLD.DAT", SameFile, "  veltold.dat: ist dieselbe Datei wie D-VELT.INX"},
  };
  for (const Row& row : rows) {
    const PendingFailure refusal = refusalOfNewName(row.newName);
    EXPECT_EQ(refusal.error.number, row.number) << row.newName;
    if (row.number == 0) {
      EXPECT_STREQ(refusal.name, row.shown.c_str()) << row.newName;
      continue;
    }
    char text[ReportLineRoom];
    formatFailureCause(text, refusal);
    EXPECT_EQ(text, row.shown) << row.newName;
  }
  EXPECT_EQ(takePendingError(), 0) << "the check leaves no failure behind";
  EXPECT_EQ(entries(directory), before);

  fs::current_path(saved);
  fs::remove_all(directory);
}

}  // namespace
}  // namespace velt
