// The real program before its first step: a break in its first moments, old names that cannot
// be looked at, folder names shown on the console, and many folders at once.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "program.h"
#include "shared_folder.h"

namespace {

namespace fs = std::filesystem;
using shared_folder::archiveIn;
using shared_folder::LockFile;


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
  const std::string beforeFirstCopy = expected::firstLines(report, expected::linesThrough(expected::Step::Keywords));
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
       expected::firstLines(report, expected::linesUpTo(expected::Step::Index, expected::RecordLine::Bound)) + expected::AbortLines, ""},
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

}  // namespace
