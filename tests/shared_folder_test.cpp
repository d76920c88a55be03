// The real program where others may write or act in the folder, or may run beside it: the run
// lock that only who may write the folder can hold, the start of the program, names shown on
// the console, old files changed behind their stamps, and old names that cannot be looked at.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "fault_library.h"
#include "fault_log.h"
#include "held_run.h"
#include "local_users.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using sample::Bytes;

constexpr const char* LockFile = "VELTCONV.LCK";

std::string lockRefusal(const char* cause) { return expected::failureReport(103, "0402", LockFile, cause); }

constexpr const char* OtherUsersFile = "geh\xC3\xB6rt einem anderen Benutzer";
constexpr const char* NotRegularFile = "ist keine gew\xC3\xB6hnliche Datei";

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

// The folder's entries and the content of its regular files; a FIFO is never opened.
std::map<std::string, std::string> entriesOf(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string& value = entries[entry.path().filename().string()];
    if (entry.is_symlink()) {
      value = "link:" + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      const sample::Bytes bytes = program::readFile(entry.path());
      value = "file:" + std::string(bytes.begin(), bytes.end());
    } else {
      value = "other";
    }
  }
  return entries;
}

fs::path archiveIn(const program::TempDir& parent, const sample::Sizes& sizes) {
  const fs::path archive = parent / "archive";
  fs::create_directory(archive);
  sample::writeOldFiles(archive, sizes);
  return archive;
}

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
  held_run::Held first = held_run::holdAt(archive, expected::firstLines(report, 10).size(), inOwnNamespace);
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
    held_run::Held held = held_run::holdAt(archive, expected::firstLines(report, 10).size());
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

  held_run::Held killed = held_run::holdAt(archive, expected::firstLines(report, 10).size());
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
       OtherUsersFile, true},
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

// A break that arrives before the program has started (here: one that waits, blocked, for it)
// is a break like any other: status 255, not death by the signal.
TEST(Start, ABreakInTheFirstMomentsIsABreak) {
  program::TempDir parent;
  const sample::Sizes sizes = sample::smallSizes();
  const fs::path archive = archiveIn(parent, sizes);
  for (int signalNumber : {SIGINT, SIGQUIT}) {
    SCOPED_TRACE(signalNumber);
    program::Options options;
    options.inChild = [signalNumber] {
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, signalNumber);
      sigprocmask(SIG_BLOCK, &only, nullptr);
      raise(signalNumber);
    };
    const auto outcome = program::run(archive, options);
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.err, "");
    EXPECT_FALSE(fs::exists(archive / LockFile));
  }
}

// An old name that cannot be looked at is no reason to stop before the banner: it fails at its
// own step, under its own name and number, as its open fails (the first one: the early abort).
TEST(OldNames, ThatCannotBeLookedAtFailAtTheirOwnStep) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  // Three banner lines and five record steps of five lines each come before the first copy.
  const std::string beforeFirstCopy = expected::firstLines(report, 28);
  constexpr const char* Loop = "Verkn\xC3\xBCpfungen bilden eine Schleife";
  struct Name {
    const char* what;
    const char* oldName;
    bool enterable;  // false: a link into a folder that may not be entered, else a link loop
    int status;
    std::string out;
    std::string err;
  };
  const Name names[] = {
      {"a link loop at a copy's old name", "D-VELT.QEL", true, 40, beforeFirstCopy,
       expected::failureReport(40, "0301", "D-VELT.QEL", Loop)},
      {"a link into a closed folder at a copy's old name", "D-VELT.QEL", false, 13, beforeFirstCopy,
       expected::failureReport(13, "0301", "D-VELT.QEL", expected::NoAccess)},
      {"a link loop at the index's old name", "D-VELT.INX", true, 1,
       expected::firstLines(report, 5) + expected::AbortLines, ""},
  };
  for (const Name& name : names) {
    SCOPED_TRACE(name.what);
    program::TempDir parent;
    const fs::path archive = archiveIn(parent, sizes);
    fs::remove(archive / name.oldName);
    program::Options options;
    if (name.enterable) {
      fs::create_symlink(name.oldName, archive / name.oldName);
    } else {
      // The administrator enters every folder: the run is an ordinary user's.
      options.unprivileged = true;
      fs::create_directory(parent / "closed");
      program::writeFile(parent / "closed" / "file", {1});
      fs::create_symlink(parent / "closed" / "file", archive / name.oldName);
      fs::permissions(parent / "closed", fs::perms::none);
      if (geteuid() == 0) {
        ASSERT_EQ(chown(archive.c_str(), program::unprivilegedUid(), 0), 0);
      }
    }
    const auto outcome = program::run(archive, options);
    std::error_code ignored;
    fs::permissions(parent / "closed", fs::perms::owner_all, fs::perm_options::replace, ignored);
    EXPECT_EQ(outcome.status, name.status);
    EXPECT_EQ(outcome.out, name.out);
    EXPECT_EQ(outcome.err, name.err);
  }
}

