// The real program over generated archives: the rows of the table of whole runs
// (run_cases.h), then the arguments, the copy line of a huge file, the wait at a terminal,
// links that lead elsewhere, and FIFOs.
#include <string>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "program.h"
#include "run_cases.h"

namespace {

std::string asLinuxWritesIt(const std::string& text) { return text; }

class RunTest : public ::testing::TestWithParam<run_cases::Case> {};

TEST_P(RunTest, EndsAsExpected) {
  const run_cases::Case& c = GetParam();
  if (c.notOnLinux) GTEST_SKIP() << c.notOnLinux;
  run_cases::runCase(c, run_cases::Runner::Linux, asLinuxWritesIt);
}

INSTANTIATE_TEST_SUITE_P(Program, RunTest, ::testing::ValuesIn(run_cases::programCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Blocks, RunTest, ::testing::ValuesIn(run_cases::blockCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

namespace fs = std::filesystem;
using run_cases::withArguments;
using sample::Bytes;

// A lone --help or --version in a directory holding a complete old archive and a new file of an
// earlier run: the answer on standard output, status 0, and not one file created or changed.
std::string answerTo(const char* argument) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  program::writeFile(directory / "VELTDATA.DAT", Bytes(300, 0xEE));
  const auto before = program::snapshot(directory.path());
  program::Options options = withArguments({argument});
  options.environment = {"LC_ALL=C", "LC_MESSAGES=", "LANG="};
  const auto outcome = program::run(directory.path(), options);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(program::snapshot(directory.path()), before) << "a file was created or changed";
  return outcome.out;
}

TEST(Arguments, LoneVersionShowsTheVersion) {
  const std::string out = answerTo("--version");
  EXPECT_EQ(out.rfind("veltconv " VELTCONV_VERSION "\nCopyright 2026 the veltconv authors\n", 0), 0u) << out;
}

TEST(Arguments, LoneHelpShowsTheUsage) {
  const std::string out = answerTo("--help");
  EXPECT_EQ(out.rfind("Usage: veltconv [--] [FOLDER...]\n", 0), 0u) << out;
  for (const char* part : {"--help", "--version", "current folder", "FOLDER", "man veltconv"}) {
    EXPECT_NE(out.find(part), std::string::npos) << "no \"" << part << "\" in:\n" << out;
  }
  // Console lines: each ends in a line feed alone and fits a terminal of 80 columns.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(out.find('\r'), std::string::npos);
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 80u) << out.substr(start, end - start);
  }
}

// The archive folder as the one argument: the run works there exactly as if started there, and
// the directory it was started in stays as it was.
TEST(Arguments, FolderArgumentConvertsThatFolder) {
  program::TempDir started;
  program::TempDir archive;
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive.path(), sizes);
  sample::writeOldFiles(started.path(), sample::Sizes{});
  const auto before = program::snapshot(started.path());
  const auto outcome = program::run(started.path(), withArguments({archive.path().string()}));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, expected::completeReport(sizes));
  for (const auto& file : expected::NewFiles)
    EXPECT_EQ(program::readFile(archive / file.name), expected::newFileBytes(file.name, sizes)) << file.name;
  EXPECT_EQ(program::snapshot(started.path()), before);
}

// The copy line shows the true size of an old file past the 32-bit range; the copy itself is cut
// short by a file-size limit, so that no gigabytes are written.
TEST(CopyLine, ShowsSizesBeyondTwoGibibytes) {
  program::TempDir directory;
  sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(directory.path(), sizes);
  constexpr std::uintmax_t Huge = 3ULL << 30;
  fs::resize_file(directory / "D-VELT.QEL", Huge);  // sparse: no disk space taken
  constexpr long Limit = 1 << 20;
  program::Options options;
  options.fileSizeLimit = Limit;
  const auto outcome = program::run(directory.path(), options);
  sizes.sources = Huge;
  EXPECT_EQ(outcome.out, expected::firstLines(expected::completeReport(sizes), expected::linesUpTo(expected::Step::Sources, expected::CopyLine::Size)));
  EXPECT_NE(outcome.out.find("\nKopiere 3221225472 Bytes ...\n"), std::string::npos);
  // The write at the limit itself is refused: EFBIG, not a short write.
  EXPECT_EQ(outcome.err, expected::failureReport(27, "0305", "VELTQUEL.DAT", expected::TooLarge));
  EXPECT_EQ(outcome.status, 27);
  EXPECT_EQ(fs::file_size(directory / "VELTQUEL.DAT"), static_cast<std::uintmax_t>(Limit));
}

