// The one decision on a new name: what planNewFile() plans for each kind of prepared name (the
// refusal with its number and cause, or the action, under the name the create writes), made
// without creating, opening for writing or changing anything; and the plan made again from the
// handle where the name changed between the plan and the open.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "files/io_failure.h"
#include "files/protected_files.h"
#include "files/record_file.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using Action = os::NewNameAction;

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

std::string contentOf(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each case in a fresh working directory of its own.
class NewNamePlan : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/veltconv-plan-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory = pattern;
    saved = fs::current_path();
    fs::current_path(directory);
  }
  void TearDown() override {
    fs::current_path(saved);
    fs::remove_all(directory);
  }

  fs::path directory;
  fs::path saved;
};

TEST_F(NewNamePlan, EachPreparedNameGetsItsPlanAndNothingIsTouched) {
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
  ASSERT_EQ(mkfifo("VELTPIPE.DAT", 0600), 0);
  fs::create_directory("VELTQUEL.DAT");
  std::ofstream("VELTFAST.DAT") << "write-protected";
  fs::permissions("VELTFAST.DAT", fs::perms::owner_read);
  // Another name keeps the content: the new name gets a fresh file.
  std::ofstream("VELTSNAP.DAT") << "snapshot";
  fs::create_hard_link("VELTSNAP.DAT", "snapshot");
  // Readable by others where a created file would not be.
  std::ofstream("VELTWIDE.DAT") << "wide";
  fs::permissions("VELTWIDE.DAT", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  // Names that exist only in another letter case, as an earlier run on lower-case names left them.
  std::ofstream("veltplain.dat") << "an earlier run's";
  fs::create_hard_link("D-VELT.INX", "veltold.dat");
  {
    // The names are copied: nothing of them needs to live on.
    std::string first = "D-VELT.INX", second = "D-VELT.DAT";
    const char* const oldNames[] = {first.c_str(), second.c_str()};
    protectFiles(oldNames, 2);
    first.assign(first.size(), 'x');
    second.assign(second.size(), 'x');
  }
  const int privateOld = ::open("D-VELT.INX", O_RDONLY);
  ASSERT_GE(privateOld, 0);
  ASSERT_EQ(::fchmod(privateOld, 0600), 0);
  const os::File like{privateOld};
  const auto before = entries(directory);

  const std::string link = "ist eine symbolische Verknüpfung";
  const bool root = geteuid() == 0;
  struct Row {
    const char* newName;
    Action action;
    // The report's second line, where the name is refused; the name it writes, where it is not.
    std::string shown;
    int number = 0;
  };
  const Row rows[] = {
      {"VELTINX.DAT", Action::Refuse, "  VELTINX.DAT: ist dieselbe Datei wie D-VELT.INX", SameFile},
      {"VELTDATA.DAT", Action::Refuse, "  VELTDATA.DAT: ist dieselbe Datei wie d-velt.dat", SameFile},
      {"VELTREGS.DAT", Action::Refuse, "  VELTREGS.DAT: " + link, SameFile},
      {"VELTGEO.DAT", Action::Refuse, "  VELTGEO.DAT: " + link, SameFile},
      {"VELTINH.DAT", Action::Refuse, "  VELTINH.DAT: " + link, SameFile},
      {"VELTQUEL.DAT", Action::Refuse, "  VELTQUEL.DAT: ist ein Ordner", IsADirectory},
      // The administrator may write a write-protected file.
      root ? Row{"VELTFAST.DAT", Action::CutInPlace, "VELTFAST.DAT"}
           : Row{"VELTFAST.DAT", Action::Refuse, "  VELTFAST.DAT: Zugriff verweigert", AccessDenied},
      {"VELTFREE.DAT", Action::WriteAsItIs, "VELTFREE.DAT"},
      {"VELTPIPE.DAT", Action::WriteAsItIs, "VELTPIPE.DAT"},
      {"VELTTEXT.DAT", Action::Replace, "VELTTEXT.DAT"},
      {"VELTSNAP.DAT", Action::Replace, "VELTSNAP.DAT"},
      {"VELTWIDE.DAT", Action::Replace, "VELTWIDE.DAT"},
      {"VELTNEW.DAT", Action::Create, "VELTNEW.DAT"},
      // Judged and named as the one other letter case that the create would write.
      {"VELTPLAIN.DAT", Action::Replace, "veltplain.dat"},
      {"VELTOLD.DAT", Action::Refuse, "  veltold.dat: ist dieselbe Datei wie D-VELT.INX", SameFile},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.newName);
    const NewFilePlan plan = planNewFile(row.newName, like);
    EXPECT_EQ(plan.host.action, row.action);
    EXPECT_EQ(plan.refusal.error.number, row.number);
    if (row.number == 0) {
      EXPECT_STREQ(plan.name, row.shown.c_str());
      continue;
    }
    char text[ReportLineRoom];
    formatFailureCause(text, plan.refusal);
    EXPECT_EQ(text, row.shown);
  }
  EXPECT_EQ(entries(directory), before);

  // A private new file of this user alone, planned from the same private old file, is cut in
  // place; planned without an old file, under a umask that gives others read access, too.
  ASSERT_EQ(::chmod("VELTWIDE.DAT", 0600), 0);
  EXPECT_EQ(planNewFile("VELTWIDE.DAT", like).host.action, Action::CutInPlace);
  ::close(privateOld);
}

