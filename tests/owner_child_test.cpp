// The administrator's run in another user's folder, whose work a child does as the owner: the
// owner, who may signal that child, cannot hold the administrator's run; a child that cannot
// become the owner, and a user database that cannot be asked whole, end the run before the
// folder is touched.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/capability.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "held_run.h"
#include "local_users.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* Unreachable = "Benutzerdatenbank nicht erreichbar";

// A folder of its owner's, whose archive a keeper lets her read through a group.
struct OwnersFolder {
  local_users::Users users;
  gid_t ownGroup = users.addGroup("own");
  gid_t archivists = users.addGroup("arch");
  uid_t owner = users.addUser("owner", ownGroup, {archivists});
  uid_t keeper = users.addUser("keeper", archivists);
  program::TempDir parent;
  fs::path archive = parent / "archive";

  explicit OwnersFolder(const sample::Sizes& sizes) {
    fs::create_directory(archive);
    sample::writeOldFiles(archive, sizes);
    for (const auto& entry : fs::directory_iterator(archive)) {
      EXPECT_EQ(chown(entry.path().c_str(), keeper, archivists), 0);
      EXPECT_EQ(chmod(entry.path().c_str(), 0640), 0);
    }
    EXPECT_EQ(chown(archive.c_str(), owner, ownGroup), 0);
    EXPECT_EQ(chmod(archive.c_str(), 0700), 0);
  }
};