// At a terminal the failure report waits for Enter, like a box waiting for its OK.
TEST(FailureReport, WaitsForEnterAtATerminal) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  fs::remove(directory / "D-VELT.DAT");
  program::Options options;
  options.inChild = [slave] {
    setsid();
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDERR_FILENO);
  };
  program::Child child = program::start(directory.path(), options);
  close(slave);
  std::string shown;
  char buffer[256];
  while (shown.find('\n') == std::string::npos) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    shown.append(buffer, static_cast<std::size_t>(got));
  }
  EXPECT_EQ(shown.substr(0, shown.find('\r')), "Runtime error 002 at 0001:0101.");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int status = 0;
  EXPECT_EQ(waitpid(child.pid, &status, WNOHANG), 0) << "the program did not wait";
  ASSERT_EQ(write(master, "\n", 1), 1);
  const auto outcome = program::finish(child);
  EXPECT_EQ(outcome.status, 2);
  close(master);
}

}  // namespace

namespace {

// A link to the null device keeps working: it is the one place a new file can be sent to
// nowhere. (Links elsewhere are refused: see the prepared-folder tests.)
TEST(NewFileLinks, ToTheNullDeviceIsWrittenThrough) {
  program::TempDir directory;
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(directory.path(), sizes);
  fs::create_symlink("/dev/null", directory / "VELTFREE.DAT");
  const auto outcome = program::run(directory.path());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, expected::completeReport(sizes));
  EXPECT_TRUE(fs::is_symlink(directory / "VELTFREE.DAT"));
}

// Standard output redirected into a new file's name would mix the report into the records.
TEST(NewFileLinks, TheFileStandardOutputWritesToIsRefused) {
  program::TempDir directory;
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(directory.path(), sizes);
  const int output = open((directory / "VELTDATA.DAT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(output, 0);
  program::Options options;
  options.standardOutput = output;
  const auto outcome = program::run(directory.path(), options);
  close(output);
  EXPECT_EQ(outcome.status, 102);
  EXPECT_EQ(outcome.err, expected::failureReport(102, "0102", "VELTDATA.DAT", expected::ConsoleFile));
  const std::string report = expected::firstLines(expected::completeReport(sizes), expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound));
  EXPECT_EQ(program::readFile(directory / "VELTDATA.DAT"), Bytes(report.begin(), report.end()));
  EXPECT_EQ(program::readFile(directory / "VELTINX.DAT"), expected::newFileBytes("VELTINX.DAT", sizes));
}

// Old and new files that are FIFOs: the old file is read to its true end however it arrives,
// and a new file reaches the reader of its FIFO.
TEST(Fifos, OldFileInSmallPiecesAndNewFileToAReader) {
  program::TempDir directory;
  // The user's own folder, which no one else may write: there a FIFO is read as it is.
  fs::permissions(directory.path(), fs::perms(0755));
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(directory.path(), sizes);
  const Bytes entries = program::readFile(directory / "D-VELT.DAT");
  fs::remove(directory / "D-VELT.DAT");
  ASSERT_EQ(mkfifo((directory / "D-VELT.DAT").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((directory / "VELTREGS.DAT").c_str(), 0644), 0);
  std::thread writer([&] {
    const int handle = open((directory / "D-VELT.DAT").c_str(), O_WRONLY);
    for (std::size_t done = 0; done < entries.size(); done += 100) {
      const std::size_t piece = std::min<std::size_t>(100, entries.size() - done);
      if (write(handle, entries.data() + done, piece) != static_cast<ssize_t>(piece)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    close(handle);
  });
  Bytes received;
  std::thread reader([&] {
    const int handle = open((directory / "VELTREGS.DAT").c_str(), O_RDONLY);
    std::uint8_t buffer[4096];
    for (ssize_t got; (got = read(handle, buffer, sizeof buffer)) > 0;) received.insert(received.end(), buffer, buffer + got);
    close(handle);
  });
  const auto outcome = program::run(directory.path());
  writer.join();
  reader.join();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(program::readFile(directory / "VELTDATA.DAT"), expected::newFileBytes("VELTDATA.DAT", sizes));
  EXPECT_EQ(received, expected::newFileBytes("VELTREGS.DAT", sizes));
}

}  // namespace
