// New files that hold other data, through the real program: --overwrite moves them aside, a file
// changed after the comparison is kept, the check tells the truth; and at a terminal, the
// question that takes the place of the wait (j converts anew, keeping the changed files; n
// changes nothing), and for a person who cannot be asked, the command that would.
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected.h"
#include "fault_library.h"
#include "fault_log.h"
#include "kept_files_cases.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using sample::Bytes;

std::string asIs(const std::string& text) { return text; }

TEST(KeptFiles, OverwriteMovesThemIntoASicherungFolder) { kept_files::expectOverwriteMoves(asIs, true); }
TEST(KeptFiles, ChangedAfterTheComparisonIsKeptAtItsStep) { kept_files::expectChangesAfterComparisonKept(asIs); }
TEST(KeptFiles, CheckOfARunThatEndsWith106) { kept_files::expectCheckTellsTheTruth(asIs); }
TEST(KeptFiles, ReportNamesTheFileAsFound) { kept_files::expectNameAsFound(asIs); }

const Bytes OtherData(300, 'W');

// The program with standard error (and, where a person is to answer, standard input) on a
// terminal of its own, in the foreground; what the terminal shows, with its line ends as "\n".
struct AtTerminal {
  int master = -1;
  program::Child child;
  std::string shown;
  AtTerminal(const fs::path& directory, std::vector<std::string> arguments, bool inputToo,
             program::Options options = {}) {
    int slave = -1;
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    options.arguments = std::move(arguments);
    options.inChild = [slave, inputToo] {
      setsid();
      if (inputToo) dup2(slave, STDIN_FILENO);
      dup2(slave, STDERR_FILENO);
    };
    child = program::start(directory, options);
    close(slave);
  }
  ~AtTerminal() { close(master); }
  // Reads until the terminal shows this, or 30 seconds have passed, or the terminal is closed.
  void readUntil(const std::string& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    char buffer[512];
    while (text().find(wanted) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{master, POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
        ADD_FAILURE() << "no " << wanted << " within 30 s; shown: " << text();
        return;
      }
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) return;
      shown.append(buffer, static_cast<std::size_t>(got));
    }
  }
  std::string text() const {
    std::string plain = shown;
    std::erase(plain, '\r');
    return plain;
  }
  program::Outcome finish() {
    auto outcome = program::finish(child);
    readUntil("\x01never");  // the rest, to the terminal's end
    return outcome;
  }
};

constexpr const char* Question =
    "  Neu konvertieren? Ge\xC3\xA4nderte Dateien kommen in einen Sicherungsordner. [j/N] ";

std::string report106(const char* file, const char* oldName) {
  return expected::failureReport(106, "0407", file, expected::holdsDataNotFrom(oldName).c_str());
}

// The answer at the question: j (or ja, in any case) converts anew, the changed file moved into
// a Sicherung- folder, and a file changed while the question waited is judged anew; anything
// else, and the end of input, change nothing.
TEST(KeptFilesAtATerminal, TheQuestionTakesThePlaceOfTheWait) {
  struct Row {
    const char* typed;
    bool yes;
  };
  const Row rows[] = {{"j\n", true}, {"JA\n", true}, {"n\n", false}, {"\n", false}, {"\x04", false}, {"ja bitte\n", false}};
  const auto fresh = kept_files::freshConversion();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    program::TempDir archive;
    sample::writeOldFiles(archive.path(), sample::smallSizes());
    program::writeFile(archive / "VELTGEO.DAT", OtherData);
    const auto before = program::snapshot(archive.path());
    AtTerminal terminal(archive.path(), {}, true);
    terminal.readUntil(Question);
    EXPECT_EQ(terminal.text(), report106("VELTGEO.DAT", "D-VELT-G.KZL") + Question);
    // Meanwhile another new file gets other data: a new run judges it anew.
    program::writeFile(archive / "VELTFREE.DAT", OtherData);
    ASSERT_EQ(write(terminal.master, row.typed, std::strlen(row.typed)), static_cast<ssize_t>(std::strlen(row.typed)));
    const auto outcome = terminal.finish();
    if (!row.yes) {
      EXPECT_EQ(outcome.status, 106);
      auto now = program::snapshot(archive.path());
      now.erase("VELTFREE.DAT");
      EXPECT_EQ(now, before);
      continue;
    }
    EXPECT_EQ(outcome.status, 0) << terminal.text();
    const std::string folder = kept_files::keepFolderIn(archive.path());
    // One banner; the moves after it.
    const std::string report = expected::completeReport(sample::smallSizes());
    const std::string banner = expected::firstLines(report, 3);
    EXPECT_EQ(outcome.out, banner + "  VELTFREE.DAT wird verschoben nach " + folder + "\n  VELTGEO.DAT wird verschoben nach " +
                               folder + "\n" + report.substr(banner.size()));
    const std::string kept = "file:" + std::string(OtherData.begin(), OtherData.end());
    EXPECT_EQ(program::snapshot(archive / folder), (std::map<std::string, std::string>{{"VELTFREE.DAT", kept}, {"VELTGEO.DAT", kept}}));
    auto rest = program::snapshot(archive.path());
    rest.erase(folder);
    EXPECT_EQ(rest, fresh);
  }
}

