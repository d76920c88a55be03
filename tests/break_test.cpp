// Ending the run from outside: the user's break at every line of the report, the terminal going
// away or a termination request at every line and at arbitrary moments, and standard handles
// that are closed or lead nowhere.
#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "held_run.h"
#include "program.h"
#include "run_state.h"

namespace {

using namespace std::chrono_literals;

// What every new file holds while line k of the complete report is written: a step's new file
// is there and empty once its opened line (or copy line) is due and complete once its converted
// line (or completion line) is due; before that it is untouched (not there yet).
run_state::NewFilesLeft leftAtLine(const std::string& report, int k) {
  run_state::NewFilesLeft left;
  int step = -1;
  std::istringstream in(report);
  std::string line;
  for (int number = 1; number <= k && std::getline(in, line); ++number) {
    if (line.rfind("Konvertiere ", 0) == 0 || line.rfind("Kopiere ", 0) == 0) ++step;
    if (line.rfind("Kopiere ", 0) == 0 || line == "  Dateien ge\xC3\xB6" "ffnet")
      left[static_cast<std::size_t>(step)] = {run_state::Left::Exactly, {}};
    if (line == "  Daten konvertiert" || (step >= 5 && line.rfind("  ", 0) == 0 && line.find(" kopiert") != line.npos))
      left[static_cast<std::size_t>(step)].kind = run_state::Left::Complete;
  }
  return left;
}

using held_run::Held;
using Stopped = held_run::Released;

Held holdAtLine(const std::filesystem::path& directory, const std::string& report, int k,
                program::Options options = {}) {
  return held_run::holdAt(directory, expected::firstLines(report, k - 1).size(), std::move(options));
}

// Runs the program held at line k; sends the signal while it waits, then lets everything through.
Stopped stopAtLine(const std::filesystem::path& directory, const std::string& report, int k, int signalNumber) {
  Held held = holdAtLine(directory, report, k);
  kill(held.child.pid, signalNumber);
  // A signal that ends the run at once must be seen to do so before the line could get through;
  // a break must let the line through first.
  const bool atOnce = signalNumber == SIGHUP || signalNumber == SIGTERM;
  return atOnce ? held_run::releaseAfterEnd(held) : held_run::release(held);
}

class BreakTest : public ::testing::TestWithParam<int> {};

// The user's break takes effect when the line during which it arrived is ended.
TEST_P(BreakTest, BreakEndsTheRunRightAfterTheLine) {
  const int signalNumber = GetParam();
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  for (int k = 1; k <= expected::lineCount(report); ++k) {
    SCOPED_TRACE("line " + std::to_string(k));
    program::TempDir directory;
    sample::writeOldFiles(directory.path(), sizes);
    const auto oldFiles = program::snapshot(directory.path());
    const Stopped stopped = stopAtLine(directory.path(), report, k, signalNumber);
    EXPECT_EQ(stopped.outcome.status, 255);
    EXPECT_EQ(stopped.outcome.err, "");
    const bool atOnce = signalNumber == SIGHUP || signalNumber == SIGTERM;
    EXPECT_EQ(stopped.out, expected::firstLines(report, atOnce ? k - 1 : k));
    EXPECT_EQ(run_state::checkFiles(directory.path(), sizes, leftAtLine(report, k), oldFiles), "");
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, BreakTest, ::testing::Values(SIGINT, SIGQUIT, SIGHUP, SIGTERM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A signal ignored when the program starts (nohup, a background job of a script) stays ignored:
// sent in the middle of the run, it changes nothing.
TEST_P(BreakTest, SignalIgnoredAtStartStaysIgnored) {
  const int signalNumber = GetParam();
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  const auto oldFiles = program::snapshot(directory.path());
  program::Options options;
  options.inChild = [signalNumber] { signal(signalNumber, SIG_IGN); };
  Held held = holdAtLine(directory.path(), report, 12, options);
  kill(held.child.pid, signalNumber);
  const Stopped stopped = held_run::release(held);
  EXPECT_EQ(stopped.outcome.status, 0);
  EXPECT_EQ(stopped.out, report);
  EXPECT_EQ(run_state::checkFiles(directory.path(), sizes, report, oldFiles), "");
}

// A call that waits for ever (an old file that is a FIFO nobody writes to) cannot hold the run
// against the user's break.
TEST(BlockedCall, BreakEndsARunWaitingOnAFifo) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  program::TempDir directory;
  // The user's own folder, which no one else may write: there a FIFO is read as it is.
  std::filesystem::permissions(directory.path(), std::filesystem::perms(0755));
  sample::writeOldFiles(directory.path(), sizes);
  std::filesystem::remove(directory / "D-VELT.TEX");
  ASSERT_EQ(mkfifo((directory / "D-VELT.TEX").c_str(), 0644), 0);
  program::Child child = program::start(directory.path());
  // Up to the names-bound line of the notes, after which the open of the FIFO waits.
  std::string shown;
  char c = 0;
  while (expected::lineCount(shown) < 15 && read(child.outPipe, &c, 1) == 1) shown += c;
  std::this_thread::sleep_for(100ms);
  kill(child.pid, SIGINT);
  program::Outcome outcome = program::finish(child);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(shown + outcome.out, expected::firstLines(report, expected::linesUpTo(expected::Step::Notes, expected::RecordLine::Bound)));
  EXPECT_EQ(outcome.err, "");
  EXPECT_FALSE(std::filesystem::exists(directory / "VELTTEXT.DAT"));
}

// Two runs in one directory would write the same new files: the second finds the first's lock
// and stops before its banner, touching nothing.
TEST(RunLock, SecondRunInTheSameDirectoryIsRefused) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  const auto oldFiles = program::snapshot(directory.path());
  Held first = holdAtLine(directory.path(), report, 12);
  const auto during = program::snapshot(directory.path());
  const program::Outcome second = program::run(directory.path());
  EXPECT_EQ(second.status, 103);
  EXPECT_EQ(second.out, "");
  // No folder was named: the report names the current one by its path.
  EXPECT_EQ(second.err, expected::failureReport(103, "0402", std::filesystem::canonical(directory.path()).c_str(),
                                                expected::HeldByAnotherRun));
  EXPECT_EQ(program::snapshot(directory.path()), during);
  const Stopped stopped = held_run::release(first);
  EXPECT_EQ(stopped.outcome.status, 0);
  EXPECT_EQ(run_state::checkFiles(directory.path(), sizes, report, oldFiles), "");
  // Once the first has ended, the directory is free again.
  EXPECT_EQ(program::run(directory.path()).status, 0);
}

// The failure report at a terminal waits for Enter; a break, a hang-up or a termination request
// ends the wait too, with the failure's own status. A background job does not wait at all.
struct WaitCase {
  const char* name;
  int signalNumber;  // 0: none is sent
  bool background;
};

const WaitCase WaitCases[] = {
    {"Interrupt", SIGINT, false}, {"Quit", SIGQUIT, false},   {"HangUp", SIGHUP, false},
    {"Terminate", SIGTERM, false}, {"BackgroundJob", 0, true},
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

class ReportWaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(ReportWaitTest, EndsWithTheFailuresStatus) {
  const WaitCase& c = GetParam();
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  std::filesystem::remove(directory / "D-VELT.DAT");
  program::Options options;
  const bool background = c.background;
  options.inChild = [slave, background] {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDERR_FILENO);
    if (background) {
      // Another process group takes the terminal's foreground; it ends with the terminal.
      const pid_t foreground = fork();
      if (foreground == 0) {
        pause();
        _exit(0);
      }
      setpgid(foreground, foreground);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(slave, foreground);
      signal(SIGTTOU, SIG_DFL);
    }
  };
  program::Child child = program::start(directory.path(), options);
  close(slave);
  std::string shown;
  char buffer[256];
  while (expected::lineCount(shown) < 2) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    shown.append(buffer, static_cast<std::size_t>(got));
  }
  EXPECT_EQ(shown.substr(0, shown.find('\r')), "Runtime error 002 at 0001:0101.");
  if (c.signalNumber != 0) {
    std::this_thread::sleep_for(100ms);
    int status = 0;
    EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "the program did not wait";
    kill(child.pid, c.signalNumber);
  }
  const auto outcome = program::finish(child);
  EXPECT_EQ(outcome.status, 2);
  close(master);
}

INSTANTIATE_TEST_SUITE_P(Report, ReportWaitTest, ::testing::ValuesIn(WaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Termination requests that land anywhere, also in the middle of a step's records.
TEST(TerminationTest, AtArbitraryMomentsLeavesPrefixesOnly) {
  const sample::Sizes sizes = sample::proportionedSizes(4);
  const std::string report = expected::completeReport(sizes);
  const auto started = std::chrono::steady_clock::now();
  {
    program::TempDir directory;
    sample::writeOldFiles(directory.path(), sizes);
    ASSERT_EQ(program::run(directory.path()).status, 0);
  }
  const auto whole = std::chrono::steady_clock::now() - started;
  for (int signalNumber : {SIGTERM, SIGHUP}) {
    for (int tenth = 0; tenth <= 10; ++tenth) {
      SCOPED_TRACE(std::string(sigabbrev_np(signalNumber)) + " after " + std::to_string(tenth) + "/10 of a run");
      program::TempDir directory;
      sample::writeOldFiles(directory.path(), sizes);
      const auto oldFiles = program::snapshot(directory.path());
      program::Child child = program::start(directory.path());
      // Wait for the banner: before it the program may not have set up its signals yet.
      std::string banner;
      char c = 0;
      while (banner.find('\n') == std::string::npos && read(child.outPipe, &c, 1) == 1) banner += c;
      std::this_thread::sleep_for(whole * tenth / 10);
      kill(child.pid, signalNumber);
      program::Outcome outcome = program::finish(child);
      outcome.out.insert(0, banner);
      if (outcome.status == 0) {
        EXPECT_EQ(outcome.out, report);  // it was done before the signal came
      } else {
        EXPECT_EQ(outcome.status, 255);
      }
      EXPECT_EQ(report.compare(0, outcome.out.size(), outcome.out), 0);
      EXPECT_EQ(run_state::checkFiles(directory.path(), sizes, outcome.out, oldFiles), "");
    }
  }
}

// Standard handles that are closed or lead nowhere never touch the run or its files.
struct HandleCase {
  const char* name;
  std::function<void()> inChild;
  const char* removeOldFile;
  int status;
};

const HandleCase HandleCases[] = {
    {"OutputClosed", [] { close(STDOUT_FILENO); }, nullptr, 0},
    {"AllThreeClosed",
     [] {
       close(STDIN_FILENO);
       close(STDOUT_FILENO);
       close(STDERR_FILENO);
     },
     nullptr, 0},
    {"OutputOnFullDevice", [] { dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO); }, nullptr, 0},
    {"OutputPipeWithoutReader",
     [] {
       int ends[2];
       if (pipe(ends) == 0) {
         dup2(ends[1], STDOUT_FILENO);
         close(ends[0]);
       }
     },
     nullptr, 0},
    {"AllThreeClosedAndAFailure",
     [] {
       close(STDIN_FILENO);
       close(STDOUT_FILENO);
       close(STDERR_FILENO);
     },
     "D-VELT.DAT", 2},
};

void PrintTo(const HandleCase& c, std::ostream* out) { *out << c.name; }

class HandleTest : public ::testing::TestWithParam<HandleCase> {};

TEST_P(HandleTest, RunEndsNormallyAndFilesAreExact) {
  const HandleCase& c = GetParam();
  const sample::Sizes sizes = sample::smallSizes();
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  if (c.removeOldFile) std::filesystem::remove(directory / c.removeOldFile);
  const auto oldFiles = program::snapshot(directory.path());
  program::Options options;
  options.inChild = c.inChild;
  const program::Outcome outcome = program::run(directory.path(), options);
  EXPECT_EQ(outcome.status, c.status);
  const std::string report = expected::completeReport(sizes);
  const std::string reached = c.status == 0 ? report : expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound));
  EXPECT_EQ(run_state::checkFiles(directory.path(), sizes, reached, oldFiles), "");
  if (c.status != 0) {
    EXPECT_FALSE(std::filesystem::exists(directory / "VELTDATA.DAT"));
  }
}

INSTANTIATE_TEST_SUITE_P(Handles, HandleTest, ::testing::ValuesIn(HandleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
