// The run lock's file as the users around a folder meet it: no one but the user who runs can
// open it, a run that cannot create it locks the user's own file through a handle for reading,
// a run that loses the race leaves the file to the winner, and another user's file is named
// with its owner.
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "fault_library.h"
#include "fault_log.h"
#include "held_run.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* LockFile = "VELTCONV.LCK";

fs::path archiveIn(const program::TempDir& parent, const sample::Sizes& sizes) {
  const fs::path archive = parent / "archive";
  fs::create_directory(archive);
  sample::writeOldFiles(archive, sizes);
  return archive;
}

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A check's report but its space line, which follows what the disk holds at the moment.
std::string withoutSpaceLine(const std::string& report) {
  const auto start = report.find("Speicherplatz:");
  if (start == std::string::npos) return report;
  return report.substr(0, start) + report.substr(report.find('\n', start) + 1);
}

// While a run holds it, the lock file is the user's alone, whatever the umask lets through: in
// a setgid folder too (a member of its group who could read it could hold every run off), and
// an earlier run's file that the run takes over, whatever its mode.
TEST(RunLock, NoOneButTheUserMayOpenTheLockFileWhileARunHoldsIt) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  struct Case {
    const char* what;
    mode_t folderMode;
    int leftoverMode;  // -1: none
  };
  const Case cases[] = {
      {"a setgid folder", 02775, -1},
      {"an earlier run's file readable by the group", 0755, 0640},
      {"an earlier run's file in a setgid folder", 02775, 0660},
      {"an earlier run's file that the owner may only read", 0755, 0400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    program::TempDir parent;
    const fs::path archive = archiveIn(parent, sizes);
    ASSERT_EQ(chmod(archive.c_str(), c.folderMode), 0);
    if (c.leftoverMode >= 0) {
      program::writeFile(archive / LockFile, {});
      ASSERT_EQ(chmod((archive / LockFile).c_str(), static_cast<mode_t>(c.leftoverMode)), 0);
    }
    program::Options options;
    options.inChild = [] { umask(0); };
    held_run::Held held = held_run::holdAt(archive, expected::firstLines(report, 10).size(), options);
    EXPECT_EQ(modeOf(archive / LockFile), 0600u);
    const auto released = held_run::release(held);
    EXPECT_EQ(released.outcome.status, 0) << released.outcome.err;
    EXPECT_EQ(released.out, report);
    EXPECT_FALSE(fs::exists(archive / LockFile));
  }
}

// A folder that takes no new file: the user's own file left there by a killed run is locked
// through a handle for reading, whatever its mode as long as its owner may read it, so that
// --check and --verify run as without it and a second run meanwhile finds the lock; a file its
// owner may not read is no lock, and the run goes on without one.
TEST(RunLock, AFolderThatTakesNoNewFileIsLockedThroughTheUsersOwnFile) {
  const sample::Sizes sizes = sample::smallSizes();
  const uid_t user = program::unprivilegedUid();
  for (const char* mode : {"--check", "--verify"}) {
    SCOPED_TRACE(mode);
    program::TempDir parent;
    const fs::path archive = archiveIn(parent, sizes);
    program::Options options;
    options.unprivileged = true;
    options.arguments = {mode};
    ASSERT_EQ(chown(archive.c_str(), user, user), 0);
    ASSERT_EQ(chmod(archive.c_str(), 0555), 0);
    const auto without = program::run(archive, options);
    ASSERT_NE(without.status, 103) << without.err;

    ASSERT_EQ(chmod(archive.c_str(), 0755), 0);
    program::writeFile(archive / LockFile, {});
    ASSERT_EQ(chown((archive / LockFile).c_str(), user, user), 0);
    ASSERT_EQ(chmod((archive / LockFile).c_str(), 0400), 0);
    ASSERT_EQ(chmod(archive.c_str(), 0555), 0);
    const auto with = program::run(archive, options);
    EXPECT_EQ(with.status, without.status) << with.err;
    EXPECT_EQ(with.err, without.err);
    EXPECT_EQ(withoutSpaceLine(with.out), withoutSpaceLine(without.out));
    EXPECT_TRUE(fs::exists(archive / LockFile));

    held_run::Held held = held_run::holdAt(archive, 20, options);
    const auto second = program::run(archive, options);
    EXPECT_EQ(second.status, 103);
    EXPECT_EQ(second.err, expected::failureReport(103, "0402", fs::canonical(archive).c_str(), expected::HeldByAnotherRun));
    EXPECT_EQ(held_run::release(held).outcome.status, without.status);

    // Not even its owner may read it.
    ASSERT_EQ(chmod((archive / LockFile).c_str(), 0200), 0);
    const auto unreadable = program::run(archive, options);
    EXPECT_EQ(unreadable.status, without.status) << unreadable.err;
    EXPECT_EQ(unreadable.err, without.err);
  }
}

