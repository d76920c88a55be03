// Ending the run from outside: the user's break at every line of the report, the terminal going
// away or a termination request at every line and at arbitrary moments, and standard handles
// that are closed or lead nowhere.
#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "program.h"
#include "run_state.h"

namespace {

using namespace std::chrono_literals;

enum class State { Absent, Empty, Complete };

// The state of every new file while line k of the complete report is written: a step's new file
// is empty once its opened line (or copy line) is due and complete once its converted line (or
// completion line) is due.
std::vector<State> statesAtLine(const std::string& report, int k) {
  std::vector<State> states(9, State::Absent);
  int step = -1;
  std::istringstream in(report);
  std::string line;
  for (int number = 1; number <= k && std::getline(in, line); ++number) {
    if (line.rfind("Konvertiere ", 0) == 0 || line.rfind("Kopiere ", 0) == 0) ++step;
    if (line.rfind("Kopiere ", 0) == 0 || line == "  Dateien ge\xC3\xB6" "ffnet") states[step] = State::Empty;
    if (line == "  Daten konvertiert" || (step >= 5 && line.rfind("  ", 0) == 0 && line.find(" kopiert") != line.npos))
      states[step] = State::Complete;
  }
  return states;
}

std::string checkStates(const std::filesystem::path& directory, const sample::Sizes& sizes,
                        const std::vector<State>& states) {
  std::string problems;
  for (std::size_t i = 0; i < 9; ++i) {
    const auto& name = expected::NewFiles[i].name;
    const auto path = directory / name;
    const bool exists = std::filesystem::exists(path);
    if (states[i] == State::Absent && exists) problems += std::string(name) + " exists; ";
    if (states[i] == State::Empty && (!exists || !program::readFile(path).empty()))
      problems += std::string(name) + " is not empty; ";
    if (states[i] == State::Complete && (!exists || program::readFile(path) != expected::newFileBytes(name, sizes)))
      problems += std::string(name) + " is not complete; ";
  }
  return problems;
}

// True once the child sleeps in a write to its standard output.
bool blockedOnConsole(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string number, handle;
  in >> number >> handle;
  return number == "1" && handle == "0x1";
}

std::string readAll(int handle) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(handle, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

struct Stopped {
  std::string out;
  program::Outcome outcome;
};

// Runs the program with its standard output on a one-page pipe filled so that the write of line
// k is the first that must wait; sends the signal while it waits, then lets everything through.
Stopped stopAtLine(const std::filesystem::path& directory, const std::string& report, int k, int signalNumber) {
  int ends[2];
  EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
  EXPECT_EQ(fcntl(ends[1], F_SETPIPE_SZ, 4096), 4096);
  const std::string filler(4096 - expected::firstLines(report, k - 1).size(), '#');
  EXPECT_EQ(write(ends[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
  program::Options options;
  options.standardOutput = ends[1];
  program::Child child = program::start(directory, options);
  close(ends[1]);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!blockedOnConsole(child.pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100us);
  EXPECT_TRUE(blockedOnConsole(child.pid)) << "the program never waited on line " << k;
  kill(child.pid, signalNumber);
  Stopped stopped;
  // A signal that ends the run at once must be seen to do so before the line could get through;
  // a break must let the line through first.
  const bool atOnce = signalNumber == SIGHUP || signalNumber == SIGTERM;
  if (atOnce) stopped.outcome = program::finish(child);
  stopped.out = readAll(ends[0]);
  close(ends[0]);
  if (!atOnce) stopped.outcome = program::finish(child);
  EXPECT_EQ(stopped.out.compare(0, filler.size(), filler), 0);
  stopped.out.erase(0, filler.size());
  return stopped;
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
    EXPECT_EQ(checkStates(directory.path(), sizes, statesAtLine(report, k)), "");
    auto after = program::snapshot(directory.path());
    for (const auto& file : expected::NewFiles) after.erase(file.name);
    EXPECT_EQ(after, oldFiles);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, BreakTest, ::testing::Values(SIGINT, SIGQUIT, SIGHUP, SIGTERM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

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
  const std::string reached = c.status == 0 ? report : expected::firstLines(report, 10);
  EXPECT_EQ(run_state::checkFiles(directory.path(), sizes, reached, oldFiles), "");
  if (c.status != 0) {
    EXPECT_FALSE(std::filesystem::exists(directory / "VELTDATA.DAT"));
  }
}

INSTANTIATE_TEST_SUITE_P(Handles, HandleTest, ::testing::ValuesIn(HandleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
