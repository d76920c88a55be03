// The real program in a shared folder, one that others may write: no link, device or FIFO that a
// member lays at an old or a new name is followed, read or written, and no name he lays is
// taken for the run's.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "fault_library.h"
#include "fault_log.h"
#include "local_users.h"
#include "program.h"
#include "shared_folder.h"

namespace {

namespace fs = std::filesystem;
using sample::Bytes;
using shared_folder::archiveIn;
using shared_folder::LockFile;
using shared_folder::NotRegularFile;
using shared_folder::OtherUsersFile;
using shared_folder::setAcl;
using shared_folder::NoId;
using shared_folder::UserObj;
using shared_folder::NamedUser;
using shared_folder::GroupObj;
using shared_folder::Mask;
using shared_folder::Other;

const std::string LinkRefused = expected::failureReport(102, "0301", "D-VELT.QEL", expected::SymbolicLink);

// A team folder is one that someone other than the user may write; there her run follows no
// link that a member could have laid to her private files. Her own folder works as before.
TEST(SharedFolders, ALinkToAPrivateFileIsFollowedOnlyInTheUsersOwnFolder) {
  if (const std::string why = local_users::whyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  local_users::Users users;
  const gid_t team = users.addGroup("team");
  const gid_t own = users.addGroup("own");
  const uid_t victim = users.addUser("victim", own, {team});
  const uid_t member = users.addUser("member", team);
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  struct Folder {
    const char* what;
    uid_t owner;
    bool teamGroup;
    mode_t mode;
    const char* aclAttribute;  // nullptr: none
    bool shared;
  };
  const Folder folders[] = {
      {"her own folder", victim, false, 0700, nullptr, false},
      {"her own group's folder that no one else is in", victim, false, 0770, nullptr, false},
      {"a folder of the team's group", victim, true, 0770, nullptr, true},
      {"a folder others may write", victim, false, 0777, nullptr, true},
      {"a folder whose ACL lets a member write", victim, false, 0700, "system.posix_acl_access", true},
      {"a folder whose default ACL lets a member read new files", victim, false, 0700, "system.posix_acl_default", true},
      {"a member's folder open to the team", member, true, 0770, nullptr, true},
      // The administrator counts as no one.
      {"the administrator's folder that her own group may write", 0, false, 0770, nullptr, false},
  };
  for (const Folder& folder : folders) {
    SCOPED_TRACE(folder.what);
    program::TempDir parent;
    const fs::path archive = archiveIn(parent, sizes);
    fs::create_directory(parent / "private");
    const Bytes notes(1000, 'n');
    program::writeFile(parent / "private" / "notes.txt", notes);
    ASSERT_EQ(chown((parent / "private").c_str(), victim, own), 0);
    ASSERT_EQ(chown((parent / "private" / "notes.txt").c_str(), victim, own), 0);
    chmod((parent / "private").c_str(), 0700);
    chmod((parent / "private" / "notes.txt").c_str(), 0644);
    fs::remove(archive / "D-VELT.QEL");
    fs::create_symlink(parent / "private" / "notes.txt", archive / "D-VELT.QEL");
    for (const auto& entry : fs::directory_iterator(archive)) ASSERT_EQ(lchown(entry.path().c_str(), victim, own), 0);
    ASSERT_EQ(chown(archive.c_str(), folder.owner, folder.teamGroup ? team : own), 0);
    ASSERT_EQ(chmod(archive.c_str(), folder.mode), 0);
    if (folder.aclAttribute != nullptr) {
      const bool inherited = std::string(folder.aclAttribute) == "system.posix_acl_default";
      if (!setAcl(archive, folder.aclAttribute,
                  {{UserObj, 7, NoId}, {NamedUser, inherited ? 4u : 7u, member}, {GroupObj, 0, NoId}, {Mask, 7, NoId},
                   {Other, 0, NoId}})) {
        ADD_FAILURE() << "this file system keeps no ACLs";
        continue;
      }
    }
    program::Options options;
    options.asUser = victim;
    const auto outcome = program::run(archive, options);
    if (folder.shared) {
      EXPECT_EQ(outcome.status, 102);
      EXPECT_EQ(outcome.err, LinkRefused);
      EXPECT_EQ(outcome.out, expected::firstLines(report, expected::linesThrough(expected::Step::Keywords)));
      EXPECT_FALSE(fs::exists(archive / "VELTQUEL.DAT"));
    } else {
      EXPECT_EQ(outcome.status, 0) << outcome.err;
      EXPECT_EQ(program::readFile(archive / "VELTQUEL.DAT"), notes);
    }
    EXPECT_EQ(program::readFile(parent / "private" / "notes.txt"), notes);
  }
}

// In a shared folder an old name is read only where it is a regular file the folder holds; a
// device is never read, in any folder.
TEST(SharedFolders, OldNamesThatAreNoRegularFilesOfTheFolder) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  const std::string beforeFirstCopy = expected::firstLines(report, expected::linesThrough(expected::Step::Keywords));
  struct Name {
    const char* what;
    bool sharedFolder;
    const char* oldName;
    std::function<void(const fs::path& name)> make;
    int status;
    std::string out;
    std::string err;
  };
  auto fifo = [](const fs::path& name) { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); };
  const Name names[] = {
      {"a FIFO", true, "D-VELT.QEL", fifo, 102, beforeFirstCopy,
       expected::failureReport(102, "0301", "D-VELT.QEL", NotRegularFile)},
      {"a link loop", true, "D-VELT.QEL", [](const fs::path& name) { fs::create_symlink(name.filename(), name); }, 102,
       beforeFirstCopy, LinkRefused},
      {"a link at a record step's old name", true, "D-VELT.TEX",
       [](const fs::path& name) { fs::create_symlink("../elsewhere", name); }, 102, expected::firstLines(report, expected::linesUpTo(expected::Step::Notes, expected::RecordLine::Bound)),
       expected::failureReport(102, "0101", "D-VELT.TEX", expected::SymbolicLink)},
      {"a link at the index's old name", true, "D-VELT.INX",
       [](const fs::path& name) { fs::create_symlink("../elsewhere", name); }, 1,
       expected::firstLines(report, expected::linesUpTo(expected::Step::Index, expected::RecordLine::Bound)) + expected::AbortLines, ""},
      {"a link to the zero device in her own folder", false, "D-VELT.QEL",
       [](const fs::path& name) { fs::create_symlink("/dev/zero", name); }, 102, beforeFirstCopy,
       expected::failureReport(102, "0301", "D-VELT.QEL", NotRegularFile)},
      {"a link to the null device in a shared folder", true, "D-VELT.RGS",
       [](const fs::path& name) { fs::create_symlink("/dev/null", name); }, 102, expected::firstLines(report, expected::linesThrough(expected::Step::Topics)),
       expected::failureReport(102, "0301", "D-VELT.RGS", expected::SymbolicLink)},
  };
  for (const Name& name : names) {
    SCOPED_TRACE(name.what);
    program::TempDir parent;
    const fs::path archive = archiveIn(parent, sizes);
    program::writeFile(parent / "elsewhere", Bytes(100, 'e'));
    fs::remove(archive / name.oldName);
    name.make(archive / name.oldName);
    if (name.sharedFolder) fs::permissions(archive, fs::perms::all);
    const auto outcome = program::run(archive);
    EXPECT_EQ(outcome.status, name.status);
    EXPECT_EQ(outcome.out, name.out);
    EXPECT_EQ(outcome.err, name.err);
  }
}