// On a read-only file system the user's own file is locked in the same way (a mount of the
// folder's own, read-only, in a mount namespace of the run's).
TEST(RunLock, AReadOnlyFileSystemIsLockedThroughTheUsersOwnFile) {
  if (geteuid() != 0) GTEST_SKIP() << "a read-only mount needs root";
  if (program::emulated()) GTEST_SKIP() << "the mount namespace is set up in the run's own process";
  const sample::Sizes sizes = sample::smallSizes();
  program::TempDir parent;
  const fs::path archive = archiveIn(parent, sizes);
  program::writeFile(archive / LockFile, {});
  ASSERT_EQ(chmod((archive / LockFile).c_str(), 0400), 0);
  program::Options readOnly;
  readOnly.arguments = {"--verify"};
  const std::string folder = fs::canonical(archive).string();
  readOnly.inChild = [folder] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0 || chdir(folder.c_str()) != 0)
      _exit(125);
  };
  const auto alone = program::run(archive, readOnly);
  ASSERT_NE(alone.status, 125) << "no read-only mount here";
  EXPECT_EQ(alone.status, 104) << alone.err;
  EXPECT_EQ(alone.err, "");
  held_run::Held held = held_run::holdAt(archive, 20, readOnly);
  const auto second = program::run(archive, readOnly);
  EXPECT_EQ(second.status, 103);
  EXPECT_EQ(second.err, expected::failureReport(103, "0402", folder.c_str(), expected::HeldByAnotherRun));
  EXPECT_EQ(held_run::release(held).outcome.status, 104);
  EXPECT_EQ(modeOf(archive / LockFile), 0400u);
}

// A run that made the lock file but lost it to another run before its lock leaves the file as
// it is: removing it would let a third run in beside the winner. The fault library holds the
// run between its open of the file and its lock; the test's own handle is the winner.
TEST(RunLock, ARunThatLosesTheRaceLeavesTheFileToTheWinner) {
  if (program::emulated()) GTEST_SKIP() << "the fault library cannot be preloaded into an emulator";
  const sample::Sizes sizes = sample::smallSizes();
  long holdAt = -1;
  {
    program::TempDir counting;
    const fs::path archive = archiveIn(counting, sizes);
    const fs::path log = counting / "calls.log";
    ASSERT_EQ(program::run(archive, fault_library::preloaded({}, {"FAULT_LOG=" + log.string()})).status, 0);
    int handle = -1;
    for (const auto& call : fault_log::readLog(log)) {
      if (call.name == "open" && call.file == LockFile && call.handle >= 0) handle = call.handle;
      if (handle >= 0 && call.name == "fstat" && call.handle == handle) {
        holdAt = call.number;
        break;
      }
    }
  }
  ASSERT_GT(holdAt, 0);
  program::TempDir parent;
  const fs::path archive = archiveIn(parent, sizes);
  fault_library::Held child;
  ASSERT_TRUE(fault_library::startHeld(archive, {}, holdAt, parent / "held", child));
  const int winner = open((archive / LockFile).c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(winner, 0);
  ASSERT_EQ(flock(winner, LOCK_EX | LOCK_NB), 0);
  const auto outcome = fault_library::letGo(child);
  EXPECT_EQ(outcome.status, 103);
  struct stat held {};
  struct stat named {};
  ASSERT_EQ(fstat(winner, &held), 0);
  ASSERT_EQ(lstat((archive / LockFile).c_str(), &named), 0) << "the loser removed the winner's file";
  EXPECT_EQ(named.st_ino, held.st_ino);
  close(winner);
}

// Another user's file at the lock's name: the report names that user, and what a person reads
// next asks that user to remove it, never the reader, who may have no right to.
TEST(RunLock, AnotherUsersFileNamesThatUserAndWhoMayRemoveIt) {
  if (geteuid() != 0) GTEST_SKIP() << "another user's file needs root to make";
  const sample::Sizes sizes = sample::smallSizes();
  program::TempDir parent;
  const fs::path archive = archiveIn(parent, sizes);
  program::writeFile(archive / LockFile, {});
  const uid_t other = program::unprivilegedUid();
  ASSERT_EQ(chown((archive / LockFile).c_str(), other, other), 0);
  const passwd* entry = getpwuid(other);
  ASSERT_NE(entry, nullptr);
  const std::string name = entry->pw_name;
  const std::string cause = "geh\xC3\xB6rt einem anderen Benutzer (" + name + ")";
  const auto outcome = program::run(archive);
  EXPECT_EQ(outcome.status, 103);
  EXPECT_EQ(outcome.err, expected::failureReport(103, "0402", LockFile, cause.c_str()));

  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  program::Options atTerminal;
  atTerminal.inChild = [slave] {
    setsid();
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDERR_FILENO);
  };
  program::Child child = program::start(archive, atTerminal);
  close(slave);
  const std::string advice = "  " + name + " bitten, VELTCONV.LCK zu entfernen, wenn keine Konversion l\xC3\xA4uft.\r\n";
  std::string shown;
  char buffer[256];
  for (int i = 0; i < 300 && shown.find(advice) == std::string::npos; ++i) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(got));
  }
  EXPECT_NE(shown.find(advice), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Warten"), std::string::npos) << shown;
  ASSERT_EQ(write(master, "\n", 1), 1);
  EXPECT_EQ(program::finish(child).status, 103);
  close(master);
}

}  // namespace
