// The real program in folders that someone prepared against the user who converts them: links
// among and out of the new names, pre-made new files that others can reach, standard streams
// that lead to old files, old files that change during their step, and the run lock. Each case:
// status, both streams, the new files, and what links and snapshots lead to, untouched.
#include <atomic>
#include <cctype>
#include <chrono>
#include <fstream>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"
#include "held_run.h"
#include "old_file_changes.h"
#include "program.h"
#include "owner_lookup.h"

namespace {

namespace fs = std::filesystem;
using sample::Bytes;

std::string lowerCase(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

void chmodPath(const fs::path& path, mode_t mode) { ASSERT_EQ(chmod(path.c_str(), mode), 0); }

mode_t modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

struct stat statusOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

// Another user's file where the tests run as root; the runner's own otherwise.
void giveToAnotherUser(const fs::path& path) {
  if (geteuid() == 0) {
    ASSERT_EQ(lchown(path.c_str(), program::unprivilegedUid(), program::unprivilegedUid()), 0);
  }
}

program::Options withUmask(mode_t mask, program::Options options = {}) {
  options.inChild = [mask] { umask(mask); };
  return options;
}

// The rows about how an existing new file is written give it data of its own, which the run
// writes over only when told to.
program::Options overwriting(program::Options options = {}) {
  options.arguments = {"--overwrite"};
  return options;
}

const program::Options AsUnprivileged = [] {
  program::Options options;
  options.unprivileged = true;
  return options;
}();

struct Folders {
  fs::path archive;
  fs::path elsewhere;  // another folder: link targets and snapshots
};

struct Case {
  const char* name;
  std::function<void(const Folders&)> prepare;
  program::Options options;
  int status;
  std::string err;
  int reportLines;    // how many lines of the complete report come out on standard output
  int completeFiles;  // the first this many new files are complete under their names
  std::function<void(const Folders&, const sample::Sizes&)> check = nullptr;
  // --overwrite: the new files moved into the Sicherung- folder, in step order, each announced
  // after the banner; the folder holds them with the bytes they had.
  std::vector<std::pair<std::string, Bytes>> moved = {};
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

std::string refused(const char* place, const char* file, const std::string& cause, int number = 102) {
  return expected::failureReport(number, place, file, cause.c_str());
}

const Bytes Profile(300, 'P');

// What an earlier run that stopped part-way left: the first bytes of the conversion's own
// output, which a new run writes over (with --overwrite too, moving nothing).
Bytes ownPrefix(const char* name) {
  const Bytes whole = expected::newFileBytes(name, sample::smallSizes());
  return Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(40, whole.size())));
}

const Case Cases[] = {
    // The administrator converts a folder whose owner linked an old name to a private file and a
    // new name to the administrator's own: the copy is as private as what it copies, and nothing
    // is written through the link.
    // In the user's own folder an old name may lead elsewhere (a work folder of links).
    {"LinksToAPrivateFileAndOutOfTheFolder",
     [](const Folders& f) {
       chmodPath(f.archive, 0755);
       fs::rename(f.archive / "D-VELT.QEL", f.elsewhere / "private");
       chmodPath(f.elsewhere / "private", 0600);
       fs::create_symlink(f.elsewhere / "private", f.archive / "D-VELT.QEL");
       program::writeFile(f.elsewhere / "profile", Profile);
       fs::create_symlink(f.elsewhere / "profile", f.archive / "VELTREGS.DAT");
     },
     withUmask(022), 102, refused("0302", "VELTREGS.DAT", expected::SymbolicLink), 34, 8,
     [](const Folders& f, const sample::Sizes&) {
       EXPECT_EQ(modeOf(f.archive / "VELTQUEL.DAT"), 0600u);
       EXPECT_EQ(program::readFile(f.elsewhere / "profile"), Profile);
       EXPECT_TRUE(fs::is_symlink(f.archive / "VELTREGS.DAT"));
     }},
    {"LinkToAnOldFileNamesTheLink",
     [](const Folders& f) { fs::create_symlink("D-VELT.INX", f.archive / "VELTINX.DAT"); }, {}, 102,
     refused("0102", "VELTINX.DAT", expected::SymbolicLink), 5, 0},
    {"LinkThatLeadsNowhere",
     [](const Folders& f) { fs::create_symlink(f.elsewhere / "nothing", f.archive / "VELTTEXT.DAT"); }, {}, 102,
     refused("0102", "VELTTEXT.DAT", expected::SymbolicLink), 15, 2,
     [](const Folders& f, const sample::Sizes&) { EXPECT_FALSE(fs::exists(f.elsewhere / "nothing")); }},
    // Devices that may belong to someone else, and a FIFO that nobody reads, whose open would
    // wait for ever: refused without being opened.
    {"LinkToATerminal", [](const Folders& f) { fs::create_symlink("/dev/tty", f.archive / "VELTINX.DAT"); }, {},
     102, refused("0102", "VELTINX.DAT", expected::SymbolicLink), 5, 0},
    {"LinkToAnotherDevice", [](const Folders& f) { fs::create_symlink("/dev/zero", f.archive / "VELTGEO.DAT"); },
     {}, 102, refused("0302", "VELTGEO.DAT", expected::SymbolicLink), 30, 6},
    {"LinkToAFifoNobodyReads",
     [](const Folders& f) {
       ASSERT_EQ(mkfifo((f.elsewhere / "fifo").c_str(), 0666), 0);
       fs::create_symlink(f.elsewhere / "fifo", f.archive / "VELTDATA.DAT");
     },
     {}, 102, refused("0102", "VELTDATA.DAT", expected::SymbolicLink), 10, 1},
    {"LinkToTheConsoleOutput", [](const Folders& f) { fs::create_symlink("/dev/stdout", f.archive / "VELTINX.DAT"); },
     {}, 102, refused("0102", "VELTINX.DAT", expected::SymbolicLink), 5, 0},
    // New names linked to each other: the finished file survives, and so does every other name
    // of a pre-made file (a snapshot), with its own content.
    {"NewNameLinkedToAFinishedNewFile",
     [](const Folders& f) { fs::create_symlink("VELTINX.DAT", f.archive / "VELTFREE.DAT"); }, {}, 102,
     refused("0102", "VELTFREE.DAT", expected::SymbolicLink), 20, 3},
    {"NewNamesHardLinkedToEachOtherAndASnapshot",
     [](const Folders& f) {
       program::writeFile(f.archive / "VELTGEO.DAT", Profile);
       fs::create_hard_link(f.archive / "VELTGEO.DAT", f.archive / "VELTINH.DAT");
       fs::create_hard_link(f.archive / "VELTGEO.DAT", f.elsewhere / "snapshot");
     },
     overwriting(), 0, "", 38, 9,
     [](const Folders& f, const sample::Sizes&) { EXPECT_EQ(program::readFile(f.elsewhere / "snapshot"), Profile); },
     {{"VELTGEO.DAT", Profile}, {"VELTINH.DAT", Profile}}},
    // A pre-made new file that others may read (and, as root, that another user owns) beside a
    // private old file: replaced by a private one of the runner's, the pre-made one untouched.
    {"ReadableNewFileOfAnotherUserBesideAPrivateOldFile",
     [](const Folders& f) {
       chmodPath(f.archive / "D-VELT.QEL", 0600);
       program::writeFile(f.archive / "VELTQUEL.DAT", ownPrefix("VELTQUEL.DAT"));
       chmodPath(f.archive / "VELTQUEL.DAT", 0666);
       giveToAnotherUser(f.archive / "VELTQUEL.DAT");
       fs::create_hard_link(f.archive / "VELTQUEL.DAT", f.elsewhere / "pre-made");
     },
     overwriting(withUmask(022)), 0, "", 38, 9,
     [](const Folders& f, const sample::Sizes&) {
       EXPECT_EQ(modeOf(f.archive / "VELTQUEL.DAT"), 0600u);
       EXPECT_EQ(statusOf(f.archive / "VELTQUEL.DAT").st_uid, geteuid());
       EXPECT_EQ(program::readFile(f.elsewhere / "pre-made"), ownPrefix("VELTQUEL.DAT"));
     }},
    // As root, a private new file of another user, with no other name, beside a private old file:
    // replaced by one of the runner's all the same, never left to the other user by a cut.
    {"PrivateNewFileOfAnotherUser",
     [](const Folders& f) {
       chmodPath(f.archive / "D-VELT.TEX", 0600);
       program::writeFile(f.archive / "VELTTEXT.DAT", ownPrefix("VELTTEXT.DAT"));
       chmodPath(f.archive / "VELTTEXT.DAT", 0600);
       giveToAnotherUser(f.archive / "VELTTEXT.DAT");
     },
     overwriting(withUmask(022)), 0, "", 38, 9,
     [](const Folders& f, const sample::Sizes&) {
       EXPECT_EQ(modeOf(f.archive / "VELTTEXT.DAT"), 0600u);
       EXPECT_EQ(statusOf(f.archive / "VELTTEXT.DAT").st_uid, geteuid());
     }},
    // Only too-wide read access makes the replacement: a file of the runner's that is as private
    // as its old file is cut in place.
    {"OwnPrivateNewFileIsCutInPlace",
     [](const Folders& f) {
       chmodPath(f.archive / "D-VELT.TEX", 0600);
       program::writeFile(f.archive / "VELTTEXT.DAT", ownPrefix("VELTTEXT.DAT"));
       chmodPath(f.archive / "VELTTEXT.DAT", 0600);
       fs::create_symlink(f.archive / "VELTTEXT.DAT", f.elsewhere / "inode");
     },
     overwriting(withUmask(022)), 0, "", 38, 9,
     [](const Folders& f, const sample::Sizes& sizes) {
       EXPECT_EQ(program::readFile(f.elsewhere / "inode"), expected::newFileBytes("VELTTEXT.DAT", sizes));
       EXPECT_EQ(modeOf(f.archive / "VELTTEXT.DAT"), 0600u);
     }},
    // A write-protected new file is still refused, also where it would have been replaced.
    {"WriteProtectedNewFile",
     [](const Folders& f) {
       program::writeFile(f.archive / "VELTTEXT.DAT", Profile);
       chmodPath(f.archive / "VELTTEXT.DAT", 0444);
     },
     AsUnprivileged, 13, refused("0102", "VELTTEXT.DAT", expected::NoAccess, 13), 15, 2,
     [](const Folders& f, const sample::Sizes&) {
       EXPECT_EQ(program::readFile(f.archive / "VELTTEXT.DAT"), Profile);
     }},
    // Every case variant of an old name is protected, also where the old file's own lookup
    // finds them ambiguous; the report names the variant.
    {"NewNameLinkedToOneOfAmbiguousOldNames",
     [](const Folders& f) {
       fs::rename(f.archive / "D-VELT.DAT", f.archive / "d-velt.dat");
       fs::copy_file(f.archive / "d-velt.dat", f.archive / "D-Velt.Dat");
       fs::create_hard_link(f.archive / "D-Velt.Dat", f.archive / "VELTINX.DAT");
     },
     {}, 102, refused("0102", "VELTINX.DAT", expected::sameFileAs("D-Velt.Dat")), 5, 0},
    // A directory in another letter case is no second variant of an old file.
    {"DirectoryBesideACaseVariantOfAnOldName",
     [](const Folders& f) {
       fs::rename(f.archive / "D-VELT.DAT", f.archive / "d-velt.dat");
       fs::create_directory(f.archive / "D-Velt.Dat");
     },
     {}, 0, "", 38, 9},
    // A new file of an earlier try under a lower-case name is written under that name, not left
    // stale beside a new upper-case one; of two such variants neither is chosen.
    {"NewNameOnlyInLowerCase",
     [](const Folders& f) { program::writeFile(f.archive / "veltinx.dat", ownPrefix("VELTINX.DAT")); }, overwriting(), 0, "", 38, 0,
     [](const Folders& f, const sample::Sizes& sizes) {
       EXPECT_EQ(program::readFile(f.archive / "veltinx.dat"), expected::newFileBytes("VELTINX.DAT", sizes));
       EXPECT_FALSE(fs::exists(f.archive / "VELTINX.DAT"));
       for (const auto& file : expected::NewFiles) {
         if (std::string(file.name) == "VELTINX.DAT") continue;
         EXPECT_EQ(program::readFile(f.archive / file.name), expected::newFileBytes(file.name, sizes)) << file.name;
       }
     }},
    {"NewNameInTwoOtherLetterCases",
     [](const Folders& f) {
       program::writeFile(f.archive / "veltinx.dat", Profile);
       program::writeFile(f.archive / "Veltinx.Dat", Profile);
     },
     {}, 0, "", 38, 9,
     [](const Folders& f, const sample::Sizes&) {
       EXPECT_EQ(program::readFile(f.archive / "veltinx.dat"), Profile);
       EXPECT_EQ(program::readFile(f.archive / "Veltinx.Dat"), Profile);
     }},
    // A control character in a name on the report's second line is shown as '?'.
    {"ControlCharactersInAReportedName", nullptr, [] {
       program::Options options;
       options.arguments = {"a\x1b[2J\rb"};
       return options;
     }(), 2, expected::failureReport(2, "0403", "a?[2J?b", expected::FolderNotFound), 0, 0},
};

class PreparedFolderTest : public ::testing::TestWithParam<Case> {};

TEST_P(PreparedFolderTest, EndsAsExpected) {
  const Case& c = GetParam();
  program::TempDir archive;
  program::TempDir elsewhere;
  const Folders folders{archive.path(), elsewhere.path()};
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive.path(), sizes);
  if (c.prepare) c.prepare(folders);
  const auto oldFiles = [&] {
    std::map<std::string, Bytes> files;
    for (const auto& file : sample::OldFiles) files[file.name] = sample::oldFileBytes(file.name, sizes);
    return files;
  }();

