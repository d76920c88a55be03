// The administrator's run in a folder of another user: it is done as the folder's owner, in a
// process that gave up root for good, one owner per folder, and only for owners the user
// database knows.
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "fault_library.h"
#include "fault_log.h"
#include "held_run.h"
#include "local_users.h"
#include "owner_run.h"
#include "program.h"
#include "shared_folder.h"
#include "owner_lookup.h"

namespace {

namespace fs = std::filesystem;
using sample::Bytes;
using owner_run::endsWithin;
using owner_run::hasEnded;
using owner_run::OwnersFolder;
using owner_run::statusLine;
using owner_run::workingChildOf;
using shared_folder::archiveIn;
using shared_folder::entriesOf;
using shared_folder::LockFile;
using shared_folder::withoutSpaceLine;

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

// The administrator's rights are given up for good in the process that reads what the owner
// prepared: no saved id, no capability (none to gain either), the owner's groups; a break (Ctrl+C,
// Ctrl+\), a termination request or the terminal's end sent to the waiting process is passed on
// to it, and ends the run with 255.
TEST(AdministratorForTheOwner, WorksInAProcessThatGaveUpRootForGood) {
  if (const std::string why = local_users::whyUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  OwnersFolder folder(sizes);
  held_run::Held held = held_run::holdAt(folder.archive, expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound)).size());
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
  EXPECT_EQ(statusLine(child, "CapBnd"), "\t0000000000000000");
  EXPECT_EQ(statusLine(child, "NoNewPrivs"), "\t1");
  kill(held.child.pid, SIGINT);
  kill(held.child.pid, SIGQUIT);
  const auto released = held_run::release(held);
  EXPECT_EQ(released.outcome.status, 255) << released.outcome.err;
  EXPECT_LT(released.out.size(), report.size());
  EXPECT_EQ(report.rfind(released.out, 0), 0u) << released.out;

  for (int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    folder.removeNewFiles();
    held_run::Held ended = held_run::holdAt(folder.archive, expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound)).size());
    kill(ended.child.pid, signalNumber);
    // A run that goes on waits for its output to be read.
    EXPECT_TRUE(endsWithin(ended.child.pid, std::chrono::seconds(30))) << "the run went on for 30 s";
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
      EXPECT_TRUE(endsWithin(child, std::chrono::seconds(30))) << "the working child outlived its parent by 30 s";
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
  if (const std::string why = owner_lookup::whyOwnersCannotBeLookedUp(); !why.empty()) GTEST_SKIP() << why;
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

}  // namespace
