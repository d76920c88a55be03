// The Windows program at a console, which wine provides on a pseudo-terminal: the title and the
// key at the end when the program has the window to itself, the failure box when a person
// watches, and neither when the output is redirected. Wine reports the box it builds on its
// "dialog" debug channel; that is how the tests see it without a desktop, where the box cannot be
// shown and counts as dismissed.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <fcntl.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "expected.h"
#include "program.h"
#include "windows_bytes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using windows_bytes::fromLinux;

constexpr const char* BoxTrace = "trace:dialog";
using expected::AbortLines;

struct Standard {
  bool input, output, error;  // which standard handles are the console
};

struct AtConsole {
  std::string shown;  // everything the terminal received
  program::Outcome outcome;  // its standard error without wine's traces
  std::string traces;         // wine's traces of the box, wherever they went
  // The window showed that the run is over and stayed; other keys left it open, Enter ended it.
  bool waitedForKey = false;
};

bool exited(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The window titles the console set, in order.
std::vector<std::string> titles(const std::string& shown) {
  std::vector<std::string> found;
  for (std::size_t at = 0; (at = shown.find("\x1b]0;", at)) != std::string::npos;) {
    const std::size_t end = shown.find('\x07', at);
    if (end == std::string::npos) break;
    found.push_back(shown.substr(at + 4, end - at - 4));
    at = end;
  }
  return found;
}

std::string consoleText(const std::string& shown);

// A line of wine's own traces ("0114:trace:dialog:...", "0114:Call user32...").
bool isTraceLine(const std::string& text, std::size_t start) {
  if (text.size() < start + 5 || text[start + 4] != ':') return false;
  for (std::size_t i = start; i < start + 4; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// The lines of a text that are wine's traces, or those that are not.
std::string traceLines(const std::string& text, bool traces) {
  std::string kept;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    if (isTraceLine(text, start) == traces) kept.append(text, start, end - start);
    start = end;
  }
  return kept;
}

// The text without the terminal's control sequences, carriage returns and wine's traces.
std::string visible(const std::string& shown) { return traceLines(consoleText(shown), false); }

std::string consoleText(const std::string& shown) {
  std::string text;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == '\x1b' && i + 1 < shown.size() && shown[i + 1] == ']') {
      i = shown.find('\x07', i);
      if (i == std::string::npos) break;
    } else if (shown[i] == '\x1b' && i + 1 < shown.size() && shown[i + 1] == '[') {
      for (i += 2; i < shown.size() && !(shown[i] >= 0x40 && shown[i] <= 0x7E); ++i) {
      }
    } else if (shown[i] != '\r') {
      text += shown[i];
    }
  }
  return text;
}