  const program::Outcome outcome = program::run(archive.path(), c.options);

  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.err, c.err);
  std::string out = expected::firstLines(expected::completeReport(sizes), c.reportLines);
  if (!c.moved.empty()) {
    std::string folder;
    for (const auto& entry : fs::directory_iterator(archive.path()))
      if (entry.path().filename().string().rfind("Sicherung-", 0) == 0) folder = entry.path().filename().string();
    std::map<std::string, std::string> kept;
    std::string lines;
    for (const auto& [name, bytes] : c.moved) {
      kept[name] = "file:" + std::string(bytes.begin(), bytes.end());
      lines += "  " + name + " wird verschoben nach " + folder + "\n";
    }
    EXPECT_EQ(program::snapshot(archive / folder), kept);
    out.insert(expected::firstLines(out, 3).size(), lines);
  }
  EXPECT_EQ(outcome.out, out);
  int index = 0;
  for (const auto& file : expected::NewFiles) {
    if (index++ >= c.completeFiles) break;
    EXPECT_EQ(program::readFile(archive / file.name), expected::newFileBytes(file.name, sizes)) << file.name;
  }
  // The old files, wherever their names lead, hold what they held.
  for (const auto& entry : fs::directory_iterator(archive.path())) {
    for (const auto& [name, bytes] : oldFiles) {
      if (lowerCase(entry.path().filename().string()) != lowerCase(name) || !fs::is_regular_file(entry.path())) continue;
      EXPECT_EQ(program::readFile(entry.path()), bytes) << entry.path().filename() << " was changed";
    }
  }
  if (c.check) c.check(folders, sizes);
}

