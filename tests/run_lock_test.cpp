// The run lock where others may act in the folder or run beside it: only who may write the
// folder can hold it, nothing of it stays after a run, and no other file counts as it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "fault_library.h"
#include "fault_log.h"
#include "held_run.h"
#include "program.h"
#include "shared_folder.h"

namespace {

namespace fs = std::filesystem;
using sample::Bytes;
using shared_folder::archiveIn;
using shared_folder::entriesOf;
using shared_folder::LockFile;
using shared_folder::NotRegularFile;
using shared_folder::OtherUsersFile;
using shared_folder::OtherUsersFileOfNobody;

std::string lockRefusal(const char* cause) { return expected::failureReport(103, "0402", LockFile, cause); }

// A process of another user where the tests run as root (the runner's own otherwise) that holds
// whatever a user may take without writing the folder: a lock on the folder itself, and a socket
// of the abstract namespace under every name a run might compute from the folder. It holds them
// until it is ended.
class Bystander {
 public:
  explicit Bystander(const fs::path& folder) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      if (geteuid() == 0 && (setgid(program::unprivilegedUid()) != 0 || setuid(program::unprivilegedUid()) != 0)) _exit(1);
      struct stat status {};
      const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      if (handle < 0 || fstat(handle, &status) != 0 || flock(handle, LOCK_EX | LOCK_NB) != 0) _exit(1);
      const int socketHandle = socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "veltconv-%llx-%llx",
                                       static_cast<unsigned long long>(status.st_dev),
                                       static_cast<unsigned long long>(status.st_ino));
      const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<std::size_t>(length));
      if (bind(socketHandle, reinterpret_cast<const sockaddr*>(&address), size) != 0) _exit(1);
      if (write(ready[1], "1", 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char c = 0;
    holding_ = read(ready[0], &c, 1) == 1;
    close(ready[0]);
  }
  ~Bystander() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  Bystander(const Bystander&) = delete;
  Bystander& operator=(const Bystander&) = delete;
  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

// Held by the user who converts; a folder that only she may write (0755 where the bystander is
// another user) is out of the bystander's reach, whatever he holds.
TEST(RunLock, WhatAnyoneMayHoldWithoutWritingTheFolderDoesNotStopARun) {
  program::TempDir parent;
  const sample::Sizes sizes = sample::smallSizes();
  const fs::path archive = archiveIn(parent, sizes);
  fs::permissions(archive, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  for (const char* mode : {"", "--check", "--verify"}) {
    SCOPED_TRACE(mode);
    Bystander bystander(archive);
    ASSERT_TRUE(bystander.holding());
    program::Options options;
    if (mode[0] != '\0') options.arguments = {mode};
    const auto outcome = program::run(archive, options);
    EXPECT_NE(outcome.status, 103) << outcome.err;
    EXPECT_EQ(outcome.err, "");
  }
  EXPECT_FALSE(fs::exists(archive / LockFile));
}

// Containers that share a folder have network namespaces of their own; the lock is in the folder.
TEST(RunLock, RunsInTwoNetworkNamespacesExcludeEachOther) {
  if (geteuid() != 0) GTEST_SKIP() << "a network namespace of its own needs root";
  const pid_t probe = fork();
  if (probe == 0) _exit(unshare(CLONE_NEWNET) == 0 ? 0 : 1);
  int probed = 0;
  waitpid(probe, &probed, 0);
  if (!WIFEXITED(probed) || WEXITSTATUS(probed) != 0) GTEST_SKIP() << "this host refuses a new network namespace";
  program::TempDir parent;
  const sample::Sizes sizes = sample::smallSizes();
  const fs::path archive = archiveIn(parent, sizes);
  program::Options inOwnNamespace;
  inOwnNamespace.inChild = [] {
    if (unshare(CLONE_NEWNET) != 0) _exit(125);
  };
  const std::string report = expected::completeReport(sizes);
  held_run::Held first = held_run::holdAt(archive, expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound)).size(), inOwnNamespace);
  EXPECT_TRUE(fs::exists(archive / LockFile));
  const auto second = program::run(archive, inOwnNamespace);
  const auto released = held_run::release(first);
  EXPECT_EQ(second.status, 103);
  EXPECT_EQ(second.err, expected::failureReport(103, "0402", fs::canonical(archive).c_str(), expected::HeldByAnotherRun));
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(released.outcome.status, 0) << released.outcome.err;
  EXPECT_FALSE(fs::exists(archive / LockFile));
}