// Folder names reach the console only as they can be shown: the folder lines and the refusal.
TEST(ShownNames, FolderNamesHideWhatWouldReachTheTerminal) {
  program::TempDir parent;
  const sample::Sizes sizes = sample::smallSizes();
  const std::string reordering = "r\xE2\x80\xAE" "lqd";
  const std::string control = "c\xC2\x9B" "2J";
  for (const std::string& name : {reordering, control}) {
    fs::create_directory(parent / name);
    sample::writeOldFiles(parent / name, sizes);
  }
  program::Options options;
  options.arguments = {reordering, control};
  const auto outcome = program::run(parent.path(), options);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string report = expected::completeReport(sizes);
  EXPECT_EQ(outcome.out, "Ordner: r?lqd\n" + report + "\nOrdner: c?2J\n" + report);
  options.arguments = {"m\x9B" "issing"};
  const auto refused = program::run(parent.path(), options);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, expected::failureReport(2, "0403", "m?issing", expected::FolderNotFound));
}

// A folder named many times holds one descriptor, and many folders are held as far as the hard
// limit of open files allows: a soft limit of 1024 stops neither.
TEST(ManyFolders, NamedAgainOrTenThousandDoNotRunOutOfDescriptors) {
  struct rlimit limit {};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  program::TempDir parent;
  const sample::Sizes sizes = sample::smallSizes();
  const fs::path archive = archiveIn(parent, sizes);
  program::Options options;
  options.inChild = [] {
    struct rlimit soft {};
    getrlimit(RLIMIT_NOFILE, &soft);
    soft.rlim_cur = soft.rlim_max < 1024 ? soft.rlim_max : 1024;
    setrlimit(RLIMIT_NOFILE, &soft);
  };
  options.arguments = {"--check"};
  for (int i = 0; i < 2000; ++i) options.arguments.push_back("archive");
  const auto again = program::run(parent.path(), options);
  EXPECT_EQ(again.status, 0) << again.err.substr(0, 200);
  EXPECT_EQ(again.err, "");

  constexpr int Many = 10000;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < Many + 100) {
    GTEST_SKIP() << "the hard limit of open files (" << limit.rlim_max << ") is below " << Many << " folders";
  }
  options.arguments = {"--check"};
  for (int i = 0; i < Many; ++i) {
    const std::string name = "f" + std::to_string(i);
    fs::create_directory(parent / name);
    options.arguments.push_back(name);
  }
  const auto many = program::run(parent.path(), options);
  // Empty folders hold no archive: each check says so, and none is refused for want of room.
  EXPECT_EQ(many.err.find("Runtime error 024"), std::string::npos) << many.err.substr(0, 200);
  EXPECT_EQ(expected::lineCount(many.out) > Many, true);
}