// Runs the program with the chosen standard handles on a pseudo-terminal (the others on pipes,
// standard input on /dev/null), and sends what is in "typed" once the window title is set. When
// the program waits at the end, "whileWaiting" runs, then other keys are typed (a letter and
// Page Up), which must leave the window open, and then Enter.
AtConsole runAtConsole(const fs::path& directory, Standard standard, const std::string& typed = "",
                       const std::vector<std::string>& arguments = {},
                       const std::function<void()>& whileWaiting = nullptr) {
  int master = -1;
  int slave = -1;
  EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  program::Options options;
  options.arguments = arguments;
  options.environment = {"LC_ALL=C.UTF-8"};
  options.inChild = [slave, standard] {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    if (standard.input) dup2(slave, STDIN_FILENO);
    if (standard.output) dup2(slave, STDOUT_FILENO);
    if (standard.error) dup2(slave, STDERR_FILENO);
  };
  // Wine's report of the box it builds, and of the call that shows it, with its text (the wine
  // session traces no other call); the variable is read once, by the program's start.
  const std::string savedDebug = std::getenv("WINEDEBUG") ? std::getenv("WINEDEBUG") : "";
  setenv("WINEDEBUG", "-all,trace+dialog,+relay", 1);
  program::Child child = program::start(directory, options);
  setenv("WINEDEBUG", savedDebug.c_str(), 1);
  close(slave);

  AtConsole result;
  bool typedSent = typed.empty();
  bool otherKeysSent = false;
  bool enterSent = false;
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  std::chrono::steady_clock::time_point endShown{};
  while (!exited(child.pid)) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child.pid, SIGKILL);
      ADD_FAILURE() << "the program did not end; it showed: " << result.shown;
      break;
    }
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got > 0) result.shown.append(buffer, static_cast<std::size_t>(got));
    }
    if (!typedSent && !titles(result.shown).empty()) {
      EXPECT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
      typedSent = true;
    }
    const auto shownTitles = titles(result.shown);
    const bool ended = !shownTitles.empty() && shownTitles.back().rfind("(Inactive ", 0) == 0;
    const auto now = std::chrono::steady_clock::now();
    if (ended && endShown == std::chrono::steady_clock::time_point{}) endShown = now;
    // Still there a moment after the end was shown: it waits.
    if (ended && !otherKeysSent && now - endShown > 300ms) {
      if (whileWaiting) whileWaiting();
      EXPECT_EQ(write(master, "x\x1b[5~", 5), 5);
      otherKeysSent = true;
      endShown = now;
    }
    if (otherKeysSent && !enterSent && now - endShown > 300ms) {
      result.waitedForKey = true;
      EXPECT_EQ(write(master, "\r", 1), 1);
      enterSent = true;
    }
  }
  EXPECT_EQ(otherKeysSent, enterSent) << "a key other than Enter ended the wait";
  result.outcome = program::finish(child);
  for (char buffer[4096];;) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 50) <= 0) break;
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    result.shown.append(buffer, static_cast<std::size_t>(got));
  }
  close(master);
  result.traces = traceLines(consoleText(result.shown), true) + traceLines(result.outcome.err, true);
  result.outcome.err = traceLines(result.outcome.err, false);
  return result;
}

struct ConsoleCase {
  const char* name;
  Standard standard;
  const char* missingOldFile;  // nullptr for a complete run
  int reportLines;             // how many lines of the complete report come out
  const char* moreOut;         // what follows them on standard output
  int status;
  bool box;
  bool waits;  // at the end the window shows that the program is done and waits for a key
};

void PrintTo(const ConsoleCase& c, std::ostream* out) { *out << c.name; }

const ConsoleCase ConsoleCases[] = {
    // Standard input at the console: the console exists, but output and report go elsewhere.
    {"RedirectedCompleteRun", {true, false, false}, nullptr, 38, "", 0, false, false},
    {"RedirectedFailure", {true, false, false}, "D-VELT.DAT", 10, "", 2, false, false},
    // A person watches the report: the box, but no window of its own to keep.
    {"InteractiveFailure", {true, false, true}, "D-VELT.DAT", 10, "", 2, true, false},
    // Started by a double-click: the window is the program's alone. After a failure the box is
    // what waits.
    {"OwnWindowCompleteRun", {true, true, true}, nullptr, 38, "", 0, false, true},
    {"OwnWindowEarlyAbort", {true, true, true}, "D-VELT.INX", 5, AbortLines, 1, false, true},
    {"OwnWindowFailure", {true, true, true}, "D-VELT.DAT", 10, "", 2, true, false},
};

class WineConsoleTest : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(WineConsoleTest, BoxTitleAndWaitAsUsersExpect) {
  const ConsoleCase& c = GetParam();
  program::TempDir directory;
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(directory.path(), sizes);
  if (c.missingOldFile) fs::remove(directory / c.missingOldFile);
  const AtConsole run = runAtConsole(directory.path(), c.standard);

