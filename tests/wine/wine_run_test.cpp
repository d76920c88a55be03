// The Windows program under wine, run from Linux, where signals and mounts are at hand: the rows
// of the table of whole runs (run_cases.h) that hold for it, with the console bytes of the
// Windows program (Windows-1252, CR LF) and every new file byte for byte the same as the Linux
// build's;
// then a full disk, Ctrl+C at every line, the console window and the failure box, and the
// archive folder as the argument.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "expected.h"
#include "held_run.h"
#include "program.h"
#include "run_cases.h"
#include "run_state.h"
#include "windows_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The prefix of the build, also when the driver is run by hand: for every suite of the driver.
const bool wineSetUp = [] {
  setenv("WINEPREFIX", VELT_WINEPREFIX, 0);
  setenv("WINEDEBUG", "-all", 0);
  return true;
}();
using sample::Bytes;
using windows_bytes::fromLinux;

std::string asWindowsWritesIt(const std::string& text) { return fromLinux(text); }

class WineRunTest : public ::testing::TestWithParam<run_cases::Case> {};

TEST_P(WineRunTest, EndsAsOnLinux) {
  const run_cases::Case& c = GetParam();
  if (c.notUnderWine) GTEST_SKIP() << c.notUnderWine;
  run_cases::runCase(c, run_cases::Runner::Wine, asWindowsWritesIt);
}

INSTANTIATE_TEST_SUITE_P(Program, WineRunTest, ::testing::ValuesIn(run_cases::programCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Blocks, WineRunTest, ::testing::ValuesIn(run_cases::blockCases()),
                         [](const auto& info) { return std::string(info.param.name); });

int shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A disk with no room left: the first write of new records is refused outright, not cut short.
TEST(WineRunDiskFull, IsErrorTwentyEight) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  program::TempDir directory;
  if (shell("mount -t tmpfs -o size=256k tmpfs " + directory.path().string()) != 0)
    GTEST_SKIP() << "mounting a tmpfs is refused here";
  struct Unmount {
    std::string path;
    ~Unmount() { shell("umount -l " + path); }
  } unmount{directory.path().string()};
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(directory.path(), sizes);
  // The new files are there already, empty: on a full tmpfs not even an empty file can be made.
  for (const auto& file : expected::NewFiles) program::writeFile(directory / file.name, {});
  {
    const int filler = open((directory / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(errno, ENOSPC);
    close(filler);
  }
  const auto before = program::snapshot(directory.path());
  const auto outcome = program::run(directory.path());
  EXPECT_EQ(outcome.out, fromLinux(expected::firstLines(expected::completeReport(sizes), expected::linesUpTo(expected::Step::Index, expected::RecordLine::Opened))));
  EXPECT_EQ(outcome.err, fromLinux(expected::failureReport(28, "0105", "VELTINX.DAT", expected::DiskFull)));
  EXPECT_EQ(outcome.status, 28);
  // Nothing of the index got through; every other new file is as it was, empty.
  run_state::NewFilesLeft left;
  left[0] = {run_state::Left::Exactly, {}};
  EXPECT_EQ(run_state::checkFiles(directory.path(), sizes, left, before), "");
}

// The archive folder as the one argument, named the Windows way: relative, with backslashes, and
// with a character beyond ASCII, which the program's UTF-8 code page brings in unchanged.
TEST(WineFolder, FolderArgumentConvertsThatFolder) {
  for (const char* name : {"Archiv", "Archiv-\xC3\xB6"}) {
    SCOPED_TRACE(name);
    program::TempDir started;
    program::TempDir parent;
    const fs::path archive = parent / name;
    fs::create_directory(archive);
    const sample::Sizes sizes = sample::smallSizes();
    sample::writeOldFiles(archive, sizes);
    const auto before = program::snapshot(started.path());
    program::Options options;
    options.arguments = {"..\\" + parent.path().filename().string() + "\\" + name};
    const auto outcome = program::run(started.path(), options);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, fromLinux(expected::completeReport(sizes)));
    for (const auto& file : expected::NewFiles)
      EXPECT_EQ(program::readFile(archive / file.name), expected::newFileBytes(file.name, sizes)) << file.name;
    EXPECT_EQ(program::snapshot(started.path()), before);
  }
}

TEST(WineFolder, FolderThatIsAFileEndsBeforeTheBanner) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  const auto before = program::snapshot(directory.path());
  program::Options options;
  options.arguments = {"D-VELT.INX"};
  const auto outcome = program::run(directory.path(), options);
  EXPECT_EQ(outcome.status, 20);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, fromLinux(expected::failureReport(20, "0403", "D-VELT.INX", expected::NotADirectory)));
  EXPECT_EQ(program::snapshot(directory.path()), before);
}

using held_run::Held;

// Held in the write of line k, as the Windows program writes its lines.
Held holdAtLine(const fs::path& directory, const std::string& report, int k) {
  return held_run::holdAt(directory, fromLinux(expected::firstLines(report, k - 1)).size());
}

std::size_t threadCount(pid_t pid) {
  std::error_code ignored;
  const fs::directory_iterator tasks("/proc/" + std::to_string(pid) + "/task", ignored);
  return static_cast<std::size_t>(std::distance(tasks, fs::directory_iterator{}));
}

void waitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100us);
}

// Ctrl+C, as Linux delivers it to wine: SIGINT to the program's process. The program is held in
// the write of line k on a full one-page pipe; the break must let that line through and end the
// run right after it.
TEST(WineBreak, CtrlCEndsTheRunRightAfterTheLine) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  for (int k = 1; k <= expected::lineCount(report); ++k) {
    SCOPED_TRACE("line " + std::to_string(k));
    program::TempDir directory;
    sample::writeOldFiles(directory.path(), sizes);
    const auto oldFiles = program::snapshot(directory.path());
    Held held = holdAtLine(directory.path(), report, k);
    // Wine runs the handler on a thread of its own while the write still waits: the line is let
    // through once that thread has come and gone.
    const std::size_t threads = threadCount(held.child.pid);
    kill(held.child.pid, SIGINT);
    waitUntil([&] { return threadCount(held.child.pid) > threads; }, 2s);
    waitUntil([&] { return threadCount(held.child.pid) <= threads; }, 10s);
    const auto [out, outcome] = held_run::release(held);
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(out, fromLinux(expected::firstLines(report, k)));
    EXPECT_EQ(run_state::checkFiles(directory.path(), sizes, expected::firstLines(report, k), oldFiles), "");
    if (HasFailure()) return;
  }
}

// The run lock across processes: a second run in the directory of a run that is held in its
// twelfth line stops before its banner, touching nothing; once the first has ended, the
// directory is free again.
TEST(WineRunLock, SecondRunInTheSameDirectoryIsRefused) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  Held first = holdAtLine(directory.path(), report, 12);
  const auto during = program::snapshot(directory.path());
  const program::Outcome second = program::run(directory.path());
  EXPECT_EQ(second.status, 103);
  EXPECT_EQ(second.out, "");
  // No folder was named: the report names the current one by its path, as wine shows it.
  std::string shown = "Z:" + std::filesystem::canonical(directory.path()).string();
  for (char& c : shown) c = c == '/' ? '\\' : c;
  EXPECT_EQ(second.err, fromLinux(expected::failureReport(103, "0402", shown.c_str(), expected::HeldByAnotherRun)));
  EXPECT_EQ(program::snapshot(directory.path()), during);
  const auto [out, outcome] = held_run::release(first);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(out, fromLinux(report));
  EXPECT_EQ(program::run(directory.path()).status, 0);
}

}  // namespace