// In a shared folder a new name is written only where it is a regular file the folder holds,
// and never where it was: no member can fake a finished conversion with a link to a device or
// have the user write into a FIFO he reads. A device other than the null and the full one is
// never written, in any folder, whether a link or a node of its own leads there.
TEST(SharedFolders, NewNamesThatAreNoRegularFilesOfTheFolder) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  const std::string beforeFirstCopy = expected::firstLines(report, expected::linesThrough(expected::Step::Keywords));
  struct Name {
    const char* what;
    bool sharedFolder;
    bool needsRoot;
    std::function<void(const fs::path& name)> make;
    int status;
    std::string err;
  };
  const Name names[] = {
      {"a link to the null device", true, false, [](const fs::path& n) { fs::create_symlink("/dev/null", n); }, 102,
       expected::failureReport(102, "0302", "VELTQUEL.DAT", expected::SymbolicLink)},
      {"a link to the full device", true, false, [](const fs::path& n) { fs::create_symlink("/dev/full", n); }, 102,
       expected::failureReport(102, "0302", "VELTQUEL.DAT", expected::SymbolicLink)},
      {"a FIFO", true, false, [](const fs::path& n) { ASSERT_EQ(mkfifo(n.c_str(), 0666), 0); }, 102,
       expected::failureReport(102, "0302", "VELTQUEL.DAT", NotRegularFile)},
      {"a node of the zero device in her own folder", false, true,
       [](const fs::path& n) { ASSERT_EQ(mknod(n.c_str(), S_IFCHR | 0666, makedev(1, 5)), 0); }, 102,
       expected::failureReport(102, "0302", "VELTQUEL.DAT", NotRegularFile)},
      {"a node of the null device in her own folder", false, true,
       [](const fs::path& n) { ASSERT_EQ(mknod(n.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); }, 0, ""},
  };
  for (const Name& name : names) {
    SCOPED_TRACE(name.what);
    if (name.needsRoot && geteuid() != 0) continue;  // a device node needs root to make
    program::TempDir parent;
    const fs::path archive = archiveIn(parent, sizes);
    name.make(archive / "VELTQUEL.DAT");
    // A reader that never reads keeps a FIFO from blocking the program that writes it.
    const int reader = fs::is_fifo(archive / "VELTQUEL.DAT") ? open((archive / "VELTQUEL.DAT").c_str(), O_RDWR) : -1;
    if (name.sharedFolder) fs::permissions(archive, fs::perms::all);
    const auto outcome = program::run(archive);
    if (reader >= 0) close(reader);
    EXPECT_EQ(outcome.status, name.status);
    EXPECT_EQ(outcome.err, name.err);
    if (name.status != 0) {
      EXPECT_EQ(outcome.out, beforeFirstCopy);
    }
  }
}