INSTANTIATE_TEST_SUITE_P(Program, PreparedFolderTest, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A new file's mode is what the umask gives, less group and other bits where its old file grants
// them no read access.
TEST(NewFileModes, FollowTheOldFilesReadAccessAndTheUmask) {
  struct Row {
    mode_t oldMode;
    mode_t umask;
    mode_t newMode;
  };
  const Row rows[] = {
      {0600, 022, 0600}, {0640, 022, 0640}, {0644, 022, 0644}, {0444, 022, 0644},
      // Where others may read the old file, the group may too (it holds no one who is not among
      // the others).
      {0600, 077, 0600}, {0640, 077, 0600}, {0644, 077, 0600}, {0604, 002, 0644},
  };
  for (const Row& row : rows) {
    char trace[40];
    std::snprintf(trace, sizeof trace, "old mode %04o, umask %03o", row.oldMode, row.umask);
    SCOPED_TRACE(trace);
    program::TempDir archive;
    sample::writeOldFiles(archive.path(), sample::smallSizes());
    for (const auto& file : sample::OldFiles) chmodPath(archive / file.name, row.oldMode);
    const auto outcome = program::run(archive.path(), withUmask(row.umask));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    for (const auto& file : expected::NewFiles) EXPECT_EQ(modeOf(archive / file.name), row.newMode) << file.name;
  }
}

// Standard output or standard error that is an old file gets nothing: the run is refused before
// the banner, the report on the other stream.
TEST(ConsoleOnOldFiles, StandardOutputAppendingToAnOldFile) {
  program::TempDir archive;
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive.path(), sizes);
  const auto before = program::snapshot(archive.path());
  const int output = open((archive / "D-VELT.QEL").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(output, 0);
  program::Options options;
  options.standardOutput = output;
  const auto outcome = program::run(archive.path(), options);
  close(output);
  EXPECT_EQ(outcome.status, 102);
  EXPECT_EQ(outcome.err, refused("0406", "D-VELT.QEL", expected::ConsoleFile));
  EXPECT_EQ(program::snapshot(archive.path()), before);
}

// Named with other folders, an old file of the last of them as standard output keeps every
// folder untouched: the first is not converted either.
TEST(ConsoleOnOldFiles, StandardOutputOnAnOldFileOfALaterFolder) {
  program::TempDir start;
  const sample::Sizes sizes = sample::smallSizes();
  for (const char* name : {"erster", "zweiter"}) {
    fs::create_directory(start / name);
    sample::writeOldFiles(start / name, sizes);
  }
  const auto before = program::snapshot(start.path());
  const auto firstBefore = program::snapshot(start / "erster");
  const auto secondBefore = program::snapshot(start / "zweiter");
  const int output = open((start / "zweiter" / "D-VELT.QEL").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(output, 0);
  program::Options options;
  options.arguments = {"erster", "zweiter"};
  options.standardOutput = output;
  const auto outcome = program::run(start.path(), options);
  close(output);
  EXPECT_EQ(outcome.status, 102);
  EXPECT_EQ(outcome.err, refused("0406", "D-VELT.QEL", expected::ConsoleFile));
  EXPECT_EQ(program::snapshot(start.path()), before);
  EXPECT_EQ(program::snapshot(start / "erster"), firstBefore) << "the first folder was touched";
  EXPECT_EQ(program::snapshot(start / "zweiter"), secondBefore) << "the second folder was touched";
}

TEST(ConsoleOnOldFiles, StandardErrorOnAnOldFileInAnotherCase) {
  program::TempDir archive;
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive.path(), sizes);
  fs::rename(archive / "D-VELT.DAT", archive / "d-velt.dat");
  const auto before = program::snapshot(archive.path());
  const fs::path oldFile = archive / "d-velt.dat";
  program::Options options;
  options.inChild = [oldFile] {
    const int handle = open(oldFile.c_str(), O_WRONLY | O_APPEND);
    if (handle >= 0) dup2(handle, STDERR_FILENO);
  };
  const auto outcome = program::run(archive.path(), options);
  EXPECT_EQ(outcome.status, 102);
  EXPECT_EQ(outcome.out, refused("0406", "d-velt.dat", expected::ConsoleFile));
  EXPECT_EQ(program::snapshot(archive.path()), before);
}

// A FIFO that is both standard output and a new name: no record goes into the console text.
TEST(ConsoleOnOldFiles, FifoThatIsStandardOutputAndANewName) {
  program::TempDir archive;
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive.path(), sizes);
  ASSERT_EQ(mkfifo((archive / "VELTINX.DAT").c_str(), 0644), 0);
  // Read and write: the FIFO has a reader, and its buffer takes the few lines written.
  const int output = open((archive / "VELTINX.DAT").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(output, 0);
  program::Options options;
  options.standardOutput = output;
  const auto outcome = program::run(archive.path(), options);
  EXPECT_EQ(outcome.status, 102);
  EXPECT_EQ(outcome.err, refused("0102", "VELTINX.DAT", expected::ConsoleFile));
  char buffer[4096];
  const ssize_t got = read(output, buffer, sizeof buffer);
  close(output);
  const std::string expectedLines = expected::firstLines(expected::completeReport(sizes), expected::linesUpTo(expected::Step::Index, expected::RecordLine::Bound));
  EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0), expectedLines);
}