// Nothing of the lock stays after a run that ends, however it ends; a run killed outright leaves
// its file, which the same user's next run takes over.
TEST(RunLock, LeavesNothingAfterARunAndAKilledRunsFileDoesNotBlock) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  program::TempDir parent;
  const fs::path archive = archiveIn(parent, sizes);
  struct Ending {
    const char* what;
    int signalNumber;
    int status;
  };
  for (const Ending& ending : {Ending{"a termination request", SIGTERM, 255}, Ending{"a break", SIGINT, 255}}) {
    SCOPED_TRACE(ending.what);
    held_run::Held held = held_run::holdAt(archive, expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound)).size());
    EXPECT_TRUE(fs::exists(archive / LockFile));
    kill(held.child.pid, ending.signalNumber);
    // A termination ends the run at once; a break once the held line has gone through.
    const auto released = ending.signalNumber == SIGTERM ? held_run::releaseAfterEnd(held) : held_run::release(held);
    EXPECT_EQ(released.outcome.status, ending.status);
    EXPECT_FALSE(fs::exists(archive / LockFile));
  }
  // A failed run: its second step's new name is a directory.
  fs::remove(archive / "VELTDATA.DAT");
  fs::create_directory(archive / "VELTDATA.DAT");
  EXPECT_EQ(program::run(archive).status, 21);
  EXPECT_FALSE(fs::exists(archive / LockFile));
  fs::remove(archive / "VELTDATA.DAT");

  held_run::Held killed = held_run::holdAt(archive, expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound)).size());
  kill(killed.child.pid, SIGKILL);
  EXPECT_EQ(held_run::releaseAfterEnd(killed).outcome.status, -1);
  EXPECT_TRUE(fs::exists(archive / LockFile));
  const auto next = program::run(archive);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.out, report);
  EXPECT_FALSE(fs::exists(archive / LockFile));
}

// Whatever holds the lock's name and is not this user's lock file refuses the run, in every mode,
// before anything is read; a name in another letter case is another file, left as it is.
TEST(RunLock, ANameThatIsNoLockFileOfThisUserIsRefused) {
  const sample::Sizes sizes = sample::smallSizes();
  struct Holder {
    const char* what;
    void (*prepare)(const fs::path& archive);
    const char* cause;  // nullptr: the run goes ahead
    bool needsRoot;
  };
  const Holder holders[] = {
      {"a FIFO", [](const fs::path& a) { ASSERT_EQ(mkfifo((a / LockFile).c_str(), 0600), 0); }, NotRegularFile, false},
      {"a link to a file of the user's",
       [](const fs::path& a) { fs::create_symlink(a.parent_path() / "target", a / LockFile); }, NotRegularFile, false},
      {"a file of another user",
       [](const fs::path& a) {
         program::writeFile(a / LockFile, {});
         ASSERT_EQ(chown((a / LockFile).c_str(), program::unprivilegedUid(), program::unprivilegedUid()), 0);
         ASSERT_EQ(chmod((a / LockFile).c_str(), 0600), 0);
       },
       OtherUsersFileOfNobody, true},
      {"a case variant", [](const fs::path& a) { program::writeFile(a / "veltconv.lck", {1}); }, nullptr, false},
  };
  for (const Holder& holder : holders) {
    SCOPED_TRACE(holder.what);
    if (holder.needsRoot && geteuid() != 0) continue;  // another user's file needs root to make
    for (const char* mode : {"", "--check", "--verify"}) {
      SCOPED_TRACE(mode);
      program::TempDir parent;
      const fs::path archive = archiveIn(parent, sizes);
      program::writeFile(parent / "target", {7});
      holder.prepare(archive);
      const auto before = entriesOf(archive);
      program::Options options;
      if (mode[0] != '\0') options.arguments = {mode};
      const auto outcome = program::run(archive, options);
      if (holder.cause == nullptr) {
        EXPECT_NE(outcome.status, 103);
        EXPECT_EQ(program::readFile(archive / "veltconv.lck"), sample::Bytes{1});
        EXPECT_FALSE(fs::exists(archive / LockFile));
        continue;
      }
      EXPECT_EQ(outcome.status, 103);
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err, lockRefusal(holder.cause));
      EXPECT_EQ(entriesOf(archive), before);
      EXPECT_EQ(program::readFile(parent / "target"), sample::Bytes{7});
    }
  }
}

