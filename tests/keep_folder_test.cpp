// The files a run moves aside: the folder of the run that keeps them (its name by the local time
// and the first free suffix, its rights, a link at its name never entered), the move by a rename
// that keeps bytes, mode and times, the state of a name that tells a changed file from the one
// that was seen, and the answer typed at the terminal.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "os/kept_files.h"
#include "os/os.h"
#include "os/posix/answer.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

constexpr os::LocalTime Moment{2027, 1, 4, 5, 16, 7};
constexpr const char* Prefix = "Sicherung-";
constexpr const char* MomentName = "Sicherung-2027-01-04-051607";

void writeText(const char* name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Each case in a fresh working directory of its own, judged as a run judges it.
class KeepFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/veltconv-keep-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    saved = fs::current_path();
    fs::current_path(directory);
    chmod(".", 0750);
    os::judgeWorkingDirectory();
  }
  void TearDown() override {
    fs::current_path(saved);
    fs::remove_all(directory);
  }
  os::KeepFolder made() {
    os::KeepFolder folder;
    EXPECT_FALSE(os::makeKeepFolder(".", Prefix, Moment, folder));
    return folder;
  }
  fs::path directory;
  fs::path saved;
};

TEST_F(KeepFolder, NamedByTheMomentThenByTheFirstFreeSuffix) {
  os::KeepFolder first = made();
  EXPECT_STREQ(first.name, MomentName);
  EXPECT_STREQ(first.path, MomentName);
  // A file and a link at the next names are names that exist: neither is written over or entered.
  writeText((std::string(MomentName) + "-2").c_str(), "a file");
  fs::create_directory("elsewhere");
  fs::create_directory_symlink("elsewhere", std::string(MomentName) + "-3");
  os::KeepFolder fourth = made();
  EXPECT_EQ(std::string(fourth.name), std::string(MomentName) + "-4");
  EXPECT_TRUE(fs::is_directory(fourth.name) && !fs::is_symlink(fourth.name));
  EXPECT_EQ(contentOf(std::string(MomentName) + "-2"), "a file");
  EXPECT_TRUE(fs::is_empty("elsewhere"));
  os::closeKeepFolder(first);
  os::closeKeepFolder(fourth);
}

// The folder's rights are the archive folder's own, whatever the umask; where others may write
// the archive folder, only the user may enter it.
TEST_F(KeepFolder, HasTheFoldersRightsOrNoneForOthersInASharedFolder) {
  const mode_t savedMask = umask(077);
  os::KeepFolder own = made();
  EXPECT_EQ(modeOf(own.name), 0750u);
  chmod(".", 0777);
  os::judgeWorkingDirectory();
  ASSERT_TRUE(os::workingDirectoryShared());
  os::KeepFolder shared = made();
  EXPECT_EQ(modeOf(shared.name), 0700u);
  umask(savedMask);
  os::closeKeepFolder(own);
  os::closeKeepFolder(shared);
}

TEST_F(KeepFolder, IsMadeInsideTheProgramsOwnFolder) {
  fs::create_directory("Export");
  chmod("Export", 0755);
  bool created = false;
  os::FileIdentity identity;
  ASSERT_FALSE(os::openSubfolder("Export", nullptr, 0, identity, created));
  os::KeepFolder folder;
  ASSERT_FALSE(os::makeKeepFolder("Export", Prefix, Moment, folder));
  EXPECT_EQ(std::string(folder.path), std::string("Export/") + MomentName);
  EXPECT_TRUE(fs::is_directory(fs::path("Export") / MomentName));
  writeText("Export/VELTDATA.CSV", "work");
  os::NameState state;
  ASSERT_FALSE(os::stateOfName("Export/VELTDATA.CSV", state));
  bool moved = false;
  ASSERT_FALSE(os::moveIntoKeepFolder("Export/VELTDATA.CSV", state, folder, moved));
  EXPECT_TRUE(moved);
  EXPECT_EQ(contentOf(fs::path("Export") / MomentName / "VELTDATA.CSV"), "work");
  os::closeKeepFolder(folder);
}