// A run told to write over new files that hold other data than their old files give.
program::Options overwriting(program::Options options) {
  options.arguments.insert(options.arguments.begin(), "--overwrite");
  return options;
}

// The user's snapshot (cp -al) is another name of a new file in a team folder, written over: a member removes
// the folder's name while the run holds the file open, before it looks at the file's names. The
// file it holds then has one name, the snapshot's; it must not be cut.
TEST(SharedFolders, ASnapshotIsNotCutWhenTheFoldersNameGoesBetweenTheOpenAndItsCheck) {
  if (program::emulated()) GTEST_SKIP() << "the fault library cannot be preloaded into an emulator";
  const sample::Sizes sizes = sample::smallSizes();
  const Bytes snapshot(300, 'S');
  auto prepare = [&](const program::TempDir& parent) {
    const fs::path archive = archiveIn(parent, sizes);
    program::writeFile(parent / "snapshot", snapshot);
    fs::create_hard_link(parent / "snapshot", archive / "VELTQUEL.DAT");
    fs::permissions(archive, fs::perms::all);
    return archive;
  };
  // Where the run opens the new name for writing and then looks at what it opened.
  long holdAt = -1;
  {
    program::TempDir counting;
    const fs::path archive = prepare(counting);
    const fs::path log = counting / "calls.log";
    ASSERT_EQ(program::run(archive, overwriting(fault_library::preloaded({}, {"FAULT_LOG=" + log.string()}))).status, 0);
    const auto calls = fault_log::readLog(log);
    int opens = 0;
    int handle = -1;
    for (const auto& call : calls) {
      if (call.name == "open" && call.file == "VELTQUEL.DAT" && call.handle >= 0 && ++opens == 2) handle = call.handle;
      if (handle >= 0 && call.name == "fstat" && call.handle == handle) {
        holdAt = call.number;
        break;
      }
    }
  }
  ASSERT_GT(holdAt, 0);
  program::TempDir parent;
  const fs::path archive = prepare(parent);
  fault_library::Held child;
  ASSERT_TRUE(fault_library::startHeld(archive, overwriting({}), holdAt, parent / "held", child));
  // The member's move: the folder's name of the file goes.
  fs::remove(archive / "VELTQUEL.DAT");
  const auto outcome = fault_library::letGo(child);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(program::readFile(parent / "snapshot"), snapshot);
  EXPECT_EQ(program::readFile(archive / "VELTQUEL.DAT"), expected::newFileBytes("VELTQUEL.DAT", sizes));
}