// An ACL in the kernel's form of its extended attribute: version 2, then tag, rights and id.
bool setAcl(const fs::path& path, const char* attribute, const std::vector<std::array<std::uint32_t, 3>>& entries) {
  std::vector<unsigned char> bytes = {2, 0, 0, 0};
  for (const auto& [tag, rights, id] : entries) {
    for (std::uint32_t value : {tag | rights << 16, id})
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
  }
  return setxattr(path.c_str(), attribute, bytes.data(), bytes.size(), 0) == 0;
}

constexpr std::uint32_t NoId = 0xFFFFFFFF;
constexpr std::uint32_t UserObj = 0x01, NamedUser = 0x02, GroupObj = 0x04, Mask = 0x10, Other = 0x20;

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
      EXPECT_EQ(outcome.out, expected::firstLines(report, 28));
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
  const std::string beforeFirstCopy = expected::firstLines(report, 28);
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
       [](const fs::path& name) { fs::create_symlink("../elsewhere", name); }, 102, expected::firstLines(report, 15),
       expected::failureReport(102, "0101", "D-VELT.TEX", expected::SymbolicLink)},
      {"a link at the index's old name", true, "D-VELT.INX",
       [](const fs::path& name) { fs::create_symlink("../elsewhere", name); }, 1,
       expected::firstLines(report, 5) + expected::AbortLines, ""},
      {"a link to the zero device in her own folder", false, "D-VELT.QEL",
       [](const fs::path& name) { fs::create_symlink("/dev/zero", name); }, 102, beforeFirstCopy,
       expected::failureReport(102, "0301", "D-VELT.QEL", NotRegularFile)},
      {"a link to the null device in a shared folder", true, "D-VELT.RGS",
       [](const fs::path& name) { fs::create_symlink("/dev/null", name); }, 102, expected::firstLines(report, 34),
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

// A folder of its owner's, whose archive a keeper lets her read through a group: her run and
// the administrator's run for her.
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
  void removeNewFiles() const {
    for (const auto& file : expected::NewFiles) fs::remove(archive / file.name);
  }
};

// The new files of a run: content, mode and owner.
std::map<std::string, std::string> newFilesOf(const fs::path& archive) {
  std::map<std::string, std::string> files;
  for (const auto& file : expected::NewFiles) {
    struct stat status {};
    if (lstat((archive / file.name).c_str(), &status) != 0) continue;
    const Bytes bytes = program::readFile(archive / file.name);
    files[file.name] = std::to_string(status.st_mode) + " " + std::to_string(status.st_uid) + ":" +
                       std::to_string(status.st_gid) + " " + std::string(bytes.begin(), bytes.end());
  }
  return files;
}

// A check's report but its space line, which follows what the disk holds at the moment.
std::string withoutSpaceLine(const std::string& report) {
  const auto start = report.find("Speicherplatz:");
  if (start == std::string::npos) return report;
  return report.substr(0, start) + report.substr(report.find('\n', start) + 1);
}