// The rename keeps the file itself: its bytes, its mode, its modification time, its number.
TEST_F(KeepFolder, MoveKeepsBytesModeAndTimes) {
  writeText("veltdata.dat", "work done since");
  chmod("veltdata.dat", 0604);
  const timespec times[2] = {{1000000000, 5}, {1100000000, 7}};
  ASSERT_EQ(utimensat(AT_FDCWD, "veltdata.dat", times, 0), 0);
  struct stat before {};
  ASSERT_EQ(stat("veltdata.dat", &before), 0);
  os::NameState state;
  ASSERT_FALSE(os::stateOfName("veltdata.dat", state));
  os::KeepFolder folder = made();
  bool moved = false;
  ASSERT_FALSE(os::moveIntoKeepFolder("veltdata.dat", state, folder, moved));
  EXPECT_TRUE(moved);
  EXPECT_FALSE(fs::exists("veltdata.dat"));
  const fs::path kept = fs::path(MomentName) / "veltdata.dat";
  EXPECT_EQ(contentOf(kept), "work done since");
  struct stat after {};
  ASSERT_EQ(stat(kept.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  os::closeKeepFolder(folder);
}

// A file that took the name after it was looked at is not the one to move: it stays where it is.
TEST_F(KeepFolder, AnotherFileAtTheNameStaysWhereItIs) {
  writeText("VELTTEXT.DAT", "seen");
  os::NameState seen;
  ASSERT_FALSE(os::stateOfName("VELTTEXT.DAT", seen));
  writeText("other", "came later");
  ASSERT_EQ(rename("other", "VELTTEXT.DAT"), 0);
  os::KeepFolder folder = made();
  bool moved = true;
  ASSERT_FALSE(os::moveIntoKeepFolder("VELTTEXT.DAT", seen, folder, moved));
  EXPECT_FALSE(moved);
  EXPECT_EQ(contentOf("VELTTEXT.DAT"), "came later");
  EXPECT_TRUE(fs::is_empty(folder.name));
  os::closeKeepFolder(folder);
}

// What tells the file that was seen from one changed since: its number, size and times; a
// missing name is missing, and a link is the link itself.
TEST_F(KeepFolder, StateTellsEveryChangeApart) {
  os::NameState missing;
  ASSERT_FALSE(os::stateOfName("VELTFREE.DAT", missing));
  EXPECT_FALSE(missing.present);
  writeText("VELTFREE.DAT", "1234");
  os::NameState seen;
  ASSERT_FALSE(os::stateOfName("VELTFREE.DAT", seen));
  EXPECT_TRUE(seen.present);
  EXPECT_FALSE(os::sameState(missing, seen));
  os::NameState again;
  ASSERT_FALSE(os::stateOfName("VELTFREE.DAT", again));
  EXPECT_TRUE(os::sameState(seen, again));

  struct Change {
    const char* what;
    void (*make)();
  };
  const Change changes[] = {
      {"appended", [] { std::ofstream("VELTFREE.DAT", std::ios::app) << "5"; }},
      {"rewritten with its size and time put back",
       [] {
         struct stat status {};
         stat("VELTFREE.DAT", &status);
         writeText("VELTFREE.DAT", "abcd");
         const timespec times[2] = {status.st_atim, status.st_mtim};
         utimensat(AT_FDCWD, "VELTFREE.DAT", times, 0);
       }},
      {"replaced by another file", [] {
         writeText("other", "1234");
         rename("other", "VELTFREE.DAT");
       }},
      {"removed", [] { fs::remove("VELTFREE.DAT"); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    writeText("VELTFREE.DAT", "1234");
    ASSERT_FALSE(os::stateOfName("VELTFREE.DAT", seen));
    change.make();
    ASSERT_FALSE(os::stateOfName("VELTFREE.DAT", again));
    EXPECT_FALSE(os::sameState(seen, again));
  }
  fs::create_symlink("/nowhere", "VELTFAST.DAT");
  ASSERT_FALSE(os::stateOfName("VELTFAST.DAT", seen));
  EXPECT_TRUE(seen.present);
  EXPECT_FALSE(seen.identity.onDisk);
}

TEST(Answer, JOrJaInAnyCaseIsYes) {
  struct Row {
    const char* typed;
    bool yes;
  };
  const Row rows[] = {{"j", true},   {"J", true},     {"ja", true},  {"JA", true},  {"jA", true},
                      {"  ja ", true}, {"", false},    {"n", false},  {"nein", false}, {"y", false},
                      {"yes", false}, {"jein", false}, {"jaa", false}, {"j a", false}};
  for (const Row& row : rows) {
    EXPECT_EQ(os::posix::meansYes(row.typed, std::string(row.typed).size()), row.yes) << row.typed;
  }
}

// A line ends at a line feed or, from a terminal that hands over single keys, a carriage
// return; the end of input is no.
TEST(Answer, ReadsOneLineAndTheEndOfInputIsNo) {
  struct Row {
    std::string input;
    bool yes;
  };
  const Row rows[] = {{"j\n", true},          {"Ja\r", true},   {"\n", false}, {"", false},
                      {"ja", false},          {"nein\n", false}, {std::string(40, 'j') + "\n", false}};
  for (const Row& row : rows) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], row.input.data(), row.input.size()), static_cast<ssize_t>(row.input.size()));
    close(ends[1]);
    EXPECT_EQ(os::posix::readAnswer(ends[0]), row.yes) << row.input;
    close(ends[0]);
  }
}

}  // namespace
}  // namespace velt