// Someone writes an old file while its step reads it: the step fails instead of reporting a
// complete conversion or copy of what happened to be there. The changes to a copy's source are
// shared with the Windows program's test; these are the Linux program's own.
const old_file_changes::Change ChangesOfRecordFiles[] = {
    {"records rewritten, their time put back", "D-VELT.DAT", "0109", old_file_changes::rewriteKeepingTimes, 11},
    {"records appended", "D-VELT.DAT", "0109",
     [](const fs::path& file) {
       Bytes bytes = program::readFile(file);
       bytes.insert(bytes.end(), 141 * 3, 0x41);
       program::writeFile(file, bytes);
     },
     11},
    // The same size, another content and another time: only the time tells.
    {"note file overwritten at its size", "D-VELT.TEX", "0109",
     [](const fs::path& file) {
       Bytes bytes = program::readFile(file);
       bytes[0] ^= 0x01;
       const auto time = fs::last_write_time(file);
       program::writeFile(file, bytes);
       fs::last_write_time(file, time + std::chrono::seconds(10));
     },
     16},
    {"entry file cut inside a record", "D-VELT.DAT", "0109",
     [](const fs::path& file) { fs::resize_file(file, 141 * 5 + 70); }, 11},
};

std::string asLinuxWritesIt(const std::string& text) { return text; }

