// The real program over generated archives, one table row per way a run can go: its standard
// output and standard error byte for byte, its exit status, every new file, and the old files
// unchanged.
#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "convert/records.h"
#include "expected.h"
#include "files/record_loop.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;
using sample::Bytes;

std::string asFile(const Bytes& bytes) { return "file:" + std::string(bytes.begin(), bytes.end()); }

constexpr const char* AbortLines = "  FEHLER!\n  Datei nicht gefunden\nKonversion wird abgebrochen\n";

struct Case {
  const char* name;
  // Applied to the directory after the sample archive is written.
  std::function<void(const fs::path&, sample::Sizes&)> prepare;
  program::Options options;
  int reportLines;       // how many lines of the complete report come out
  std::string moreOut;   // what follows them on standard output
  std::string err;
  int status;
  int completeFiles;  // the first this many new files are complete
  // New files that end part-way: the expected content from the complete content.
  std::map<std::string, std::function<Bytes(const Bytes&)>> partial = {};
};

std::string lowerCase(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

void removeFile(const fs::path& directory, const char* name) { fs::remove(directory / name); }

void chmodFile(const fs::path& path, mode_t mode) { ASSERT_EQ(chmod(path.c_str(), mode), 0); }

void appendBytes(const fs::path& path, const Bytes& more) {
  Bytes bytes = program::readFile(path);
  bytes.insert(bytes.end(), more.begin(), more.end());
  program::writeFile(path, bytes);
}

std::function<Bytes(const Bytes&)> prefix(std::size_t length) {
  return [length](const Bytes& complete) { return Bytes(complete.begin(), complete.begin() + length); };
}

std::function<Bytes(const Bytes&)> withoutLast(std::size_t length) {
  return [length](const Bytes& complete) { return Bytes(complete.begin(), complete.end() - length); };
}

const program::Options AsUnprivileged = [] {
  program::Options options;
  options.unprivileged = true;
  return options;
}();

program::Options limitFileSize(long bytes) {
  program::Options options;
  options.fileSizeLimit = bytes;
  return options;
}

program::Options withArguments(std::vector<std::string> arguments, program::Options options = {}) {
  options.arguments = std::move(arguments);
  return options;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case Cases[] = {
    {"CompleteRun", nullptr, {}, 38, "", "", 0, 9},
    {"ExistingLongerNewFilesAreTruncated",
     [](const fs::path& d, sample::Sizes&) {
       for (const auto& file : expected::NewFiles) program::writeFile(d / file.name, Bytes(20000, 0xEE));
     },
     {}, 38, "", "", 0, 9},
    {"EmptyOldFiles",
     [](const fs::path& d, sample::Sizes& sizes) {
       sizes = sample::Sizes{};
       for (const auto& file : sample::OldFiles) program::writeFile(d / file.name, {});
     },
     {}, 38, "", "", 0, 9},
    {"ReadOnlyOldFilesConvert",
     [](const fs::path& d, sample::Sizes&) {
       for (const auto& file : sample::OldFiles) chmodFile(d / file.name, 0444);
     },
     AsUnprivileged, 38, "", "", 0, 9},
    {"MissingIndexAbortsEarly", [](const fs::path& d, sample::Sizes&) { removeFile(d, "D-VELT.INX"); }, {}, 5,
     AbortLines, "", 1, 0},
    {"UnreadableIndexAbortsEarly", [](const fs::path& d, sample::Sizes&) { chmodFile(d / "D-VELT.INX", 0); },
     AsUnprivileged, 5, AbortLines, "", 1, 0},
    {"MissingEntries", [](const fs::path& d, sample::Sizes&) { removeFile(d, "D-VELT.DAT"); }, {}, 10, "",
     expected::failureReport(2, "0101", "D-VELT.DAT", expected::NotFound), 2, 1},
    {"UnreadableNotes", [](const fs::path& d, sample::Sizes&) { chmodFile(d / "D-VELT.TEX", 0); },
     AsUnprivileged, 15, "", expected::failureReport(13, "0101", "D-VELT.TEX", expected::NoAccess), 13, 2},
    {"MissingStorageIndex", [](const fs::path& d, sample::Sizes&) { removeFile(d, "D-VELT.FRE"); }, {}, 20, "",
     expected::failureReport(2, "0101", "D-VELT.FRE", expected::NotFound), 2, 3},
    {"MissingRegister", [](const fs::path& d, sample::Sizes&) { removeFile(d, "D-VELT.RGS"); }, {}, 34, "",
     expected::failureReport(2, "0301", "D-VELT.RGS", expected::NotFound), 2, 8},
    {"IndexEndsInPartRecord", [](const fs::path& d, sample::Sizes&) { appendBytes(d / "D-VELT.INX", {1, 2, 3}); },
     {}, 6, "", expected::failureReport(100, "0104", "D-VELT.INX", expected::PartRecord), 100, 1},
    {"KeywordIndexEndsInPartRecord",
     [](const fs::path& d, sample::Sizes&) { appendBytes(d / "D-VELT.FSD", Bytes(63, 7)); }, {}, 26, "",
     expected::failureReport(100, "0104", "D-VELT.FSD", expected::PartRecord), 100, 4, {{"VELTFAST.DAT", withoutLast(64)}}},
    {"NewRecordFileCannotBeCreated", [](const fs::path& d, sample::Sizes&) { fs::create_directory(d / "VELTTEXT.DAT"); },
     {}, 15, "", expected::failureReport(21, "0102", "VELTTEXT.DAT", expected::IsADirectory), 21, 2},
    {"NewCopyCannotBeCreated", [](const fs::path& d, sample::Sizes&) { fs::create_directory(d / "VELTGEO.DAT"); }, {},
     30, "", expected::failureReport(21, "0302", "VELTGEO.DAT", expected::IsADirectory), 21, 6},
    {"CopyOntoFullDisk",
     [](const fs::path& d, sample::Sizes&) { fs::create_symlink("/dev/full", d / "VELTINH.DAT"); }, {}, 33, "",
     expected::failureReport(28, "0305", "VELTINH.DAT", expected::DiskFull), 28, 7},
    // A new name that already leads to an old file would destroy it: refused before it is touched.
    {"NewNameHardLinkedToItsOldFile",
     [](const fs::path& d, sample::Sizes&) { fs::create_hard_link(d / "D-VELT.INX", d / "VELTINX.DAT"); }, {}, 5, "",
     expected::failureReport(102, "0102", "VELTINX.DAT", expected::sameFileAs("D-VELT.INX").c_str()), 102, 0},
    {"NewNameSymlinkedToItsOldFile",
     [](const fs::path& d, sample::Sizes&) { fs::create_symlink("D-VELT.QEL", d / "VELTQUEL.DAT"); }, {}, 28, "",
     expected::failureReport(102, "0302", "VELTQUEL.DAT", expected::SymbolicLink), 102, 5},
    {"NewNameHardLinkedToALaterStepsOldFile",
     [](const fs::path& d, sample::Sizes&) { fs::create_hard_link(d / "D-VELT.RGS", d / "VELTINX.DAT"); }, {}, 5, "",
     expected::failureReport(102, "0102", "VELTINX.DAT", expected::sameFileAs("D-VELT.RGS").c_str()), 102, 0},
    {"NewNameSymlinkedToAnEarlierStepsOldFile",
     [](const fs::path& d, sample::Sizes&) { fs::create_symlink("D-VELT.DAT", d / "VELTREGS.DAT"); }, {}, 34, "",
     expected::failureReport(102, "0302", "VELTREGS.DAT", expected::SymbolicLink), 102, 8},
    // An existing new file that its owner may write but not read is replaced, as a copy would.
    {"WriteOnlyNewFileIsReplaced",
     [](const fs::path& d, sample::Sizes&) {
       program::writeFile(d / "VELTTEXT.DAT", Bytes(5000, 0xEE));
       ASSERT_EQ(chown((d / "VELTTEXT.DAT").c_str(), program::unprivilegedUid(), static_cast<gid_t>(-1)), 0);
       chmodFile(d / "VELTTEXT.DAT", 0200);
     },
     AsUnprivileged, 38, "", "", 0, 9},
    // Old names in another letter case, as copies from a CD or a FAT stick often have them.
    {"OldNamesInLowerCase",
     [](const fs::path& d, sample::Sizes&) {
       for (const auto& file : sample::OldFiles) fs::rename(d / file.name, d / lowerCase(file.name));
     },
     {}, 38, "", "", 0, 9},
    {"ExactNameWinsOverACaseVariant",
     [](const fs::path& d, sample::Sizes&) { program::writeFile(d / "d-velt.dat", Bytes(141 * 3, 0x33)); }, {}, 38,
     "", "", 0, 9},
    {"SeveralCaseVariantsAndNoExactName",
     [](const fs::path& d, sample::Sizes&) {
       fs::rename(d / "D-VELT.DAT", d / "d-velt.dat");
       fs::copy_file(d / "d-velt.dat", d / "D-Velt.Dat");
     },
     {}, 10, "", expected::failureReport(2, "0101", "D-VELT.DAT", expected::AmbiguousName), 2, 1},
    {"NewNameLinkedToAnOldFileInLowerCase",
     [](const fs::path& d, sample::Sizes&) {
       fs::rename(d / "D-VELT.RGS", d / "d-velt.rgs");
       fs::create_hard_link(d / "d-velt.rgs", d / "VELTINX.DAT");
     },
     {}, 5, "", expected::failureReport(102, "0102", "VELTINX.DAT", expected::sameFileAs("d-velt.rgs").c_str()), 102, 0},
    // 3000 bytes hold 18 entries of 161 bytes and 102 bytes of the 19th.
    {"RecordWriteCutByFileSizeLimit", nullptr, limitFileSize(3000), 11, "", expected::failureReport(101, "0105", "VELTDATA.DAT", expected::CutShort),
     101, 1, {{"VELTDATA.DAT", prefix(3000)}}},
    // 5000 bytes hold all but the subject keywords, of which the first 5000 bytes get through.
    {"CopyCutByFileSizeLimit", nullptr, limitFileSize(5000), 33, "", expected::failureReport(101, "0305", "VELTINH.DAT", expected::CutShort), 101, 7,
     {{"VELTINH.DAT", prefix(5000)}}},
    // Only a lone --help or --version has a meaning; any other arguments are ignored.
    {"HelpWithAnotherArgumentConverts", nullptr, withArguments({"--help", "extra"}), 38, "", "", 0, 9},
    {"ArgumentBeforeHelpConverts", nullptr, withArguments({"extra", "--help"}), 38, "", "", 0, 9},
    {"VersionTwiceConverts", nullptr, withArguments({"--version", "--version"}), 38, "", "", 0, 9},
    // Any other lone argument names the archive folder: one that leads to no folder ends the run
    // before the banner, and the current directory is never converted instead.
    {"LoneOtherArgumentNamesAFolder", nullptr, withArguments({"-h"}), 0, "",
     expected::failureReport(2, "0403", "-h", expected::NotFound), 2, 0},
    {"FolderArgumentThatIsAFile", nullptr, withArguments({"D-VELT.INX"}), 0, "",
     expected::failureReport(20, "0403", "D-VELT.INX", expected::NotADirectory), 20, 0},
    {"FolderArgumentWithoutAccess",
     [](const fs::path& d, sample::Sizes&) {
       fs::create_directory(d / "locked");
       chmodFile(d / "locked", 0);
     },
     withArguments({"locked"}, AsUnprivileged), 0, "", expected::failureReport(13, "0403", "locked", expected::NoAccess),
     13, 0},
};

// Records per block of the record loop: as many old records as fit in its buffer.
constexpr std::uint64_t IndexPerBlock = velt::BlockBytes / velt::OldIndexSize;
constexpr std::uint64_t EntriesPerBlock = velt::BlockBytes / velt::OldEntrySize;

constexpr long WriteCutLimit = static_cast<long>(2 * EntriesPerBlock * velt::NewEntrySize + velt::NewEntrySize / 2);
constexpr long CopyCutLimit = static_cast<long>(velt::BlockBytes + velt::BlockBytes / 3);

std::function<void(const fs::path&, sample::Sizes&)> resized(std::function<void(sample::Sizes&)> change) {
  return [change](const fs::path& d, sample::Sizes& sizes) {
    change(sizes);
    sample::writeOldFiles(d, sizes);
  };
}

const Case BlockCases[] = {
    {"RecordsOverSeveralBlocks", resized([](sample::Sizes& s) {
       s.index = 3 * IndexPerBlock + 1;
       s.entries = 2 * EntriesPerBlock;
       s.notes = 2000;
       s.free = 40000;
       s.keywords = 3000;
     }),
     {}, 38, "", "", 0, 9},
    {"OneBlockAndAPartRecord",
     [](const fs::path& d, sample::Sizes& sizes) {
       sizes.index = IndexPerBlock;
       sample::writeOldFiles(d, sizes);
       appendBytes(d / "D-VELT.INX", {9});
     },
     {}, 6, "", expected::failureReport(100, "0104", "D-VELT.INX", expected::PartRecord), 100, 1},
    {"PartRecordAfterSeveralBlocks",
     [](const fs::path& d, sample::Sizes& sizes) {
       sizes.entries = 2 * EntriesPerBlock + 5;
       sample::writeOldFiles(d, sizes);
       appendBytes(d / "D-VELT.DAT", Bytes(140, 1));
     },
     {}, 11, "", expected::failureReport(100, "0104", "D-VELT.DAT", expected::PartRecord), 100, 2},
    // Two blocks of new entries and a part-record of the third fit under the limit.
    {"WriteCutInTheMiddleOfABlock", resized([](sample::Sizes& s) { s.entries = 3 * EntriesPerBlock; }),
     limitFileSize(WriteCutLimit), 11, "", expected::failureReport(101, "0105", "VELTDATA.DAT", expected::CutShort),
     101, 1, {{"VELTDATA.DAT", prefix(WriteCutLimit)}}},
    // The copies over one whole block, and over two blocks and a bit.
    {"CopiesOverSeveralBlocks", resized([](sample::Sizes& s) {
       s.geographic = velt::BlockBytes;
       s.subjects = 2 * velt::BlockBytes + 100;
       s.registry = velt::BlockBytes - 1;
     }),
     {}, 38, "", "", 0, 9},
    // The limit ends the second block of the subject keywords part-way: a short write.
    {"CopyCutInTheMiddleOfABlock", resized([](sample::Sizes& s) { s.subjects = 3 * velt::BlockBytes; }),
     limitFileSize(CopyCutLimit), 33, "", expected::failureReport(101, "0305", "VELTINH.DAT", expected::CutShort),
     101, 7, {{"VELTINH.DAT", prefix(CopyCutLimit)}}},
};

class RunTest : public ::testing::TestWithParam<Case> {};

TEST_P(RunTest, EndsAsExpected) {
  const Case& c = GetParam();
  program::TempDir directory;
  sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(directory.path(), sizes);
  if (c.prepare) c.prepare(directory.path(), sizes);
  const auto before = program::snapshot(directory.path());

  const program::Outcome outcome = program::run(directory.path(), c.options);

  const std::string report = expected::completeReport(sizes);
  EXPECT_EQ(outcome.out, expected::firstLines(report, c.reportLines) + c.moreOut);
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(outcome.status, c.status);

  auto after = program::snapshot(directory.path());
  int index = 0;
  for (const auto& file : expected::NewFiles) {
    const auto complete = expected::newFileBytes(file.name, sizes);
    const auto partial = c.partial.find(file.name);
    if (index++ < c.completeFiles) {
      EXPECT_EQ(after[file.name], asFile(complete)) << file.name << " is not complete";
    } else if (partial != c.partial.end()) {
      EXPECT_EQ(after[file.name], asFile(partial->second(complete))) << file.name;
    } else {
      EXPECT_EQ(after.count(file.name), before.count(file.name)) << file.name << " was created";
      if (before.count(file.name)) {
        EXPECT_EQ(after[file.name], before.at(file.name)) << file.name << " was touched";
      }
    }
    after.erase(file.name);
  }
  // What is left are the old files: unchanged, and nothing else has appeared.
  for (const auto& [name, content] : before) {
    if (after.count(name)) {
      EXPECT_EQ(after[name], content) << name << " was changed";
    }
  }
  for (const auto& [name, content] : after) EXPECT_TRUE(before.count(name)) << name << " appeared";
}

INSTANTIATE_TEST_SUITE_P(Program, RunTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Blocks, RunTest, ::testing::ValuesIn(BlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A lone --help or --version in a directory holding a complete old archive and a new file of an
// earlier run: the answer on standard output, status 0, and not one file created or changed.
std::string answerTo(const char* argument) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  program::writeFile(directory / "VELTDATA.DAT", Bytes(300, 0xEE));
  const auto before = program::snapshot(directory.path());
  const auto outcome = program::run(directory.path(), withArguments({argument}));
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(program::snapshot(directory.path()), before) << "a file was created or changed";
  return outcome.out;
}

TEST(Arguments, LoneVersionShowsTheVersion) { EXPECT_EQ(answerTo("--version"), "veltconv " VELTCONV_VERSION "\n"); }

TEST(Arguments, LoneHelpShowsTheUsage) {
  const std::string out = answerTo("--help");
  EXPECT_EQ(out.rfind("Usage: veltconv [DIRECTORY]\n", 0), 0u) << out;
  for (const char* part : {"--help", "--version", "current directory", "DIRECTORY", "man veltconv"}) {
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
  EXPECT_EQ(outcome.out, expected::firstLines(expected::completeReport(sizes), 29));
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
  const std::string report = expected::firstLines(expected::completeReport(sizes), 10);
  EXPECT_EQ(program::readFile(directory / "VELTDATA.DAT"), Bytes(report.begin(), report.end()));
  EXPECT_EQ(program::readFile(directory / "VELTINX.DAT"), expected::newFileBytes("VELTINX.DAT", sizes));
}

// Old and new files that are FIFOs: the old file is read to its true end however it arrives,
// and a new file reaches the reader of its FIFO.
TEST(Fifos, OldFileInSmallPiecesAndNewFileToAReader) {
  program::TempDir directory;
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