TEST(AdministratorForTheOwner, GivesTheOwnersOwnLinesStatusesAndFiles) {
  if (const std::string why = local_users::whyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const sample::Sizes sizes = sample::smallSizes();
  OwnersFolder folder(sizes);
  for (const char* mode : {"--check", "", "--verify"}) {
    SCOPED_TRACE(mode);
    program::Options asOwner;
    asOwner.asUser = folder.owner;
    program::Options asAdministrator;
    if (mode[0] != '\0') asOwner.arguments = asAdministrator.arguments = {mode};
    if (mode[0] == '\0') folder.removeNewFiles();
    const auto own = program::run(folder.archive, asOwner);
    const auto ownFiles = newFilesOf(folder.archive);
    if (mode[0] == '\0') folder.removeNewFiles();
    const auto administrators = program::run(folder.archive, asAdministrator);
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_EQ(administrators.status, own.status);
    EXPECT_EQ(withoutSpaceLine(administrators.out), withoutSpaceLine(own.out));
    EXPECT_EQ(administrators.err, own.err);
    EXPECT_EQ(newFilesOf(folder.archive), ownFiles);
  }
}

// The process that does the owner's work: the process the program was started as, as it waits
// for it.
pid_t workingChildOf(pid_t parent) {
  for (int tries = 0; tries < 200; ++tries) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      const auto end = line.rfind(')');
      if (end == std::string::npos) continue;
      char state = 0;
      int ppid = 0;
      if (std::sscanf(line.c_str() + end + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
        return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
    }
    usleep(10000);
  }
  return -1;
}

std::string statusLine(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

// Whether a process has ended: no longer there, or dead and waiting to be reaped.
bool hasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto end = line.rfind(')');
  return end == std::string::npos || line.size() < end + 3 || line[end + 2] == 'Z' || line[end + 2] == 'X';
}

// The administrator's rights are given up for good in the process that reads what the owner
// prepared: no saved id, no capability, the owner's groups; a break at the terminal (Ctrl+C,
// Ctrl+\) reaches that process, not the waiting one, and a termination request or the
// terminal's end is passed on to it.
TEST(AdministratorForTheOwner, WorksInAProcessThatGaveUpRootForGood) {
  if (const std::string why = local_users::whyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  OwnersFolder folder(sizes);
  held_run::Held held = held_run::holdAt(folder.archive, expected::firstLines(report, 10).size());
  const pid_t child = workingChildOf(held.child.pid);
  ASSERT_GT(child, 0);
  const std::string owner = std::to_string(folder.owner);
  EXPECT_EQ(statusLine(child, "Uid"), "\t" + owner + "\t" + owner + "\t" + owner + "\t" + owner);
  const std::string group = std::to_string(folder.ownGroup);
  EXPECT_EQ(statusLine(child, "Gid"), "\t" + group + "\t" + group + "\t" + group + "\t" + group);
  EXPECT_NE(statusLine(child, "Groups").find(std::to_string(folder.archivists)), std::string::npos);
  EXPECT_EQ(statusLine(child, "CapPrm"), "\t0000000000000000");
  EXPECT_EQ(statusLine(child, "CapEff"), "\t0000000000000000");
  // Nothing is open in it but the standard streams and what it opened in the folder itself.
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd")) {
    if (std::stoi(entry.path().filename().string()) <= 2) continue;
    const std::string target = fs::read_symlink(entry.path()).string();
    EXPECT_EQ(target.rfind(folder.archive.string(), 0), 0u) << target;
  }
  kill(held.child.pid, SIGINT);
  kill(held.child.pid, SIGQUIT);
  const auto released = held_run::release(held);
  EXPECT_EQ(released.outcome.status, 0) << released.outcome.err;
  EXPECT_EQ(released.out, report);

  for (int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    folder.removeNewFiles();
    held_run::Held ended = held_run::holdAt(folder.archive, expected::firstLines(report, 10).size());
    kill(ended.child.pid, signalNumber);
    // A run that goes on waits for its output to be read.
    for (int i = 0; i < 30000 && !hasEnded(ended.child.pid); ++i) usleep(1000);
    EXPECT_TRUE(hasEnded(ended.child.pid)) << "the run went on for 30 s";
    EXPECT_EQ(held_run::release(ended).outcome.status, 255);
    EXPECT_FALSE(fs::exists(folder.archive / LockFile));
  }
}

// The working child never outlives the process the administrator started: killed outright,
// that process can pass nothing on, and the child, which asked to die with it, dies too; a
// child that dies by a signal ends the run with 255. The fault library holds the child in the
// middle of its work, as the owner: at its open of a copy's old file.
TEST(AdministratorForTheOwner, TheWorkingChildEndsWithTheProcessThatWaitsForIt) {
  if (const std::string why = local_users::whyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  if (program::emulated()) GTEST_SKIP() << "the fault library cannot be preloaded into an emulator";
  const sample::Sizes sizes = sample::smallSizes();
  OwnersFolder folder(sizes);
  // The child writes its log and the hold's marker as the owner.
  const fs::path shared = folder.parent / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  long holdAt = -1;
  {
    const fs::path log = shared / "calls.log";
    ASSERT_EQ(program::run(folder.archive, fault_library::preloaded({}, {"FAULT_LOG=" + log.string()})).status, 0);
    for (const auto& call : fault_log::readLog(log.string() + ".child")) {
      if (call.name == "open" && call.file == "D-VELT.QEL") {
        holdAt = call.number;
        break;
      }
    }
  }
  ASSERT_GT(holdAt, 0);
  struct Killed {
    const char* what;
    bool parent;  // else the working child
    int status;
  };
  for (const Killed& killed : {Killed{"the waiting parent", true, -1}, Killed{"the working child", false, 255}}) {
    SCOPED_TRACE(killed.what);
    folder.removeNewFiles();
    fs::remove(folder.archive / LockFile);
    fault_library::Held started;
    ASSERT_TRUE(fault_library::startHeld(folder.archive, {}, holdAt, shared / "held", started, 10000));
    const pid_t child = workingChildOf(started.child.pid);
    ASSERT_GT(child, 0);
    const std::string owner = std::to_string(folder.owner);
    EXPECT_EQ(statusLine(child, "Uid"), "\t" + owner + "\t" + owner + "\t" + owner + "\t" + owner);
    kill(killed.parent ? started.child.pid : child, SIGKILL);
    if (killed.parent) {
      for (int i = 0; i < 30000 && !hasEnded(child); ++i) usleep(1000);
      EXPECT_TRUE(hasEnded(child)) << "the working child outlived its parent by 30 s";
      // Else it would hold the run's output open for ever.
      if (!hasEnded(child)) kill(child, SIGKILL);
    }
    const auto outcome = program::finish(started.child);
    EXPECT_EQ(outcome.status, killed.status);
    fs::remove(started.marker);
  }
}

// Each folder has its own child: after one owner's folder the administrator is the
// administrator again, and does the next folder as its owner.
TEST(AdministratorForTheOwner, EachFolderIsDoneAsItsOwnOwner) {
  if (const std::string why = local_users::whyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  local_users::Users users;
  const gid_t group = users.addGroup("both");
  const uid_t owners[] = {users.addUser("first", group), users.addUser("second", group)};
  const sample::Sizes sizes = sample::smallSizes();
  program::TempDir parent;
  for (std::size_t i = 0; i < 2; ++i) {
    const fs::path folder = parent / ("f" + std::to_string(i));
    fs::create_directory(folder);
    sample::writeOldFiles(folder, sizes);
    for (const auto& entry : fs::directory_iterator(folder)) {
      ASSERT_EQ(chown(entry.path().c_str(), owners[i], group), 0);
      ASSERT_EQ(chmod(entry.path().c_str(), 0600), 0);
    }
    ASSERT_EQ(chown(folder.c_str(), owners[i], group), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
  }
  program::Options options;
  options.arguments = {"f0", "f1"};
  const auto outcome = program::run(parent.path(), options);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string report = expected::completeReport(sizes);
  EXPECT_EQ(outcome.out, "Ordner: f0\n" + report + "\nOrdner: f1\n" + report);
  for (std::size_t i = 0; i < 2; ++i) {
    for (const auto& file : expected::NewFiles) {
      struct stat status {};
      ASSERT_EQ(stat((parent / ("f" + std::to_string(i)) / file.name).c_str(), &status), 0) << file.name;
      EXPECT_EQ(status.st_uid, owners[i]) << file.name;
    }
  }
}

// The owner of a folder that the administrator was given must be known to the user database
// before anything is done there: a folder of no known user is refused, and so is any folder
// while the database cannot be asked, which is not the same (the fault library makes every
// lookup fail with the row's number).
TEST(AdministratorForTheOwner, AnOwnerTheUserDatabaseDoesNotKnowOrCannotTellIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "a folder of another user needs root to make";
  constexpr uid_t Unknown = 3999999;
  ASSERT_EQ(getpwuid(Unknown), nullptr);
  struct Owner {
    const char* what;
    uid_t owner;
    int lookupErrno;  // -1: the real user database
    int status;
    const char* cause;
  };
  constexpr const char* UnknownOwner = "geh\xC3\xB6rt keinem bekannten Benutzer";
  constexpr const char* Unreachable = "Benutzerdatenbank nicht erreichbar";
  const Owner owners[] = {
      {"an owner the user database does not know", Unknown, -1, 13, UnknownOwner},
      {"a user database that cannot be asked", program::unprivilegedUid(), EIO, 5, Unreachable},
      {"a user database that is not there", program::unprivilegedUid(), EAGAIN, 5, Unreachable},
      {"a user database that says there is no such user", program::unprivilegedUid(), ENOENT, 13, UnknownOwner},
  };
  const sample::Sizes sizes = sample::smallSizes();
  for (const Owner& owner : owners) {
    SCOPED_TRACE(owner.what);
    if (owner.lookupErrno >= 0 && program::emulated()) continue;  // the fault library needs the host's program
    program::TempDir parent;
    const fs::path archive = archiveIn(parent, sizes);
    ASSERT_EQ(chown(archive.c_str(), owner.owner, owner.owner), 0);
    const auto before = entriesOf(archive);
    const program::Options options = owner.lookupErrno < 0
                                         ? program::Options{}
                                         : fault_library::preloaded({}, {"FAULT_USER_DATABASE_ERRNO=" + std::to_string(owner.lookupErrno)});
    const auto outcome = program::run(archive, options);
    EXPECT_EQ(outcome.status, owner.status);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, expected::failureReport(owner.status, "0403", ".", owner.cause));
    EXPECT_EQ(entriesOf(archive), before);
  }
}

// In a shared folder a new name is written only where it is a regular file the folder holds,
// and never where it was: no member can fake a finished conversion with a link to a device or
// have the user write into a FIFO he reads. A device other than the null and the full one is
// never written, in any folder, whether a link or a node of its own leads there.
TEST(SharedFolders, NewNamesThatAreNoRegularFilesOfTheFolder) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  const std::string beforeFirstCopy = expected::firstLines(report, 28);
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
  EXPECT_EQ(outcome.out, expected::firstLines(report, 28));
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
  const std::string beforeFirstCopy = expected::firstLines(report, 28);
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
       expected::firstLines(report, 5) + expected::AbortLines, ""},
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
    EXPECT_EQ(checked.out.find("bleibt erhalten"), std::string::npos) << checked.out;
    const auto outcome = program::run(archive);
    EXPECT_EQ(outcome.status, name.status);
    EXPECT_EQ(outcome.out, name.out);
    EXPECT_EQ(outcome.err, name.err);
    EXPECT_EQ(program::readFile(archive / "VELTQUEL.DAT"), otherData);
  }
}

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

// The lock file is created for the user alone (and, in a setgid folder, whose files are its
// group's, for that group too), whatever the umask lets through; it is never written.
TEST(RunLock, TheLockFileIsTheUsersOwnOrInASetgidFolderItsGroups) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  struct Folder {
    const char* what;
    mode_t mode;
    mode_t lockMode;
  };
  for (const Folder& folder : {Folder{"a folder of the user's", 0755, 0600}, Folder{"a setgid folder", 02755, 0660}}) {
    SCOPED_TRACE(folder.what);
    program::TempDir parent;
    const fs::path archive = archiveIn(parent, sizes);
    ASSERT_EQ(chmod(archive.c_str(), folder.mode), 0);
    program::Options options;
    options.inChild = [] { umask(0); };
    held_run::Held held = held_run::holdAt(archive, expected::firstLines(report, 10).size(), options);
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
  held_run::Held held = held_run::holdAt(archive, expected::firstLines(report, 10).size());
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