  EXPECT_EQ(run.outcome.status, c.status);
  const bool boxShown = run.traces.find(BoxTrace) != std::string::npos;
  EXPECT_EQ(boxShown, c.box);
  EXPECT_EQ(run.waitedForKey, c.waits);
  // The window says what it waits for, and only when it waits.
  EXPECT_EQ(visible(run.shown).find("  Zum Beenden die Eingabetaste dr\xC3\xBC" "cken\n") != std::string::npos, c.waits)
      << run.shown;
  // The window is the program's when its output goes there: the title is the program's path.
  const std::vector<std::string> shownTitles = titles(run.shown);
  ASSERT_EQ(shownTitles.size(), !c.standard.output ? 0u : c.waits ? 2u : 1u) << run.shown;
  if (c.standard.output) {
    const std::string& path = shownTitles[0];
    EXPECT_EQ(path.substr(1, 2), ":\\") << "the program's full path: " << path;
    EXPECT_EQ(path.substr(path.size() - 13), "\\veltconv.exe") << path;
    if (c.waits) {
      EXPECT_EQ(shownTitles[1], "(Inactive " + path + ")");
    }
  }

  const std::string report = expected::completeReport(sizes);
  const std::string lines = expected::firstLines(report, c.reportLines) + c.moreOut;
  const std::string failure =
      c.status == 2 ? expected::failureReport(2, "0101", c.missingOldFile, expected::NotFound) : "";
  // At the console the characters themselves ("ö"), whatever its code page; elsewhere the bytes
  // of Windows-1252.
  if (c.standard.output) {
    EXPECT_EQ(visible(run.shown).substr(0, lines.size()), lines) << run.shown;
  } else {
    EXPECT_EQ(run.outcome.out, fromLinux(lines));
  }
  // The box holds the report, then after an empty line what to do, as wine's trace of the call
  // shows (line ends as "\n").
  if (c.box) {
    std::string boxText = failure.substr(0, failure.size() - 1);
    boxText.replace(boxText.find('\n'), 1, "\\n");
    EXPECT_NE(run.traces.find("L\"" + boxText + "\\n\\n  "), std::string::npos) << run.traces;
  }
  if (c.standard.error) {
    EXPECT_NE(visible(run.shown).find(failure), std::string::npos) << run.shown;
  } else {
    EXPECT_EQ(run.outcome.err, fromLinux(failure));
  }
}