// In a shared folder an existing new file is replaced by a fresh one: removed, then created
// exclusively. A name that a member lays in between (here while the fault library holds the run
// before the create) is his, not the run's: 13, and his file stays as he made it.
TEST(SharedFolders, ANameThatAppearsWhileANewFileIsReplacedIsAnotherUsersFile) {
  if (program::emulated()) GTEST_SKIP() << "the fault library cannot be preloaded into an emulator";
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  auto prepare = [&](const program::TempDir& parent) {
    const fs::path archive = archiveIn(parent, sizes);
    // Empty: nothing of it can be work done since, so it is replaced without --overwrite.
    program::writeFile(archive / "VELTQUEL.DAT", {});
    fs::permissions(archive, fs::perms::all);
    return archive;
  };
  // The fresh create is the last open of the name.
  long holdAt = -1;
  {
    program::TempDir counting;
    const fs::path archive = prepare(counting);
    const fs::path log = counting / "calls.log";
    ASSERT_EQ(program::run(archive, fault_library::preloaded({}, {"FAULT_LOG=" + log.string()})).status, 0);
    for (const auto& call : fault_log::readLog(log))
      if (call.name == "open" && call.file == "VELTQUEL.DAT" && call.handle >= 0) holdAt = call.number;
  }
  ASSERT_GT(holdAt, 0);
  program::TempDir parent;
  const fs::path archive = prepare(parent);
  fault_library::Held child;
  ASSERT_TRUE(fault_library::startHeld(archive, {}, holdAt, parent / "held", child));
  // Removed by the run, and laid again by the member.
  EXPECT_FALSE(fs::exists(archive / "VELTQUEL.DAT"));
  const Bytes planted(200, 'M');
  program::writeFile(archive / "VELTQUEL.DAT", planted);
  const auto outcome = fault_library::letGo(child);
  EXPECT_EQ(outcome.status, 13);
  EXPECT_EQ(outcome.out, expected::firstLines(report, expected::linesThrough(expected::Step::Keywords)));
  EXPECT_EQ(outcome.err, expected::failureReport(13, "0302", "VELTQUEL.DAT", OtherUsersFile));
  EXPECT_EQ(program::readFile(archive / "VELTQUEL.DAT"), planted);
}

// A new file beside an old name that the step refuses in a shared folder, a FIFO or a device,
// is left to that refusal: the comparison before the first step opens neither and calls the
// new file nothing, and the check says what the conversion does. A FIFO at the index's old name
// is the early abort.
TEST(SharedFolders, ANewFileBesideAnOldFifoOrDeviceIsLeftToTheStepsRefusal) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  const std::string beforeFirstCopy = expected::firstLines(report, expected::linesThrough(expected::Step::Keywords));
  struct Name {
    const char* what;
    const char* oldName;
    bool needsRoot;
    std::function<void(const fs::path& name)> make;
    int status;
    std::string out;
    std::string err;
  };
  const Name names[] = {
      {"a FIFO", "D-VELT.QEL", false, [](const fs::path& n) { ASSERT_EQ(mkfifo(n.c_str(), 0644), 0); }, 102,
       beforeFirstCopy, expected::failureReport(102, "0301", "D-VELT.QEL", NotRegularFile)},
      {"a link to a FIFO", "D-VELT.QEL", false,
       [](const fs::path& n) {
         ASSERT_EQ(mkfifo((n.parent_path().parent_path() / "fifo").c_str(), 0644), 0);
         fs::create_symlink("../fifo", n);
       },
       102, beforeFirstCopy, expected::failureReport(102, "0301", "D-VELT.QEL", expected::SymbolicLink)},
      {"a node of the zero device", "D-VELT.QEL", true,
       [](const fs::path& n) { ASSERT_EQ(mknod(n.c_str(), S_IFCHR | 0644, makedev(1, 5)), 0); }, 102, beforeFirstCopy,
       expected::failureReport(102, "0301", "D-VELT.QEL", NotRegularFile)},
      {"a FIFO at the index's old name", "D-VELT.INX", false,
       [](const fs::path& n) { ASSERT_EQ(mkfifo(n.c_str(), 0644), 0); }, 1,
       expected::firstLines(report, expected::linesUpTo(expected::Step::Index, expected::RecordLine::Bound)) + expected::AbortLines, ""},
  };
  const Bytes otherData(300, 'P');
  for (const Name& name : names) {
    SCOPED_TRACE(name.what);
    if (name.needsRoot && geteuid() != 0) continue;  // a device node needs root to make
    program::TempDir parent;
    const fs::path archive = archiveIn(parent, sizes);
    fs::remove(archive / name.oldName);
    name.make(archive / name.oldName);
    program::writeFile(archive / "VELTQUEL.DAT", otherData);
    fs::permissions(archive, fs::perms::all);
    program::Options check;
    check.arguments = {"--check"};
    const auto checked = program::run(archive, check);
    EXPECT_EQ(checked.status, name.status) << checked.out;
    EXPECT_EQ(checked.out.find("(wird nicht \xC3\xBC" "berschrieben)"), std::string::npos) << checked.out;
    const auto outcome = program::run(archive);
    EXPECT_EQ(outcome.status, name.status);
    EXPECT_EQ(outcome.out, name.out);
    EXPECT_EQ(outcome.err, name.err);
    EXPECT_EQ(program::readFile(archive / "VELTQUEL.DAT"), otherData);
  }
}


}  // namespace