// A private file of another user at a new name, in a folder of the runner's own: cut in place it
// would stay that user's, who could then read and change the new file. It is replaced by a file
// of the runner's, and the other user's file keeps its content.
TEST_F(NewNamePlan, PrivateFileOfAnotherUserIsReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
  constexpr uid_t Nobody = 65534;
  std::ofstream("VELTNEW.DAT") << "another user's";
  ASSERT_EQ(::chmod("VELTNEW.DAT", 0600), 0);
  ASSERT_EQ(::chown("VELTNEW.DAT", Nobody, Nobody), 0);
  const int held = ::open("VELTNEW.DAT", O_RDONLY);
  ASSERT_GE(held, 0);
  const NewFilePlan plan = planNewFile("VELTNEW.DAT");
  EXPECT_EQ(plan.host.action, Action::Replace);
  os::File file;
  os::NewNamePlan opened;
  ASSERT_FALSE(os::openNewName("VELTNEW.DAT", {}, plan.host, file, opened));
  EXPECT_EQ(opened.action, Action::Replace);
  ASSERT_FALSE(os::prepareNewFile("VELTNEW.DAT", {}, opened, file));
  std::size_t stored = 0;
  EXPECT_FALSE(os::writeSome(file, "new", 3, stored));
  EXPECT_FALSE(os::close(file));
  struct stat status {};
  ASSERT_EQ(::stat("VELTNEW.DAT", &status), 0);
  EXPECT_EQ(status.st_uid, geteuid());
  EXPECT_EQ(contentOf("VELTNEW.DAT"), "new");
  char kept[32] = {};
  EXPECT_EQ(::pread(held, kept, sizeof kept - 1, 0), 14);
  EXPECT_STREQ(kept, "another user's");
  ::close(held);
}

// A name that appears between the plan and the open is judged afresh from the handle: a file
// with another name is then replaced, and the other name keeps its content.
TEST_F(NewNamePlan, NameThatAppearsAfterThePlanIsJudgedFromTheHandle) {
  const NewFilePlan plan = planNewFile("VELTNEW.DAT");
  ASSERT_EQ(plan.host.action, Action::Create);
  std::ofstream("snapshot") << "keep me";
  fs::create_hard_link("snapshot", "VELTNEW.DAT");
  os::File file;
  os::NewNamePlan opened;
  ASSERT_FALSE(os::openNewName("VELTNEW.DAT", {}, plan.host, file, opened));
  EXPECT_EQ(opened.action, Action::Replace);
  ASSERT_FALSE(os::prepareNewFile("VELTNEW.DAT", {}, opened, file));
  std::size_t stored = 0;
  EXPECT_FALSE(os::writeSome(file, "new", 3, stored));
  EXPECT_FALSE(os::close(file));
  EXPECT_EQ(contentOf("snapshot"), "keep me");
  EXPECT_EQ(contentOf("VELTNEW.DAT"), "new");
}

// A name that changes again between the open and the replacement is refused with 13, and the file
// that is now at the name is not removed.
TEST_F(NewNamePlan, NameThatChangesAgainBeforeItsReplacementIsNoAccess) {
  std::ofstream("VELTNEW.DAT") << "planned";
  fs::create_hard_link("VELTNEW.DAT", "snapshot");
  const NewFilePlan plan = planNewFile("VELTNEW.DAT");
  ASSERT_EQ(plan.host.action, Action::Replace);
  os::File file;
  os::NewNamePlan opened;
  ASSERT_FALSE(os::openNewName("VELTNEW.DAT", {}, plan.host, file, opened));
  EXPECT_EQ(opened.action, Action::Replace);
  EXPECT_TRUE(os::sameFile(opened.seen, plan.host.seen));
  std::ofstream("other") << "someone else's";
  fs::rename("other", "VELTNEW.DAT");
  EXPECT_EQ(os::prepareNewFile("VELTNEW.DAT", {}, opened, file).number, AccessDenied);
  (void)os::close(file);
  EXPECT_EQ(contentOf("VELTNEW.DAT"), "someone else's");
  EXPECT_EQ(contentOf("snapshot"), "planned");
}

// A link put at the name after the plan is never written through: the open refuses it as the
// plan would have.
TEST_F(NewNamePlan, LinkThatAppearsAfterThePlanIsRefusedByTheOpen) {
  std::ofstream("target") << "elsewhere";
  std::ofstream("VELTNEW.DAT") << "mine";
  ASSERT_EQ(::chmod("VELTNEW.DAT", 0600), 0);
  const NewFilePlan plan = planNewFile("VELTNEW.DAT");
  ASSERT_EQ(plan.host.action, Action::CutInPlace);
  fs::remove("VELTNEW.DAT");
  fs::create_symlink("target", "VELTNEW.DAT");
  os::File file;
  os::NewNamePlan opened;
  ASSERT_FALSE(os::openNewName("VELTNEW.DAT", {}, plan.host, file, opened));
  EXPECT_EQ(opened.action, Action::Refuse);
  EXPECT_EQ(opened.refusal.number, SymbolicLink);
  EXPECT_EQ(contentOf("target"), "elsewhere");
}

}  // namespace
}  // namespace velt