// The process that does the owner's work, as the process the program was started as waits for it.
pid_t workingChildOf(pid_t parent) {
  for (int tries = 0; tries < 200; ++tries) {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t child = 0;
    if (children >> child) return child;
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

// Whether a process has ended: no longer there, or dead and waiting to be reaped.
bool hasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto end = line.rfind(')');
  return end == std::string::npos || line.size() < end + 3 || line[end + 2] == 'Z' || line[end + 2] == 'X';
}

// Waits up to `limit` for the process's end; true where it ended.
bool endsWithin(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!hasEnded(pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  return hasEnded(pid);
}

// The owner may stop the child or leave it waiting; the administrator's break or termination
// request is passed on and ends the run with 255 within a few seconds (2 s for the child to end,
// 1 s for a stopped one to go on), whatever the owner does. A stop of the whole job (Ctrl+Z)
// is no owner's doing: the run goes on once the job does.
TEST(AdministratorForTheOwner, TheOwnerCannotHoldTheAdministratorsRun) {
  if (const std::string why = local_users::whyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  enum class Act { OwnerStops, OwnerStopsThenTermination, OwnerStopsThenBreak, BreakWhileTheChildWrites, WholeJobStops };
  struct Case {
    const char* what;
    Act act;
    int status;
  };
  const Case cases[] = {
      {"the owner stops the child", Act::OwnerStops, 255},
      {"a termination request while the owner holds the child stopped", Act::OwnerStopsThenTermination, 255},
      {"a break while the owner holds the child stopped", Act::OwnerStopsThenBreak, 255},
      {"a break while the child waits in a write that no one reads", Act::BreakWhileTheChildWrites, 255},
      {"Ctrl+Z of the whole job, then fg", Act::WholeJobStops, 0},
  };
  OwnersFolder folder(sizes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& file : expected::NewFiles) fs::remove(folder.archive / file.name);
    program::Options ownJob;
    ownJob.inChild = [] { setpgid(0, 0); };
    held_run::Held held = held_run::holdAt(folder.archive, expected::firstLines(report, 10).size(), ownJob);
    const pid_t parent = held.child.pid;
    const pid_t child = workingChildOf(parent);
    ASSERT_GT(child, 0);
    if (c.act == Act::WholeJobStops) {
      kill(-parent, SIGTSTP);
      std::this_thread::sleep_for(1500ms);
      EXPECT_FALSE(hasEnded(parent)) << "a stop of the whole job ended the run";
      kill(-parent, SIGCONT);
      const auto released = held_run::release(held);
      EXPECT_EQ(released.outcome.status, c.status) << released.outcome.err;
      EXPECT_EQ(released.out, report);
      continue;
    }
    if (c.act != Act::BreakWhileTheChildWrites) kill(child, SIGSTOP);
    if (c.act == Act::OwnerStopsThenTermination) kill(parent, SIGTERM);
    if (c.act == Act::OwnerStopsThenBreak || c.act == Act::BreakWhileTheChildWrites) kill(parent, SIGINT);
    EXPECT_TRUE(endsWithin(parent, 5s)) << "the run did not end within 5 s";
    EXPECT_TRUE(hasEnded(child));
    if (!hasEnded(parent)) kill(child, SIGKILL);
    EXPECT_EQ(held_run::releaseAfterEnd(held).outcome.status, c.status);
  }
}

// A child that cannot become the owner (its own failure, not the user database's: here a user
// namespace that maps no id but root's, so that the owner's cannot be taken on) ends the run
// with its report at the place of the folder, before anything in it is touched.
TEST(AdministratorForTheOwner, AChildThatCannotBecomeTheOwnerEndsWithItsReportAt0403) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root to make";
  if (program::emulated()) GTEST_SKIP() << "the user namespace is set up in the run's own process";
  program::TempDir parent;
  const fs::path archive = parent / "archive";
  fs::create_directory(archive);
  sample::writeOldFiles(archive, sample::smallSizes());
  ASSERT_EQ(chown(archive.c_str(), program::unprivilegedUid(), program::unprivilegedUid()), 0);
  const auto before = program::snapshot(archive);
  program::Options onlyRoot;
  onlyRoot.inChild = [] {
    if (unshare(CLONE_NEWUSER) != 0) _exit(125);
    const std::pair<const char*, const char*> writes[] = {
        {"/proc/self/uid_map", "0 0 1\n"}, {"/proc/self/setgroups", "deny\n"}, {"/proc/self/gid_map", "0 0 1\n"}};
    for (const auto& [name, text] : writes) {
      std::FILE* file = std::fopen(name, "w");
      if (file == nullptr || std::fputs(text, file) < 0 || std::fclose(file) != 0) _exit(125);
    }
  };
  const auto outcome = program::run(archive, onlyRoot);
  if (outcome.status == 125) GTEST_SKIP() << "this host refuses a user namespace";
  EXPECT_NE(outcome.status, 0);
  const std::string first = "Runtime error " + std::string(outcome.status < 100 ? "0" : "") +
                            std::string(outcome.status < 10 ? "0" : "") + std::to_string(outcome.status) + " at 0001:0403.\n";
  EXPECT_EQ(outcome.err.rfind(first, 0), 0u) << outcome.err;
  EXPECT_NE(outcome.err.find("\n  .: "), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(program::snapshot(archive), before);
}

// A file of the user database as the run finds it: a copy of the real one without any rights,
// which root, without the right to read what it may not (dropped from its bounding set), cannot
// read; or a switch file that names a lookup module that is missing. Each is mounted over the
// real file in a mount namespace of the run's own.
struct Replaced {
  const char* file;
  std::string content;  // empty: the real file's, unreadable
};

std::function<void()> withReplaced(const program::TempDir& scratch, const std::vector<Replaced>& files) {
  std::vector<std::pair<std::string, std::string>> mounts;
  bool dropReading = false;
  for (const Replaced& replaced : files) {
    const fs::path copy = scratch / fs::path(replaced.file).filename().string();
    if (replaced.content.empty()) {
      fs::copy_file(replaced.file, copy, fs::copy_options::overwrite_existing);
      fs::permissions(copy, fs::perms::none);
      dropReading = true;
    } else {
      std::ofstream(copy) << replaced.content;
    }
    mounts.emplace_back(copy.string(), replaced.file);
  }
  return [mounts, dropReading] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(125);
    for (const auto& [copy, file] : mounts)
      if (mount(copy.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) _exit(125);
    if (dropReading && (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
      _exit(125);
  };
}

// Only the user database's own "no such user" is 13: a database that cannot be asked whole is 5
// at 0403, never a run as an unknown owner nor one with fewer groups than the owner has.
TEST(AdministratorForTheOwner, AUserDatabaseThatCannotBeAskedWholeIs5) {
  if (const std::string why = local_users::whyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  if (program::emulated()) GTEST_SKIP() << "the mount namespace is set up in the run's own process";
  struct Case {
    const char* what;
    std::vector<Replaced> files;
    int status;
  };
  const Case cases[] = {
      {"an unreadable user file", {{"/etc/passwd", ""}}, 5},
      {"an unreadable group file", {{"/etc/group", ""}}, 5},
      {"a missing module for the groups", {{"/etc/nsswitch.conf", "passwd: files\ngroup: files nosuchmodule\n"}}, 5},
      {"a missing module for the lists of groups",
       {{"/etc/nsswitch.conf", "passwd: files\ngroup: files\ninitgroups: nosuchmodule [NOTFOUND=return] files\n"}}, 5},
      {"a missing module after the users' file that knows the owner",
       {{"/etc/nsswitch.conf", "passwd: files nosuchmodule\ngroup: files\n"}}, 0},
      {"sources that can all be asked", {{"/etc/nsswitch.conf", "passwd: files # a comment\ngroup:files\n"}}, 0},
  };
  const sample::Sizes sizes = sample::smallSizes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OwnersFolder folder(sizes);
    // Root without the right to read what it may not still looks at the folder's owner.
    ASSERT_EQ(chmod(folder.archive.c_str(), 0711), 0);
    program::TempDir scratch;
    program::Options options;
    options.inChild = withReplaced(scratch, c.files);
    const auto before = program::snapshot(folder.archive);
    const auto outcome = program::run(folder.archive, options);
    ASSERT_NE(outcome.status, 125) << "no mount namespace here";
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    if (c.status == 0) {
      EXPECT_EQ(outcome.out, expected::completeReport(sizes));
      continue;
    }
    EXPECT_EQ(outcome.err, expected::failureReport(5, "0403", ".", Unreachable));
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(program::snapshot(folder.archive), before);
  }
  // An owner whom the users' file does not know, while a source after it cannot be asked.
  program::TempDir parent;
  const fs::path archive = parent / "archive";
  fs::create_directory(archive);
  sample::writeOldFiles(archive, sizes);
  ASSERT_EQ(chown(archive.c_str(), 3999999, 3999999), 0);
  program::TempDir scratch;
  program::Options options;
  options.inChild = withReplaced(scratch, {{"/etc/nsswitch.conf", "passwd: files nosuchmodule\ngroup: files\n"}});
  const auto outcome = program::run(archive, options);
  EXPECT_EQ(outcome.status, 5);
  EXPECT_EQ(outcome.err, expected::failureReport(5, "0403", ".", Unreachable));
}

}  // namespace