TEST(ChangedOldFiles, DuringTheirStepAreAFailure) {
  for (const auto& c : ChangesOfRecordFiles) old_file_changes::expectFailure(c, asLinuxWritesIt);
  for (const auto& c : old_file_changes::copySourceChanges()) old_file_changes::expectFailure(c, asLinuxWritesIt);
}

}  // namespace

namespace {

// The run lock needs no right to list the folder, and is not another program's lock on it.
TEST(RunLock, SecondRunInAFolderThatCannotBeListed) {
  program::TempDir parent;
  const fs::path archive = parent / "archive";
  fs::create_directory(archive);
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive, sizes);
  for (const auto& entry : fs::directory_iterator(archive)) giveToAnotherUser(entry.path());
  giveToAnotherUser(archive);
  chmodPath(archive, 0300);
  const std::string report = expected::completeReport(sizes);
  held_run::Held first = held_run::holdAt(archive, expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound)).size(), AsUnprivileged);
  const auto second = program::run(archive, AsUnprivileged);
  const auto released = held_run::release(first);
  chmodPath(archive, 0700);
  EXPECT_EQ(second.status, 103);
  EXPECT_EQ(second.err, expected::failureReport(103, "0402", fs::canonical(archive).c_str(), expected::HeldByAnotherRun));
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(released.outcome.status, 0) << released.outcome.err;
  EXPECT_EQ(released.out, report);
  for (const auto& file : expected::NewFiles)
    EXPECT_EQ(program::readFile(archive / file.name), expected::newFileBytes(file.name, sizes)) << file.name;
  // Nothing but the old and the new files.
  EXPECT_EQ(std::distance(fs::directory_iterator(archive), fs::directory_iterator()), 18);
}