INSTANTIATE_TEST_SUITE_P(Console, WineConsoleTest, ::testing::ValuesIn(ConsoleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Started by a double-click in a folder whose new files were worked with: the box, and in the
// window the line that says how to write over them.
TEST(WineConsole, KeptNewFilesSayHowToOverwriteThem) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  program::writeFile(directory / "VELTGEO.DAT", sample::Bytes(10, 'x'));
  const AtConsole run = runAtConsole(directory.path(), {true, true, true});
  EXPECT_EQ(run.outcome.status, 106);
  EXPECT_NE((run.shown + run.outcome.err).find(BoxTrace), std::string::npos) << run.shown;
  const std::string report = expected::failureReport(106, "0407", "VELTGEO.DAT", expected::holdsDataNotFrom("D-VELT-G.KZL").c_str());
  // Compared without line ends: the window wraps a line longer than its 80 columns.
  std::string shown = visible(run.shown);
  std::erase(shown, '\n');
  std::string wanted = report + expected::HowToOverwrite;
  std::erase(wanted, '\n');
  EXPECT_NE(shown.find(wanted), std::string::npos) << run.shown;
  EXPECT_EQ(program::readFile(directory / "VELTGEO.DAT"), sample::Bytes(10, 'x'));
}

// Ctrl+C typed in the program's own window: the run ends at a line end with 255, and the
// window stays until Enter is pressed, holding the folder no more.
TEST(WineConsole, CtrlCInTheOwnWindowEndsTheRunAndTheWindowWaits) {
  program::TempDir directory;
  sample::Sizes sizes = sample::smallSizes();
  sizes.entries = 200000;  // long enough a run for the break to arrive in the middle
  sample::writeOldFiles(directory.path(), sizes);
  program::Outcome checked;
  const AtConsole run = runAtConsole(directory.path(), {true, true, true}, "\x03", {}, [&] {
    program::Options options;
    options.arguments = {"--check"};
    checked = program::run(directory.path(), options);
  });
  EXPECT_EQ(run.outcome.status, 255);
  EXPECT_TRUE(run.waitedForKey);
  EXPECT_EQ(checked.status, 0) << "the window still holds the folder: " << checked.err;
  EXPECT_EQ(visible(run.shown).find("Konversion abgeschlossen"), std::string::npos) << run.shown;
}

// Folders dropped on the program: each is converted in the one window, which is retitled at the
// end and waits once, after the last folder.
TEST(WineConsole, SeveralFoldersInTheOwnWindowWaitOnceAtTheEnd) {
  program::TempDir directory;
  const sample::Sizes sizes = sample::smallSizes();
  for (const char* name : {"a", "b"}) {
    fs::create_directory(directory / name);
    sample::writeOldFiles(directory / name, sizes);
  }
  const AtConsole run = runAtConsole(directory.path(), {true, true, true}, "", {"a", "b"});
  EXPECT_EQ(run.outcome.status, 0);
  EXPECT_TRUE(run.waitedForKey);
  EXPECT_EQ(titles(run.shown).size(), 2u) << run.shown;
  const std::string shown = visible(run.shown);
  const std::string report = expected::completeReport(sizes);
  EXPECT_EQ(shown.rfind("Ordner: a\n" + report + "\nOrdner: b\n" + report, 0), 0u) << shown;
  const std::string prompt = "Zum Beenden die Eingabetaste";
  ASSERT_NE(shown.find(prompt), std::string::npos) << shown;
  EXPECT_EQ(shown.find(prompt), shown.rfind(prompt)) << "more than one wait: " << shown;
}

// A failure among several folders dropped on the program: the box names the folder above the
// report, and after it the window stays with the folders done, until Enter. Neither the failed
// folder nor the one done before is held meanwhile.
TEST(WineConsole, FailureAmongSeveralFoldersNamesTheFolderAndTheWindowStays) {
  program::TempDir directory;
  const sample::Sizes sizes = sample::smallSizes();
  for (const char* name : {"a", "b", "c"}) {
    fs::create_directory(directory / name);
    sample::writeOldFiles(directory / name, sizes);
  }
  fs::remove(directory / "b" / "D-VELT.DAT");
  program::Outcome verified;
  program::Outcome checked;
  const AtConsole run = runAtConsole(directory.path(), {true, true, true}, "", {"a", "b", "c"}, [&] {
    program::Options options;
    options.arguments = {"--verify", "a"};
    verified = program::run(directory.path(), options);
    options.arguments = {"--check", "b"};
    checked = program::run(directory.path(), options);
  });
  EXPECT_EQ(run.outcome.status, 2);
  EXPECT_TRUE(run.waitedForKey);
  const std::string& all = run.traces;
  EXPECT_NE(all.find(BoxTrace), std::string::npos) << all;
  // The folder's line, the report, and after an empty line what to do (wine's trace writes ü as \00fc).
  EXPECT_NE(all.find("L\"Ordner: b\\nRuntime error 002 at 0001:0101.\\n  D-VELT.DAT: Datei nicht gefunden\\n\\n"
                     "  Die fehlende Datei aus der Sicherung zur\\00fcckholen oder in den Ordner kopieren.\","),
            std::string::npos)
      << all;
  const std::string shown = visible(run.shown);
  const std::string report = expected::completeReport(sizes);
  EXPECT_EQ(shown.rfind("Ordner: a\n" + report + "\nOrdner: b\n" + expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound)), 0), 0u) << shown;
  EXPECT_NE(shown.find("  Zum Beenden die Eingabetaste dr\xC3\xBC" "cken\n"), std::string::npos) << shown;
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_EQ(checked.status, 2) << checked.err;
}

}  // namespace