// A break that comes while the report is written, after the question's first look for one, ends
// the run with the report's status: the question is not asked, and nothing is touched.
TEST(KeptFilesAtATerminal, ABreakWhileTheReportIsWrittenAsksNothing) {
  if (program::emulated()) GTEST_SKIP() << "the fault library needs the host's program";
  program::TempDir archive;
  sample::writeOldFiles(archive.path(), sample::smallSizes());
  program::writeFile(archive / "VELTGEO.DAT", OtherData);
  const auto before = program::snapshot(archive.path());
  // The report's first line is the run's first write to standard error.
  program::TempDir scratch;
  const fs::path log = scratch / "calls";
  {
    AtTerminal logged(archive.path(), {}, true, fault_library::preloaded({}, {"FAULT_LOG=" + log.string()}));
    logged.readUntil(Question);
    ASSERT_EQ(write(logged.master, "n\n", 2), 2);
    ASSERT_EQ(logged.finish().status, 106);
  }
  long reportWrite = 0;
  for (const fault_log::Call& call : fault_log::readLog(log))
    if (reportWrite == 0 && call.name == "write" && call.handle == STDERR_FILENO) reportWrite = call.number;
  ASSERT_NE(reportWrite, 0);
  const fs::path marker = scratch / "held";
  const program::Options held = fault_library::preloaded(
      {}, {"FAULT_HOLD_AT=" + std::to_string(reportWrite), "FAULT_HOLD=" + marker.string()});
  AtTerminal terminal(archive.path(), {}, true, held);
  for (int i = 0; i < 5000 && !fs::exists(marker); ++i) usleep(1000);
  ASSERT_TRUE(fs::exists(marker));
  kill(terminal.child.pid, SIGINT);
  fs::remove(marker);
  // Without a question the run ends by itself; the terminal then closes.
  terminal.readUntil("\x01never");
  EXPECT_EQ(terminal.text().find(Question), std::string::npos) << terminal.text();
  if (terminal.text().find(Question) != std::string::npos) {
    ASSERT_EQ(write(terminal.master, "n\n", 2), 2);
  }
  EXPECT_EQ(terminal.finish().status, 106);
  EXPECT_EQ(program::snapshot(archive.path()), before);
}

// Where a person reads standard error but standard input is no terminal, nobody is asked: the
// advice names the command, with the folder as it was given (quoted for the shell) or none
// where the run was started in the folder.
TEST(KeptFilesAtATerminal, NobodyToAskIsToldTheCommand) {
  struct Row {
    std::vector<std::string> arguments;
    const char* command;
  };
  const Row rows[] = {{{}, "  veltconv --overwrite"}, {{"Mein Archiv"}, "  veltconv --overwrite 'Mein Archiv'"}};
  for (const Row& row : rows) {
    program::TempDir start;
    const fs::path archive = row.arguments.empty() ? start.path() : start / row.arguments[0];
    fs::create_directories(archive);
    sample::writeOldFiles(archive, sample::smallSizes());
    program::writeFile(archive / "VELTGEO.DAT", OtherData);
    AtTerminal terminal(start.path(), row.arguments, false);
    const auto outcome = terminal.finish();
    EXPECT_EQ(outcome.status, 106);
    EXPECT_EQ(terminal.text(), report106("VELTGEO.DAT", "D-VELT-G.KZL") +
                                   "  Nichts wurde ge\xC3\xA4ndert. Neu konvertieren, ge\xC3\xA4nderte Dateien bleiben in einem\n"
                                   "  Sicherungsordner erhalten:\n" +
                                   row.command + "\n");
    EXPECT_EQ(program::readFile(archive / "VELTGEO.DAT"), OtherData);
  }
}

// The check at a terminal names the way on after its verdict.
TEST(KeptFilesAtATerminal, CheckNamesTheWayOn) {
  program::TempDir archive;
  sample::writeOldFiles(archive.path(), sample::smallSizes());
  program::writeFile(archive / "VELTGEO.DAT", OtherData);
  AtTerminal terminal(archive.path(), {"--check"}, true);
  const auto outcome = terminal.finish();
  EXPECT_EQ(outcome.status, 106);
  EXPECT_NE(outcome.out.rfind("Konversion w\xC3\xBCrde mit Fehlernummer 106 scheitern\n"), std::string::npos);
  EXPECT_EQ(terminal.text(),
            "  Mit --overwrite kommen ge\xC3\xA4nderte Dateien in einen Sicherungsordner:\n  veltconv --overwrite\n");
}

// An export in a folder that was never converted says to convert it first, with the command.
TEST(KeptFilesAtATerminal, ExportBeforeAConversionSaysToConvertFirst) {
  program::TempDir start;
  fs::create_directory(start / "Archiv");
  sample::writeOldFiles(start / "Archiv", sample::smallSizes());
  AtTerminal terminal(start.path(), {"--export", "Archiv"}, false);
  const auto outcome = terminal.finish();
  EXPECT_EQ(outcome.status, 2);
  const std::string shown = terminal.text();
  EXPECT_NE(shown.find("  Zuerst konvertieren: veltconv Archiv\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Sicherung zur"), std::string::npos) << shown;
}

}  // namespace