TEST(RunLock, AnotherProgramsLockOnTheFolderDoesNotStopTheRun) {
  program::TempDir archive;
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive.path(), sizes);
  const int folder = open(archive.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
  const auto outcome = program::run(archive.path());
  close(folder);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, expected::completeReport(sizes));
}

// The administrator in a folder that belongs to another user works there as that user: the new
// files are the owner's, and an old name linked to a file only the administrator may read is
// no access.
TEST(AdministratorInAUsersFolder, WorksAsTheFoldersOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as the administrator";
  if (const std::string why = owner_lookup::whyOwnersCannotBeLookedUp(); !why.empty()) GTEST_SKIP() << why;
  program::TempDir archive;
  program::TempDir elsewhere;
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive.path(), sizes);
  fs::rename(archive / "D-VELT.QEL", elsewhere / "root-only");
  chmodPath(elsewhere / "root-only", 0600);
  fs::create_symlink(elsewhere / "root-only", archive / "D-VELT.QEL");
  for (const auto& entry : fs::directory_iterator(archive.path())) giveToAnotherUser(entry.path());
  giveToAnotherUser(archive.path());
  chmodPath(archive.path(), 0755);
  const auto outcome = program::run(archive.path());
  EXPECT_EQ(outcome.status, 13);
  EXPECT_EQ(outcome.err, expected::failureReport(13, "0301", "D-VELT.QEL", expected::NoAccess));
  EXPECT_EQ(outcome.out, expected::firstLines(expected::completeReport(sizes), expected::linesThrough(expected::Step::Keywords)));
  int index = 0;
  for (const auto& file : expected::NewFiles) {
    if (index++ == 5) break;
    EXPECT_EQ(program::readFile(archive / file.name), expected::newFileBytes(file.name, sizes)) << file.name;
    EXPECT_EQ(statusOf(archive / file.name).st_uid, program::unprivilegedUid()) << file.name;
    EXPECT_EQ(statusOf(archive / file.name).st_gid, program::unprivilegedUid()) << file.name;
  }
  EXPECT_FALSE(fs::exists(archive / "VELTQUEL.DAT"));
}

