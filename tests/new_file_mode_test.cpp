// The modes of new files: a default ACL of the folder and a setgid group grant no one more than
// the old file's own bits.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "program.h"
#include "shared_folder.h"

namespace {

namespace fs = std::filesystem;
using shared_folder::archiveIn;
using shared_folder::setAcl;
using shared_folder::NoId;
using shared_folder::UserObj;
using shared_folder::NamedUser;
using shared_folder::GroupObj;
using shared_folder::Mask;
using shared_folder::Other;

// A default ACL on the folder makes the system create files without the umask: the run applies
// it itself, so that a user named in that ACL reads no new file that the umask keeps from him.
TEST(NewFileModes, ADefaultAclOfTheFolderGrantsNothingTheUmaskKeeps) {
  const sample::Sizes sizes = sample::smallSizes();
  program::TempDir parent;
  const fs::path archive = archiveIn(parent, sizes);
  for (const auto& entry : fs::directory_iterator(archive)) chmod(entry.path().c_str(), 0644);
  constexpr std::uint32_t Reader = 3999998;
  if (!setAcl(archive, "system.posix_acl_default",
              {{UserObj, 7, NoId}, {NamedUser, 4, Reader}, {GroupObj, 4, NoId}, {Mask, 7, NoId}, {Other, 4, NoId}}))
    GTEST_SKIP() << "the temporary folder's file system keeps no ACLs";
  program::Options options;
  options.inChild = [] { umask(077); };
  const auto outcome = program::run(archive, options);
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  for (const auto& file : expected::NewFiles) {
    struct stat status {};
    ASSERT_EQ(stat((archive / file.name).c_str(), &status), 0);
    // With an ACL, the group's bits are its mask, which bounds the named user's rights.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << file.name;
  }
}

// No one may read a new file who could not read the old one: a folder's setgid group is not the
// old file's, and a link's target's bits do not tell who could reach it by the link.
TEST(NewFileModes, GrantNoOneWhoCouldNotReadTheOldFile) {
  const sample::Sizes sizes = sample::smallSizes();
  {
    SCOPED_TRACE("an old name that is a link");
    program::TempDir parent;
    const fs::path archive = archiveIn(parent, sizes);
    fs::rename(archive / "D-VELT.QEL", parent / "target");
    chmod((parent / "target").c_str(), 0644);
    fs::create_symlink(parent / "target", archive / "D-VELT.QEL");
    program::Options options;
    options.inChild = [] { umask(022); };
    ASSERT_EQ(program::run(archive, options).status, 0);
    struct stat status {};
    ASSERT_EQ(stat((archive / "VELTQUEL.DAT").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
  }
  if (geteuid() != 0) GTEST_SKIP() << "a folder of a group the runner is not in needs root to make";
  SCOPED_TRACE("a folder whose setgid group is not the old files'");
  program::TempDir parent;
  const fs::path archive = archiveIn(parent, sizes);
  for (const auto& entry : fs::directory_iterator(archive)) chmod(entry.path().c_str(), 0640);
  constexpr gid_t Nogroup = 65534;
  ASSERT_EQ(chown(archive.c_str(), 0, Nogroup), 0);
  ASSERT_EQ(chmod(archive.c_str(), 02755), 0);
  program::Options options;
  options.inChild = [] { umask(022); };
  ASSERT_EQ(program::run(archive, options).status, 0);
  for (const auto& file : expected::NewFiles) {
    struct stat status {};
    ASSERT_EQ(stat((archive / file.name).c_str(), &status), 0);
    EXPECT_EQ(status.st_gid, Nogroup) << file.name;
    EXPECT_EQ(status.st_mode & 0777, 0600u) << file.name;
  }
}


}  // namespace