// The lock file is created for the user alone (in a setgid folder, whose files are its
// group's, too), whatever the umask lets through; it is never written.
TEST(RunLock, TheLockFileIsTheUsersOwnAlsoInASetgidFolder) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  struct Folder {
    const char* what;
    mode_t mode;
    mode_t lockMode;
  };
  for (const Folder& folder : {Folder{"a folder of the user's", 0755, 0600}, Folder{"a setgid folder", 02755, 0600}}) {
    SCOPED_TRACE(folder.what);
    program::TempDir parent;
    const fs::path archive = archiveIn(parent, sizes);
    ASSERT_EQ(chmod(archive.c_str(), folder.mode), 0);
    program::Options options;
    options.inChild = [] { umask(0); };
    held_run::Held held = held_run::holdAt(archive, expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound)).size(), options);
    struct stat lock {};
    ASSERT_EQ(lstat((archive / LockFile).c_str(), &lock), 0);
    EXPECT_TRUE(S_ISREG(lock.st_mode));
    EXPECT_EQ(lock.st_mode & 07777, folder.lockMode);
    EXPECT_EQ(lock.st_uid, geteuid());
    EXPECT_EQ(lock.st_size, 0);
    const auto released = held_run::release(held);
    EXPECT_EQ(released.outcome.status, 0) << released.outcome.err;
    EXPECT_FALSE(fs::exists(archive / LockFile));
  }
}

// At its end a run removes the lock file only while the name still leads to it: a file that
// someone who may write the folder put there meanwhile is his, and stays.
TEST(RunLock, AtItsEndARunRemovesOnlyItsOwnLockFile) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  program::TempDir parent;
  const fs::path archive = archiveIn(parent, sizes);
  held_run::Held held = held_run::holdAt(archive, expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound)).size());
  program::writeFile(parent / "other", {5});
  fs::rename(parent / "other", archive / LockFile);
  const auto released = held_run::release(held);
  EXPECT_EQ(released.outcome.status, 0) << released.outcome.err;
  EXPECT_EQ(program::readFile(archive / LockFile), Bytes{5});
}

// A run that opened the lock file just before the run holding it ended and removed it would lock
// a file without a name, while a third run locks the file now at the name: the lock is taken
// only on the file the name leads to. The fault library holds the run between its open of the
// lock file and its lock.
TEST(RunLock, AFileThatLostItsNameMeanwhileIsNoLock) {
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
  // The earlier run ends and removes its file; a third one makes a new file there and locks it.
  fs::remove(archive / LockFile);
  const int third = open((archive / LockFile).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(third, 0);
  ASSERT_EQ(flock(third, LOCK_EX | LOCK_NB), 0);
  const auto outcome = fault_library::letGo(child);
  close(third);
  EXPECT_EQ(outcome.status, 103);
  EXPECT_EQ(outcome.err, expected::failureReport(103, "0402", fs::canonical(archive).c_str(), expected::HeldByAnotherRun));
  EXPECT_EQ(outcome.out, "");
}


}  // namespace