// Between folders the administrator is the administrator again: a user's folder first, then one
// that only the administrator may write, whose new files are the administrator's.
TEST(AdministratorInAUsersFolder, IsTheAdministratorAgainInTheNextFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as the administrator";
  if (const std::string why = owner_lookup::whyOwnersCannotBeLookedUp(); !why.empty()) GTEST_SKIP() << why;
  program::TempDir start;
  const sample::Sizes sizes = sample::smallSizes();
  for (const char* name : {"benutzer", "verwaltung"}) {
    fs::create_directory(start / name);
    sample::writeOldFiles(start / name, sizes);
  }
  for (const auto& entry : fs::directory_iterator(start / "benutzer")) giveToAnotherUser(entry.path());
  giveToAnotherUser(start / "benutzer");
  chmodPath(start / "verwaltung", 0755);
  program::Options options;
  options.arguments = {"benutzer", "verwaltung"};
  const auto outcome = program::run(start.path(), options);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  for (const auto& [folder, owner] : {std::pair{"benutzer", program::unprivilegedUid()}, std::pair{"verwaltung", uid_t{0}}}) {
    for (const auto& file : expected::NewFiles) {
      EXPECT_EQ(program::readFile(start / folder / file.name), expected::newFileBytes(file.name, sizes)) << folder << "/" << file.name;
      EXPECT_EQ(statusOf(start / folder / file.name).st_uid, owner) << folder << "/" << file.name;
    }
  }
}

}  // namespace

namespace {

// A new file that is a FIFO takes a large copy in pieces: stops and continues cut writes short
// there, which is no failure; a break during such a write ends the run at once.
struct FifoCopy {
  program::TempDir archive;
  sample::Sizes sizes = sample::smallSizes();
  FifoCopy() {
    sizes.registry = 4 << 20;
    sample::writeOldFiles(archive.path(), sizes);
    EXPECT_EQ(mkfifo((archive / "VELTREGS.DAT").c_str(), 0644), 0);
  }
};

// True once the process sleeps in a write to the FIFO. Under an emulator the call's number is the
// host's, unknown here: a call that sleeps with the FIFO as its first argument is taken.
bool waitsInAWrite(pid_t pid, const fs::path& fifo) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::ifstream in(process + "/syscall");
  std::string number, handle;
  in >> number >> handle;
  if (number == "running" || (number != std::to_string(SYS_write) && !program::emulated()) || handle.empty())
    return false;
  std::error_code failed;
  const fs::path target = fs::read_symlink(process + "/fd/" + std::to_string(std::stoul(handle, nullptr, 16)), failed);
  return !failed && target == fifo;
}

TEST(FifoNewFile, StopsAndContinuesWhileWritingLoseNothing) {
  FifoCopy fifo;
  // The leak check of a sanitizer build stops the program's threads under ptrace as it ends; a
  // stop of the storm that lands then leaves it waiting for ever. The storm is about the writes.
  program::Options options;
  options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
  program::Child child = program::start(fifo.archive.path(), options);
  std::atomic<bool> done{false};
  std::thread stopper([&] {
    while (!done) {
      kill(child.pid, SIGSTOP);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      kill(child.pid, SIGCONT);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  });
  Bytes received;
  const int reader = open((fifo.archive / "VELTREGS.DAT").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  std::uint8_t buffer[7000];  // smaller than the pipe: many short writes
  for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) {
    received.insert(received.end(), buffer, buffer + got);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  close(reader);
  done = true;
  stopper.join();
  kill(child.pid, SIGCONT);
  const auto outcome = program::finish(child);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, expected::completeReport(fifo.sizes));
  EXPECT_TRUE(received == expected::newFileBytes("VELTREGS.DAT", fifo.sizes)) << received.size() << " bytes received";
}

TEST(FifoNewFile, BreakDuringAWriteEndsTheRunAtOnce) {
  FifoCopy fifo;
  program::Child child = program::start(fifo.archive.path());
  const int reader = open((fifo.archive / "VELTREGS.DAT").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const fs::path fifoPath = fifo.archive / "VELTREGS.DAT";
  while (!waitsInAWrite(child.pid, fifoPath) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  ASSERT_TRUE(waitsInAWrite(child.pid, fifoPath));
  kill(child.pid, SIGINT);
  const auto outcome = program::finish(child);
  close(reader);
  EXPECT_EQ(outcome.status, 255);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, expected::firstLines(expected::completeReport(fifo.sizes), expected::linesUpTo(expected::Step::Register, expected::CopyLine::Size)));
}

}  // namespace
