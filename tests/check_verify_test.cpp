// The check before a conversion and the verification after it, through the real program: their
// lines byte for byte, their statuses, and every file of the folder, with its time, as it was.
// The rows the Windows program under wine runs too are in mode_cases.h; the rows here are run for
// the Linux program alone, many of them needing what only Linux gives: another user, FIFOs and
// devices, symbolic links as links, names told apart by letter case.
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "convert/records.h"
#include "run/step_frame.h"
#include "block_sizes.h"
#include "expected.h"
#include "record_bytes.h"
#include "held_run.h"
#include "mode_cases.h"
#include "program.h"
#include "record_oracle.h"
#include "owner_lookup.h"

namespace {

namespace fs = std::filesystem;
using record_bytes::entryNumberByte;
using record_bytes::newFileLength;
using record_bytes::newRecordByte;
using sample::Bytes;

const std::string Check = "--check";
const std::string Verify = "--verify";

using mode_cases::appendBytes;
using mode_cases::changeByte;
using mode_cases::CheckCase;
using mode_cases::checkReport;
using mode_cases::endsWith;
using mode_cases::linesOf;
using mode_cases::listing;
using mode_cases::mendedPart;
using mode_cases::overlongEntries;
using mode_cases::keptBecauseOtherFrom;
using mode_cases::OwnOutput;
using mode_cases::Possible;
using mode_cases::VerifyCase;
using mode_cases::verifyReport;

program::Options withArguments(std::vector<std::string> arguments, bool unprivileged = false) {
  program::Options options;
  options.arguments = std::move(arguments);
  options.unprivileged = unprivileged;
  return options;
}

const auto remove = [](const char* name) { return [=](const fs::path& d, sample::Sizes&) { fs::remove(d / name); }; };
const auto chmodTo = [](const char* name, mode_t mode) {
  return [=](const fs::path& d, sample::Sizes&) { ASSERT_EQ(chmod((d / name).c_str(), mode), 0); };
};
const auto linkTo = [](const char* target, const char* name) {
  return [=](const fs::path& d, sample::Sizes&) { fs::create_symlink(target, d / name); };
};
const auto writeAs = [](const char* name, mode_t mode) {
  return [=](const fs::path& d, sample::Sizes&) {
    program::writeFile(d / name, Bytes(300, 'P'));
    ASSERT_EQ(chmod((d / name).c_str(), mode), 0);
  };
};

const auto oldFifoInASharedFolder = [](const fs::path& d, sample::Sizes&) {
  fs::remove(d / "D-VELT.RGS");
  ASSERT_EQ(mkfifo((d / "D-VELT.RGS").c_str(), 0644), 0);
  fs::permissions(d, fs::perms::all);
};

// Rows for the Linux program alone.
const CheckCase CheckCases[] = {
    {"IndexEndsInPartRecord", [](const fs::path& d, sample::Sizes&) { appendBytes(d / "D-VELT.INX", {1, 2, 3}); }, false,
     false, {{"D-VELT.INX", "  D-VELT.INX: 231 Bytes, 57 Datens\xC3\xA4tze und 3 Bytes eines weiteren"}},
     endsWith(100), 100},
    {"UnreadableIndexAborts", chmodTo("D-VELT.INX", 0), true, false, {{"D-VELT.INX", "  D-VELT.INX: Zugriff verweigert"}},
     "Konversion w\xC3\xBCrde abbrechen", 1},
    {"MissingLaterFile", remove("D-VELT.FRE"), false, false, {{"D-VELT.FRE", "  D-VELT.FRE: Datei nicht gefunden"}},
     endsWith(2), 2},
    {"UnreadableNotes", chmodTo("D-VELT.TEX", 0), true, false, {{"D-VELT.TEX", "  D-VELT.TEX: Zugriff verweigert"}},
     endsWith(13), 13},
    {"OldNameIsADirectory",
     [](const fs::path& d, sample::Sizes&) { fs::remove(d / "D-VELT.RGS"); fs::create_directory(d / "D-VELT.RGS"); },
     false, false, {{"D-VELT.RGS", "  D-VELT.RGS: ist ein Ordner"}}, endsWith(21), 21},
    {"OldNamesInLowerCase",
     [](const fs::path& d, sample::Sizes&) { fs::rename(d / "D-VELT.INX", d / "d-velt.inx"); }, false, false,
     {{"D-VELT.INX", "  d-velt.inx: 228 Bytes, 57 Datens\xC3\xA4tze"}}, Possible, 0},
    {"AmbiguousOldName",
     [](const fs::path& d, sample::Sizes&) {
       fs::copy_file(d / "D-VELT.FRE", d / "d-velt.fre");
       fs::rename(d / "D-VELT.FRE", d / "D-Velt.Fre");
     },
     false, false, {{"D-VELT.FRE", "  D-VELT.FRE: Name nicht eindeutig (mehrere Schreibweisen)"}}, endsWith(2), 2},
    {"OldFifoIsNotRead",
     [](const fs::path& d, sample::Sizes&) { fs::remove(d / "D-VELT.RGS"); ASSERT_EQ(mkfifo((d / "D-VELT.RGS").c_str(), 0644), 0); },
     false, false, {{"D-VELT.RGS", "  D-VELT.RGS: keine gew\xC3\xB6hnliche Datei (FIFO oder Ger\xC3\xA4t), nicht gelesen"}}, Possible, 0,
     true},
    // A link's target's rights do not tell who may reach it by the link: the check names it.
    {"OldNameIsALink",
     [](const fs::path& d, sample::Sizes&) {
       fs::rename(d / "D-VELT.QEL", d / "archiv-qel");
       fs::create_symlink("archiv-qel", d / "D-VELT.QEL");
     },
     false, false, {{"D-VELT.QEL", "  D-VELT.QEL (Verkn\xC3\xBCpfung zu archiv-qel): 0 Bytes"}}, Possible, 0},
    // The conversion refuses what leads to a device, and in a shared folder anything but a
    // regular file, before reading it: so does the check.
    {"OldNameLinkedToADevice",
     [](const fs::path& d, sample::Sizes&) {
       fs::remove(d / "D-VELT.QEL");
       fs::create_symlink("/dev/zero", d / "D-VELT.QEL");
     },
     false, false, {{"D-VELT.QEL", "  D-VELT.QEL: ist keine gew\xC3\xB6hnliche Datei"}}, endsWith(102), 102},
    {"OldFifoInASharedFolder", oldFifoInASharedFolder, false, false,
     {{"D-VELT.RGS", "  D-VELT.RGS: ist keine gew\xC3\xB6hnliche Datei"}}, endsWith(102), 102},
    // A new file beside it is not compared with a FIFO that the step refuses: no 106.
    {"NewFileBesideAnOldFifoInASharedFolder", oldFifoInASharedFolder, false, true,
     {{"D-VELT.RGS", "  D-VELT.RGS: ist keine gew\xC3\xB6hnliche Datei"}}, endsWith(102), 102},
    {"NewNameHardLinkedToAnOldFile",
     [](const fs::path& d, sample::Sizes&) { fs::create_hard_link(d / "D-VELT.DAT", d / "VELTDATA.DAT"); }, false, false,
     {{"VELTDATA.DAT", "  VELTDATA.DAT: " + expected::sameFileAs("D-VELT.DAT")}}, endsWith(102), 102},
    {"NewNameSymlinkedToAnOldFile",
     [](const fs::path& d, sample::Sizes&) { fs::create_symlink("D-VELT.QEL", d / "VELTQUEL.DAT"); }, false, false,
     {{"VELTQUEL.DAT", "  VELTQUEL.DAT: " + std::string(expected::SymbolicLink)}}, endsWith(102), 102},
    // The other new files are the unprivileged user's to write, whoever converted.
    {"WriteProtectedNewFile",
     [](const fs::path& d, sample::Sizes&) {
       for (const auto& file : expected::NewFiles) ASSERT_EQ(chmod((d / file.name).c_str(), 0666), 0);
       ASSERT_EQ(chmod((d / "VELTTEXT.DAT").c_str(), 0444), 0);
     },
     true, true,
     {{"VELTTEXT.DAT", "  VELTTEXT.DAT: Zugriff verweigert"}}, endsWith(13), 13},
    {"NewNameIsADirectory", [](const fs::path& d, sample::Sizes&) { fs::create_directory(d / "VELTGEO.DAT"); }, false,
     false, {{"VELTGEO.DAT", "  VELTGEO.DAT: ist ein Ordner"}}, endsWith(21), 21},
    {"NewNameIsAFifo", [](const fs::path& d, sample::Sizes&) { ASSERT_EQ(mkfifo((d / "VELTREGS.DAT").c_str(), 0644), 0); },
     false, false, {{"VELTREGS.DAT", "  VELTREGS.DAT: keine gew\xC3\xB6hnliche Datei, wird beschrieben, wie sie ist"}}, Possible, 0,
     true},
    // Symbolic links at new names are refused as the create refuses them, wherever they lead, but
    // for the null and the full device; the full device takes no byte, which only a step that
    // writes something meets (the sources file of the small archive is empty).
    {"NewNameLinkedToAnotherFile",
     [](const fs::path& d, sample::Sizes&) {
       program::writeFile(d / "notiz.txt", Bytes(300, 'P'));
       fs::create_symlink("notiz.txt", d / "VELTREGS.DAT");
     },
     false, false,
     {{"VELTREGS.DAT", "  VELTREGS.DAT: " + std::string(expected::SymbolicLink)}}, endsWith(102), 102},
    {"NewNameLinkThatLeadsNowhere", linkTo("nowhere", "VELTTEXT.DAT"), false, false,
     {{"VELTTEXT.DAT", "  VELTTEXT.DAT: " + std::string(expected::SymbolicLink)}}, endsWith(102), 102},
    {"NewNameLinkedToATerminal", linkTo("/dev/tty", "VELTINX.DAT"), false, false,
     {{"VELTINX.DAT", "  VELTINX.DAT: " + std::string(expected::SymbolicLink)}}, endsWith(102), 102},
    {"NewNameLinkedToTheNullDevice", linkTo("/dev/null", "VELTDATA.DAT"), false, false,
     {{"VELTDATA.DAT", "  VELTDATA.DAT: keine gew\xC3\xB6hnliche Datei, wird beschrieben, wie sie ist"}}, Possible, 0},
    {"NewNameLinkedToTheFullDevice", linkTo("/dev/full", "VELTFREE.DAT"), false, false,
     {{"VELTFREE.DAT", "  VELTFREE.DAT: " + std::string(expected::DiskFull)}}, endsWith(28), 28},
    {"FullDeviceForAnEmptyCopy", linkTo("/dev/full", "VELTQUEL.DAT"), false, false,
     {{"VELTQUEL.DAT", "  VELTQUEL.DAT: keine gew\xC3\xB6hnliche Datei, wird beschrieben, wie sie ist"}}, Possible, 0},
    // The keyword index always gets its zero records, whatever its old file holds.
    {"FullDeviceForAnEmptyKeywordIndex",
     [](const fs::path& d, sample::Sizes& sizes) {
       fs::resize_file(d / "D-VELT.FSD", 0);
       sizes.keywords = 0;
       fs::create_symlink("/dev/full", d / "VELTFAST.DAT");
     },
     false, false, {{"VELTFAST.DAT", "  VELTFAST.DAT: " + std::string(expected::DiskFull)}}, endsWith(28), 28},
    // A name of an earlier try in another letter case is the one the conversion writes: it is
    // shown and judged under that name.
    {"NewNameInAnotherLetterCase", writeAs("veltinx.dat", 0644), false, false,
     {{"VELTINX.DAT", "  veltinx.dat: " + keptBecauseOtherFrom("Datensatz 1, Byte 0")}}, endsWith(106), 106},
    {"WriteProtectedNewNameInAnotherLetterCase", writeAs("Veltdata.Dat", 0444), true, false,
     {{"VELTDATA.DAT", "  Veltdata.Dat: " + std::string(expected::NoAccess)}}, endsWith(13), 13},
    {"NewNameInAnotherLetterCaseLinkedToAnOldFile",
     [](const fs::path& d, sample::Sizes&) { fs::create_hard_link(d / "D-VELT.FRE", d / "veltfree.dat"); }, false, false,
     {{"VELTFREE.DAT", "  veltfree.dat: " + expected::sameFileAs("D-VELT.FRE")}}, endsWith(102), 102},
    // A new file with another name is replaced, not emptied: no refusal. (The first bytes of its
    // own output, which --overwrite writes over as any run does.)
    {"NewFileWithAnotherNameIsReplaced",
     [](const fs::path& d, sample::Sizes&) {
       const Bytes old = program::readFile(d / "D-VELT-G.KZL");
       program::writeFile(d / "VELTGEO.DAT", Bytes(old.begin(), old.begin() + 300));
       fs::create_hard_link(d / "VELTGEO.DAT", d / "snapshot");
     },
     false, false, {{"VELTGEO.DAT", "  VELTGEO.DAT: " + std::string(mode_cases::OwnOutput)}}, Possible, 0, false, false, true},
    // An existing new file that may be written but not read cannot be shown to be the
    // conversion's own.
    {"UnreadableNewFile",
     [](const fs::path& d, sample::Sizes&) {
       for (const auto& file : expected::NewFiles) ASSERT_EQ(chmod((d / file.name).c_str(), 0666), 0);
       if (geteuid() == 0) {
         ASSERT_EQ(chown((d / "VELTTEXT.DAT").c_str(), program::unprivilegedUid(), static_cast<gid_t>(-1)), 0);
       }
       ASSERT_EQ(chmod((d / "VELTTEXT.DAT").c_str(), 0200), 0);
     },
     true, true, {{"VELTTEXT.DAT", "  VELTTEXT.DAT: kann nicht gelesen werden, bleibt erhalten"}},
     endsWith(106), 106},
    // A FIFO as the old file is not read twice: a new file with anything in it may hold other data.
    {"NewFileBesideAnOldFifo",
     [](const fs::path& d, sample::Sizes&) {
       fs::remove(d / "D-VELT.RGS");
       ASSERT_EQ(mkfifo((d / "D-VELT.RGS").c_str(), 0644), 0);
     },
     false, true,
     {{"D-VELT.RGS", "  D-VELT.RGS: keine gew\xC3\xB6hnliche Datei (FIFO oder Ger\xC3\xA4t), nicht gelesen"},
      {"VELTREGS.DAT", "  VELTREGS.DAT: bleibt erhalten, da D-VELT.RGS nicht gelesen wird"}},
     endsWith(106), 106},
    // The administrator checks a user's folder as its owner: an old name linked to a file that
    // only the administrator may read is no access, as in the conversion.
    {"AdministratorInAUsersFolder",
     [](const fs::path& d, sample::Sizes&) {
       fs::rename(d / "D-VELT.QEL", d / "root-only");
       ASSERT_EQ(chmod((d / "root-only").c_str(), 0600), 0);
       fs::create_symlink("root-only", d / "D-VELT.QEL");
       for (const auto& entry : fs::directory_iterator(d)) {
         if (entry.path().filename() == "root-only") continue;
         ASSERT_EQ(lchown(entry.path().c_str(), program::unprivilegedUid(), program::unprivilegedUid()), 0);
       }
       ASSERT_EQ(chown(d.c_str(), program::unprivilegedUid(), program::unprivilegedUid()), 0);
       // The owner's own folder, where an old name may be a link.
       ASSERT_EQ(chmod(d.c_str(), 0755), 0);
     },
     false, false, {{"D-VELT.QEL", "  D-VELT.QEL: " + std::string(expected::NoAccess)}}, endsWith(13), 13, false, true},
    // Each of them would end the conversion; it ends with the first in the steps' order, and the
    // check shows no later new name, the directory at VELTTEXT.DAT neither, as one it would reach.
    {"FirstStatusInTheStepsOrder",
     [](const fs::path& d, sample::Sizes&) {
       fs::remove(d / "D-VELT.RGS");
       fs::create_directory(d / "VELTTEXT.DAT");
       appendBytes(d / "D-VELT.DAT", {9});
     },
     false, false,
     {{"D-VELT.RGS", "  D-VELT.RGS: Datei nicht gefunden"},
      {"D-VELT.DAT", "  D-VELT.DAT: 3244 Bytes, 23 Datens\xC3\xA4tze und 1 Byte eines weiteren" +
                         mendedPart(overlongEntries(sample::smallSizes()))}},
     endsWith(100), 100},
};

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

std::string asLinuxWritesIt(const std::string& text) { return text; }

TEST_P(CheckTest, SaysWhatTheConversionWouldDoAndChangesNothing) {
  const CheckCase& c = GetParam();
  if (c.asAdministrator && geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as the administrator";
  if (const std::string why = owner_lookup::whyOwnersCannotBeLookedUp(); c.asAdministrator && !why.empty()) GTEST_SKIP() << why;
  mode_cases::runCheckCase(c, asLinuxWritesIt);
}

// The rows that the Windows program under wine runs too.
INSTANTIATE_TEST_SUITE_P(BothPlatforms, CheckTest, ::testing::ValuesIn(mode_cases::checkCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Program, CheckTest, ::testing::ValuesIn(CheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In a converted folder the check reads each old file once, for its own line and for the
// comparison with the new file: where that comparison has its answer early (other data in the
// first record, a new file that ends early), the old file is still read to its end, over several
// blocks, so that its line counts every record and every text the conversion cuts.
TEST(Check, ConvertedFolderWhoseNewFilesDecideEarly) {
  const sample::Sizes sizes = block_sizes::overSeveralBlocks();
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  ASSERT_EQ(program::run(directory.path()).status, 0);
  changeByte(directory / "VELTDATA.DAT", record_bytes::entryNumberByte(1, 10, 2));
  fs::resize_file(directory / "VELTTEXT.DAT", 3 * velt::NoteRecords.newSize);
  changeByte(directory / "VELTINH.DAT", 10);
  const auto before = listing(directory.path());
  const program::Outcome outcome = program::run(directory.path(), withArguments({Check}));
  EXPECT_EQ(outcome.status, 106);
  // A run that ends with 106 writes nothing, and the check shows no space line.
  const std::vector<std::string> lines = linesOf(outcome.out);
  const std::map<std::string, std::string> changed = {
      {"VELTDATA.DAT", "  VELTDATA.DAT: " + keptBecauseOtherFrom("Datensatz 1, Byte 159")},
      {"VELTINH.DAT", "  VELTINH.DAT: " + keptBecauseOtherFrom("Byte 10")}};
  EXPECT_EQ(lines, checkReport(sizes, changed, OwnOutput, endsWith(106), 106));
  EXPECT_EQ(listing(directory.path()), before);
}

// A folder in which no file can be created: the first new name is refused, as its create would be,
// with the folder named as the cause, the conversion writes no later one, and it needs no space.
TEST(Check, FolderThatRefusesNewFiles) {
  const sample::Sizes sizes = sample::smallSizes();
  program::TempDir directory;
  const fs::path archive = mode_cases::archiveThatRefusesNewFiles(directory.path(), sizes);
  const auto before = listing(archive);
  const program::Outcome outcome = program::run(directory.path(), withArguments({Check, "archiv"}, true));
  chmod(archive.c_str(), 0755);
  EXPECT_EQ(outcome.status, 13);
  std::vector<std::string> lines = linesOf(outcome.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("Speicherplatz: nichts n\xC3\xB6tig, ", 0), 0u) << lines[lines.size() - 2];
  lines.erase(lines.end() - 2);
  const std::map<std::string, std::string> changed = {{"VELTINX.DAT", "  VELTINX.DAT: Ordner nicht beschreibbar"}};
  EXPECT_EQ(lines, checkReport(sizes, changed, "", endsWith(13), 13));
  EXPECT_EQ(listing(archive), before);
}

// In a folder in which no file can be created, an existing new file can only be emptied in
// place: one that the conversion would replace (another name, wider read access than its old
// file) is refused as that conversion's create is, and the conversion then ends the same way.
TEST(Check, FolderThatRefusesNewFilesKeepsOnlyFilesEmptiedInPlace) {
  struct Row {
    const char* what;
    std::function<void(const fs::path& archive, const fs::path& outside)> prepare;
    const char* newName;
    std::string line;
    int status;
  };
  const Row rows[] = {
      {"own file of one name", nullptr, "VELTGEO.DAT", "  VELTGEO.DAT: " + std::string(OwnOutput), 0},
      {"file with another name",
       [](const fs::path& archive, const fs::path& outside) { fs::create_hard_link(archive / "VELTGEO.DAT", outside / "snapshot"); },
       "VELTGEO.DAT", "  VELTGEO.DAT: " + std::string(expected::NoAccess), 13},
      {"file more readable than its old file",
       [](const fs::path& archive, const fs::path&) {
         // Readable by its owner alone, who converts.
         if (geteuid() == 0) {
           ASSERT_EQ(chown((archive / "D-VELT.TEX").c_str(), program::unprivilegedUid(), 0), 0);
         }
         ASSERT_EQ(chmod((archive / "D-VELT.TEX").c_str(), 0600), 0);
         ASSERT_EQ(chmod((archive / "VELTTEXT.DAT").c_str(), 0644), 0);
       },
       "VELTTEXT.DAT", "  VELTTEXT.DAT: " + std::string(expected::NoAccess), 13},
  };
  const sample::Sizes sizes = sample::smallSizes();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    program::TempDir directory;
    const fs::path archive = directory / "archiv";
    fs::create_directory(archive);
    ASSERT_EQ(chmod(archive.c_str(), 0777), 0);
    sample::writeOldFiles(archive, sizes);
    // The new files are the unprivileged user's own, as that user converted before.
    ASSERT_EQ(program::run(archive, withArguments({}, true)).status, 0);
    if (row.prepare) row.prepare(archive, directory.path());
    ASSERT_EQ(chmod(archive.c_str(), 0555), 0);
    const auto before = listing(archive);
    const program::Outcome check = program::run(archive, withArguments({Check}, true));
    const auto after = listing(archive);
    const program::Outcome conversion = program::run(archive, withArguments({}, true));
    chmod(archive.c_str(), 0755);
    EXPECT_EQ(check.status, row.status) << check.out;
    EXPECT_NE(check.out.find("\n" + row.line + "\n"), std::string::npos) << check.out;
    EXPECT_EQ(after, before);
    EXPECT_EQ(conversion.status, row.status) << conversion.err;
  }
}

// Under a file-size limit the check's status is the conversion's: 27 where a write would begin
// at the limit, 101 where one would cross it.
TEST(Check, PredictsWhatAFileSizeLimitDoes) {
  struct Limit {
    long bytes;
    int status;
  };
  for (const Limit& limit : {Limit{0, 27}, Limit{100, 101}, Limit{1L << 30, 0}}) {
    SCOPED_TRACE(limit.bytes);
    program::TempDir directory;
    sample::writeOldFiles(directory.path(), sample::smallSizes());
    program::Options check = withArguments({Check});
    check.fileSizeLimit = limit.bytes;
    const program::Outcome checked = program::run(directory.path(), check);
    program::Options conversion;
    conversion.fileSizeLimit = limit.bytes;
    const program::Outcome converted = program::run(directory.path(), conversion);
    EXPECT_EQ(converted.status, limit.status) << converted.err;
    EXPECT_EQ(checked.status, converted.status) << checked.out;
  }
}

// In a shared folder with the sticky bit, another user's file can be written but not replaced,
// and in a shared folder an existing new file is never written in place.
TEST(Check, OtherUsersNewFileInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to leave a file of another user in the folder";
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  program::writeFile(directory / "VELTGEO.DAT", Bytes(300, 'P'));
  ASSERT_EQ(chmod((directory / "VELTGEO.DAT").c_str(), 0666), 0);
  ASSERT_EQ(chmod(directory.path().c_str(), 01777), 0);
  const auto before = listing(directory.path());
  const program::Outcome check = program::run(directory.path(), withArguments({Check}, true));
  EXPECT_EQ(listing(directory.path()), before);
  const program::Outcome conversion = program::run(directory.path(), withArguments({}, true));
  EXPECT_EQ(check.status, 13) << check.out;
  constexpr const char* OtherUsersFile = "geh\xC3\xB6rt einem anderen Benutzer";
  EXPECT_NE(check.out.find("\n  VELTGEO.DAT: " + std::string(OtherUsersFile) + "\n"), std::string::npos) << check.out;
  EXPECT_EQ(conversion.status, 13) << conversion.err;
  EXPECT_EQ(conversion.err, expected::failureReport(13, "0302", "VELTGEO.DAT", OtherUsersFile));
}

// An existing new file that refuses every write by its attributes: the check tells it as the
// conversion's create meets it.
TEST(Check, NewFileThatRefusesWritesByItsAttributes) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to set the immutable and append-only attributes";
  struct Row {
    const char* attribute;
    const char* newName;
    const char* place;
  };
  const Row rows[] = {{"+i", "VELTTEXT.DAT", "0102"}, {"+a", "VELTGEO.DAT", "0302"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.attribute);
    program::TempDir directory;
    sample::writeOldFiles(directory.path(), sample::smallSizes());
    ASSERT_EQ(program::run(directory.path()).status, 0);
    const std::string file = (directory / row.newName).string();
    if (std::system(("chattr " + std::string(row.attribute) + " " + file + " >/dev/null 2>&1").c_str()) != 0)
      GTEST_SKIP() << "chattr is refused here";
    const auto before = listing(directory.path());
    const program::Outcome check = program::run(directory.path(), withArguments({Check}));
    const auto after = listing(directory.path());
    const program::Outcome conversion = program::run(directory.path());
    std::system(("chattr -i -a " + file + " >/dev/null 2>&1").c_str());
    EXPECT_EQ(check.status, 13) << check.out;
    EXPECT_NE(check.out.find("\n  " + std::string(row.newName) + ": " + expected::NoAccess + "\n"), std::string::npos)
        << check.out;
    EXPECT_EQ(after, before);
    EXPECT_EQ(conversion.status, 13);
    EXPECT_EQ(conversion.err, expected::failureReport(13, row.place, row.newName, expected::NoAccess));
  }
}

// The space line counts the new files in blocks of the file system; where they do not fit, 28.
TEST(Check, SpaceOfASmallFileSystem) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  program::TempDir directory;
  const fs::path small = directory / "klein";
  fs::create_directory(small);
  if (std::system(("mount -t tmpfs -o size=256k tmpfs " + small.string() + " >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "mounting a tmpfs is refused here";
  sample::Sizes sizes = sample::smallSizes();
  sizes.entries = 1200;  // 169 KiB of old entries need 189 KiB of new ones
  sample::writeOldFiles(small, sizes);
  // A later step's refusal comes after the full disk; its name is still shown, and the space
  // counts every new file, so that one check tells all the room needed.
  fs::create_directory(small / "VELTREGS.DAT");
  const program::Outcome tooLittle = program::run(small, withArguments({Check}));
  // The same archive with room to spare: half of the entries.
  const std::string full = tooLittle.out;
  std::system(("umount -l " + small.string()).c_str());
  EXPECT_EQ(tooLittle.status, 28) << full;
  const auto lines = linesOf(full);
  ASSERT_GE(lines.size(), 2u);
  // The need in the file system's blocks of 4 KiB, shown in KiB; the little that is free as well.
  std::uint64_t neededKiB = 0;
  for (const auto& file : expected::NewFiles)
    if (std::string(file.name) != "VELTREGS.DAT") neededKiB += (expected::newFileBytes(file.name, sizes).size() + 4095) / 4096 * 4;
  EXPECT_NE(full.find("\n  VELTREGS.DAT: " + std::string(expected::IsADirectory) + "\n"), std::string::npos) << full;
  const std::string start = "Speicherplatz: " + std::to_string(neededKiB) + " KiB n\xC3\xB6tig, nur ";
  const std::string& space = lines[lines.size() - 2];
  EXPECT_EQ(space.rfind(start, 0), 0u) << full;
  const std::string free = space.substr(std::min(start.size(), space.size()));
  const std::size_t digits = free.find_first_not_of("0123456789");
  EXPECT_TRUE(digits > 0 && digits != std::string::npos && free.substr(digits) == " KiB frei") << space;
  EXPECT_EQ(lines.back(), endsWith(28));
}

// A file system with a fixed number of files (inodes): where the new files' names outnumber the
// files it can still take, the first create without one fails with 28, however many blocks are
// free, and the check names it.
TEST(Check, FilesTheFileSystemCanStillTake) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  program::TempDir directory;
  const fs::path small = directory / "klein";
  fs::create_directory(small);
  // Its root, the nine old files, the run lock and three new files.
  if (std::system(("mount -t tmpfs -o size=4m,nr_inodes=14 tmpfs " + small.string() + " >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "mounting a tmpfs is refused here";
  sample::writeOldFiles(small, sample::smallSizes());
  const program::Outcome check = program::run(small, withArguments({Check}));
  const program::Outcome conversion = program::run(small);
  const bool fourthCreated = fs::exists(small / "VELTFREE.DAT");
  std::system(("umount -l " + small.string()).c_str());
  EXPECT_EQ(check.status, 28) << check.out;
  EXPECT_NE(check.out.find("\n  VELTTEXT.DAT: wird angelegt\n  VELTFREE.DAT: " + std::string(expected::DiskFull) + "\n"),
            std::string::npos)
      << check.out;
  EXPECT_EQ(linesOf(check.out).back(), endsWith(28));
  EXPECT_EQ(conversion.status, 28) << conversion.err;
  EXPECT_EQ(conversion.err, expected::failureReport(28, "0102", "VELTFREE.DAT", expected::DiskFull));
  EXPECT_FALSE(fourthCreated);
}

// The space line's figures in bytes, read back from their units ("40 KiB", "72 GiB"): exact
// where the figure is a whole number of KiB below a MiB, as the small archives' are.
struct SpaceLine {
  std::uint64_t needed = 0, available = 0;
  bool tooLittle = false;
};

std::uint64_t bytesOf(const std::string& amount) {
  unsigned long long number = 0;
  char unit[8] = {};
  if (std::sscanf(amount.c_str(), "%llu %7s", &number, unit) != 2) return 0;
  const std::string name = unit;
  const std::uint64_t factor = name == "KiB" ? 1024 : name == "MiB" ? 1024 * 1024 : name == "GiB" ? 1024 * 1024 * 1024 : 1;
  return number * factor;
}

SpaceLine spaceLineOf(const std::string& out) {
  SpaceLine line;
  const std::string start = "Speicherplatz: ", needed = " n\xC3\xB6tig, ";
  for (const std::string& text : linesOf(out)) {
    if (text.rfind(start, 0) != 0) continue;
    const std::size_t need = text.find(needed);
    if (need == std::string::npos) continue;
    line.needed = bytesOf(text.substr(start.size(), need - start.size()));
    std::string rest = text.substr(need + needed.size());
    line.tooLittle = rest.rfind("nur ", 0) == 0;
    if (line.tooLittle) rest = rest.substr(4);
    line.available = bytesOf(rest);
  }
  return line;
}

std::uint64_t blockBytesOf(const fs::path& directory) {
  struct statvfs status {};
  if (statvfs(directory.c_str(), &status) != 0) return 0;
  return status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
}

// The keyword index's new file holds two zero records more than its old one has records: at
// one record short of a full block with them, one more record takes a block more.
TEST(Check, SpaceCountsTheKeywordIndexZeroRecords) {
  program::TempDir directory;
  sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(directory.path(), sizes);
  const std::uint64_t blockBytes = blockBytesOf(directory.path());
  ASSERT_GE(blockBytes, 512u);
  std::uint64_t needed[2] = {};
  for (const std::uint64_t more : {0, 1}) {
    // With its two zero records the new file fills its blocks exactly.
    sizes.keywords = blockBytes / 64 - 2 + more;
    sample::writeOldFiles(directory.path(), sizes);
    needed[more] = spaceLineOf(program::run(directory.path(), withArguments({Check})).out).needed;
  }
  EXPECT_EQ(needed[1], needed[0] + blockBytes);
}

// Where the new files need exactly the free blocks, the conversion is possible; one block less
// free, and it would end with 28.
TEST(Check, SpaceWhereTheNeedEqualsTheFreeBlocks) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  program::TempDir directory;
  const fs::path small = directory / "klein";
  fs::create_directory(small);
  if (std::system(("mount -t tmpfs -o size=2m tmpfs " + small.string() + " >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "mounting a tmpfs is refused here";
  const fs::path archive = small / "archiv";
  fs::create_directory(archive);
  sample::writeOldFiles(archive, sample::smallSizes());
  const SpaceLine plenty = spaceLineOf(program::run(archive, withArguments({Check})).out);
  const std::uint64_t blockBytes = blockBytesOf(small);
  struct statvfs status {};
  const std::uint64_t free = statvfs(small.c_str(), &status) == 0 ? status.f_bavail * blockBytes : 0;
  // Files beside the archive take the free blocks down to the need, then one more.
  std::vector<program::Outcome> outcomes;
  if (blockBytes != 0 && free > plenty.needed) {
    program::writeFile(small / "belegt", Bytes(free - plenty.needed, 'x'));
    outcomes.push_back(program::run(archive, withArguments({Check})));
    program::writeFile(small / "mehr", Bytes(blockBytes, 'y'));
    outcomes.push_back(program::run(archive, withArguments({Check})));
  }
  std::system(("umount -l " + small.string()).c_str());
  ASSERT_GT(free, plenty.needed);
  ASSERT_EQ(outcomes.size(), 2u);
  const SpaceLine equal = spaceLineOf(outcomes[0].out), short_ = spaceLineOf(outcomes[1].out);
  EXPECT_EQ(equal.available, plenty.needed) << outcomes[0].out;
  EXPECT_EQ(equal.needed, plenty.needed);
  EXPECT_FALSE(equal.tooLittle) << outcomes[0].out;
  EXPECT_EQ(outcomes[0].status, 0) << outcomes[0].out;
  EXPECT_EQ(short_.available + blockBytes, plenty.needed) << outcomes[1].out;
  EXPECT_TRUE(short_.tooLittle) << outcomes[1].out;
  EXPECT_EQ(outcomes[1].status, 28) << outcomes[1].out;
}

// Existing new files free their blocks where they have no other name, whether the conversion
// empties them in place or replaces them; with other names (a snapshot's links) they free
// nothing. The conversion that follows each check ends as the check said.
TEST(Check, SpaceOfExistingNewFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  program::TempDir directory;
  const fs::path small = directory / "klein";
  fs::create_directory(small);
  if (std::system(("mount -t tmpfs -o size=768k tmpfs " + small.string() + " >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "mounting a tmpfs is refused here";
  sample::Sizes sizes = sample::smallSizes();
  sizes.entries = 2000;  // 276 KiB of old entries, 315 KiB of new ones: both fit, not a third copy
  sample::writeOldFiles(small, sizes);
  const program::Outcome first = program::run(small);
  const program::Outcome soleNames = program::run(small, withArguments({Check}));
  const program::Outcome again = program::run(small);
  fs::create_directory(small / "snapshot");
  for (const auto& file : expected::NewFiles) fs::create_hard_link(small / file.name, small / "snapshot" / file.name);
  const program::Outcome linked = program::run(small, withArguments({Check}));
  const program::Outcome replaced = program::run(small);
  std::system(("umount -l " + small.string()).c_str());
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(soleNames.status, 0) << soleNames.out;
  EXPECT_EQ(linesOf(soleNames.out).back(), Possible);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(linked.status, 28) << linked.out;
  ASSERT_GE(linesOf(linked.out).size(), 2u);
  EXPECT_NE(linesOf(linked.out)[linesOf(linked.out).size() - 2].find(" n\xC3\xB6tig, nur "), std::string::npos) << linked.out;
  // A full disk stops the write with no room left (28) or with a part of it stored (101).
  EXPECT_TRUE(replaced.status == 28 || replaced.status == 101) << replaced.status << "\n" << replaced.err;
}

// Standard output redirected to a new name: the conversion would refuse that name, and the check
// says so, through the very output it names.
TEST(Check, OutputThatIsANewName) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  const int output = open((directory / "VELTFREE.DAT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(output, 0);
  program::Options options = withArguments({Check});
  options.standardOutput = output;
  const program::Outcome outcome = program::run(directory.path(), options);
  close(output);
  EXPECT_EQ(outcome.status, 102);
  const Bytes written = program::readFile(directory / "VELTFREE.DAT");
  const std::string text(written.begin(), written.end());
  EXPECT_NE(text.find("\n  VELTFREE.DAT: " + std::string(expected::ConsoleFile) + "\n"), std::string::npos) << text;
  EXPECT_EQ(linesOf(text).back(), endsWith(102));
}

// After a conversion, standard output appended to a new file: the verification says it is the
// console output, as the conversion would refuse it, and finds no agreement there.
TEST(Verify, OutputThatIsANewNameIsNoAgreement) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  ASSERT_EQ(program::run(directory.path()).status, 0);
  const int output = open((directory / "VELTFREE.DAT").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(output, 0);
  program::Options options = withArguments({"--verify"});
  options.standardOutput = output;
  const program::Outcome outcome = program::run(directory.path(), options);
  close(output);
  EXPECT_EQ(outcome.status, 104);
  const Bytes written = program::readFile(directory / "VELTFREE.DAT");
  const std::string text(written.begin(), written.end());
  EXPECT_NE(text.find("\nVELTFREE.DAT: " + std::string(expected::ConsoleFile) + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("VELTFREE.DAT stimmt"), std::string::npos) << text;
}

// Standard output that is an old file gets no line in either mode: the run is refused before
// anything, the report on standard error, the old file as it was.
TEST(Modes, OutputOnAnOldFileIsRefusedFirst) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  ASSERT_EQ(program::run(directory.path()).status, 0);
  const auto before = listing(directory.path());
  for (const std::string& mode : {Check, Verify}) {
    // As "1<>D-VELT.QEL" leaves it: open for writing at its start, nothing cut.
    const int output = open((directory / "D-VELT.QEL").c_str(), O_WRONLY);
    ASSERT_GE(output, 0);
    program::Options options = withArguments({mode});
    options.standardOutput = output;
    const program::Outcome outcome = program::run(directory.path(), options);
    close(output);
    EXPECT_EQ(outcome.status, 102) << mode;
    EXPECT_EQ(outcome.err, expected::failureReport(102, "0406", "D-VELT.QEL", expected::ConsoleFile)) << mode;
    EXPECT_EQ(listing(directory.path()), before) << mode;
  }
}

// A conversion in progress holds the folder: the check does not read its half-written files.
TEST(Check, HeldFolderIs103) {
  const sample::Sizes sizes = sample::smallSizes();
  const std::string report = expected::completeReport(sizes);
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  held_run::Held held = held_run::holdAt(directory.path(), expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Opened)).size());
  for (const std::string& mode : {Check, Verify}) {
    const program::Outcome outcome = program::run(directory.path(), withArguments({mode}));
    EXPECT_EQ(outcome.status, 103) << mode;
    EXPECT_EQ(outcome.out, "") << mode;
    EXPECT_EQ(outcome.err, expected::failureReport(103, "0402", fs::canonical(directory.path()).c_str(),
                                                   expected::HeldByAnotherRun))
        << mode;
  }
  EXPECT_EQ(held_run::release(held).outcome.status, 0);
}

TEST(Modes, BothTogetherAreRefused) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  const auto before = listing(directory.path());
  // The later of the two is named first.
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{Check, Verify}, "  --verify: nicht zusammen mit --check\n"},
      {{Verify, ".", Check, Verify}, "  --check: nicht zusammen mit --verify\n"},
  };
  for (const auto& [arguments, second] : rows) {
    const program::Outcome outcome = program::run(directory.path(), withArguments(arguments));
    EXPECT_EQ(outcome.status, 22);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "Runtime error 022 at 0001:0404.\n" + second);
  }
  EXPECT_EQ(listing(directory.path()), before);
}

// The first entry whose short text has characters (the first byte of its text), and the first
// whose short text leaves room behind it (the first byte behind the text), in the new file.
std::size_t entryTextByte(bool behind) {
  for (std::uint64_t n = 0;; ++n) {
    const std::size_t length = std::min<std::size_t>(sample::entryRecord(n).shortText.length, 40);
    if (behind ? length < 40 : length > 0) return n * velt::EntryRecords.newSize + 1 + (behind ? length : 0);
  }
}

const auto changeAt = [](const char* name, std::size_t offset) {
  return [=](const fs::path& d) { changeByte(d / name, offset); };
};

// Rows for the Linux program alone.
const VerifyCase VerifyCases[] = {
    // One changed byte where it carries meaning: the record (from 1) and the offset (from 0).
    {"IndexNumber", changeAt("VELTINX.DAT", newRecordByte(record_bytes::Index, 11, 3)), {{"VELTINX.DAT", "VELTINX.DAT weicht ab: Datensatz 11, Byte 63"}}, 104},
    {"EntryTextCharacter", changeAt("VELTDATA.DAT", entryTextByte(false)),
     {{"VELTDATA.DAT", "VELTDATA.DAT weicht ab: Datensatz " + std::to_string(entryTextByte(false) / 161 + 1) + ", Byte " +
                           std::to_string(entryTextByte(false))}}, 104},
    {"EntryLongTextLength", changeAt("VELTDATA.DAT", newRecordByte(record_bytes::Entries, 2, 41)),
     {{"VELTDATA.DAT", "VELTDATA.DAT weicht ab: Datensatz 2, Byte 202"}}, 104},
    {"NoteLength", changeAt("VELTTEXT.DAT", newRecordByte(record_bytes::Notes, 3, 0)), {{"VELTTEXT.DAT", "VELTTEXT.DAT weicht ab: Datensatz 3, Byte 182"}}, 104},
    {"StorageIndexNumber", changeAt("VELTFREE.DAT", newRecordByte(record_bytes::StorageIndex, 45, 3)),
     {{"VELTFREE.DAT", "VELTFREE.DAT weicht ab: Datensatz 45, Byte 179"}}, 104},
    {"KeywordLeadingZeroRecord", changeAt("VELTFAST.DAT", newRecordByte(record_bytes::Keywords, 1, 5)), {{"VELTFAST.DAT", "VELTFAST.DAT weicht ab: Datensatz 1, Byte 5"}}, 104},
    {"KeywordTrailingZeroRecord", changeAt("VELTFAST.DAT", newRecordByte(record_bytes::Keywords, 11, 63)),
     {{"VELTFAST.DAT", "VELTFAST.DAT weicht ab: Datensatz 11, Byte 703"}}, 104},
    {"GeographicCopy", changeAt("VELTGEO.DAT", 100), {{"VELTGEO.DAT", "VELTGEO.DAT weicht ab: Byte 100"}}, 104},
    {"SubjectCopyLastByte", changeAt("VELTINH.DAT", 8291), {{"VELTINH.DAT", "VELTINH.DAT weicht ab: Byte 8291"}}, 104},
    {"RegisterFirstByte", changeAt("VELTREGS.DAT", 0), {{"VELTREGS.DAT", "VELTREGS.DAT weicht ab: Byte 0"}}, 104},
    // Bytes behind a text carry no meaning.
    {"BehindEntryText", changeAt("VELTDATA.DAT", entryTextByte(true)), {}, 0},
    {"BehindEveryNoteText",
     [](const fs::path& d) {
       Bytes bytes = program::readFile(d / "VELTTEXT.DAT");
       for (std::size_t start = 0; start < bytes.size(); start += 91)
         for (std::size_t at = start + 1 + bytes[start]; at < start + 91; ++at) bytes[at] = 0xAA;
       program::writeFile(d / "VELTTEXT.DAT", bytes);
     },
     {}, 0},
    {"NewFileMissing", [](const fs::path& d) { fs::remove(d / "VELTTEXT.DAT"); }, {{"VELTTEXT.DAT", "VELTTEXT.DAT fehlt"}}, 104},
    {"ShortByOneRecord", [](const fs::path& d) { fs::resize_file(d / "VELTDATA.DAT", newFileLength(record_bytes::Entries, 22)); },
     {{"VELTDATA.DAT", "VELTDATA.DAT ist zu kurz um 1 Datensatz"}}, 104},
    {"ShortByPartOfARecord", [](const fs::path& d) { fs::resize_file(d / "VELTINX.DAT", newFileLength(record_bytes::Index, 56, 4)); },
     {{"VELTINX.DAT", "VELTINX.DAT ist zu kurz um 2 Bytes"}}, 104},
    {"OneByteLonger", [](const fs::path& d) { appendBytes(d / "VELTFREE.DAT", {0}); },
     {{"VELTFREE.DAT", "VELTFREE.DAT ist zu lang um 1 Byte"}}, 104},
    {"CopyOneByteLonger", [](const fs::path& d) { appendBytes(d / "VELTQUEL.DAT", {7}); },
     {{"VELTQUEL.DAT", "VELTQUEL.DAT ist zu lang um 1 Byte"}}, 104},
    {"NewNameIsADirectory", [](const fs::path& d) { fs::remove(d / "VELTGEO.DAT"); fs::create_directory(d / "VELTGEO.DAT"); },
     {{"VELTGEO.DAT", "VELTGEO.DAT: ist ein Ordner"}}, 104},
    {"NewNameIsAFifo",
     [](const fs::path& d) {
       fs::remove(d / "VELTINH.DAT");
       ASSERT_EQ(mkfifo((d / "VELTINH.DAT").c_str(), 0644), 0);
     },
     {{"VELTINH.DAT", "VELTINH.DAT ist keine gew\xC3\xB6hnliche Datei"}}, 104},
    {"TwoDiffer",
     [](const fs::path& d) {
       fs::remove(d / "VELTINX.DAT");
       fs::remove(d / "VELTREGS.DAT");
     },
     {{"VELTINX.DAT", "VELTINX.DAT fehlt"}, {"VELTREGS.DAT", "VELTREGS.DAT fehlt"}}, 104},
    // New names that the conversion refuses to write are no agreement, whatever they lead to:
    // removing the old files after such a verdict would lose them.
    {"CopiesAreLinksToTheirOldFiles",
     [](const fs::path& d) {
       // The last four steps: the copies.
       for (std::size_t i = 5; i < std::size(expected::NewFiles); ++i) {
         fs::remove(d / expected::NewFiles[i].name);
         fs::create_symlink(expected::NewFiles[i].oldName, d / expected::NewFiles[i].name);
       }
     },
     {{"VELTQUEL.DAT", std::string("VELTQUEL.DAT: ") + expected::SymbolicLink},
      {"VELTGEO.DAT", std::string("VELTGEO.DAT: ") + expected::SymbolicLink},
      {"VELTINH.DAT", std::string("VELTINH.DAT: ") + expected::SymbolicLink},
      {"VELTREGS.DAT", std::string("VELTREGS.DAT: ") + expected::SymbolicLink}},
     104},
    {"OldFileIsAFifo",
     [](const fs::path& d) {
       fs::remove(d / "D-VELT.RGS");
       ASSERT_EQ(mkfifo((d / "D-VELT.RGS").c_str(), 0644), 0);
     },
     {{"VELTREGS.DAT", "D-VELT.RGS ist keine gew\xC3\xB6hnliche Datei (FIFO oder Ger\xC3\xA4t), nicht gelesen"}}, 104},
};

class VerifyTest : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(VerifyTest, ComparesWithWhatTheOldFilesGive) { mode_cases::runVerifyCase(GetParam(), asLinuxWritesIt); }

INSTANTIATE_TEST_SUITE_P(BothPlatforms, VerifyTest, ::testing::ValuesIn(mode_cases::verifyCases()),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Program, VerifyTest, ::testing::ValuesIn(VerifyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that met a part-record in the keyword index left the whole records' conversion, without
// the closing zero record, and nothing after it: that file is named with the part-record.
TEST(Verify, AfterARunThatFailedOnAPartRecord) {
  const sample::Sizes sizes = sample::smallSizes();
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  appendBytes(directory / "D-VELT.FSD", Bytes(63, 7));
  ASSERT_EQ(program::run(directory.path()).status, 100);
  const program::Outcome outcome = program::run(directory.path(), withArguments({Verify}));
  EXPECT_EQ(outcome.status, 104);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, verifyReport(sizes, {
      {"VELTFAST.DAT", "VELTFAST.DAT stimmt nicht: D-VELT.FSD endet mitten in einem Datensatz"},
      {"VELTQUEL.DAT", "VELTQUEL.DAT fehlt"}, {"VELTGEO.DAT", "VELTGEO.DAT fehlt"},
      {"VELTINH.DAT", "VELTINH.DAT fehlt"}, {"VELTREGS.DAT", "VELTREGS.DAT fehlt"}}));
}

// Old and new files over several blocks, also where a new block ends inside a record.
TEST(Verify, FilesOverSeveralBlocks) {
  sample::Sizes sizes = sample::smallSizes();
  sizes.entries = 4000;
  sizes.notes = 5000;
  sizes.index = 70000;
  sizes.registry = 600000;
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  ASSERT_EQ(program::run(directory.path()).status, 0);
  EXPECT_EQ(program::run(directory.path(), withArguments({Verify})).out, verifyReport(sizes, {}));
  changeByte(directory / "VELTDATA.DAT", entryNumberByte(4000, 3, 1));
  changeByte(directory / "VELTREGS.DAT", 599999);
  const program::Outcome outcome = program::run(directory.path(), withArguments({Verify}));
  EXPECT_EQ(outcome.status, 104);
  EXPECT_EQ(outcome.out, verifyReport(sizes, {{"VELTDATA.DAT", "VELTDATA.DAT weicht ab: Datensatz 4000, Byte 643969"},
                                              {"VELTREGS.DAT", "VELTREGS.DAT weicht ab: Byte 599999"}}));
}

// What cannot be read is a failure report with its number, at the place of the read.
TEST(Verify, UnreadableFilesAreFailureReports) {
  struct Row {
    const char* file;
    mode_t mode;
    bool unprivileged;
    std::string err;
    int status;
  };
  const Row rows[] = {
      {"VELTDATA.DAT", 0, true, expected::failureReport(13, "0501", "VELTDATA.DAT", expected::NoAccess), 13},
      {"D-VELT.TEX", 0, true, expected::failureReport(13, "0101", "D-VELT.TEX", expected::NoAccess), 13},
      {"D-VELT.QEL", 0, true, expected::failureReport(13, "0301", "D-VELT.QEL", expected::NoAccess), 13},
  };
  const sample::Sizes sizes = sample::smallSizes();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    program::TempDir directory;
    sample::writeOldFiles(directory.path(), sizes);
    ASSERT_EQ(program::run(directory.path()).status, 0);
    ASSERT_EQ(chmod((directory / row.file).c_str(), row.mode), 0);
    const program::Outcome outcome = program::run(directory.path(), withArguments({Verify}, row.unprivileged));
    EXPECT_EQ(outcome.status, row.status);
    EXPECT_EQ(outcome.err, row.err);
  }
  // A missing old file, the index's too: there is no early abort in this mode.
  for (const char* name : {"D-VELT.INX", "D-VELT.RGS"}) {
    program::TempDir directory;
    sample::writeOldFiles(directory.path(), sizes);
    ASSERT_EQ(program::run(directory.path()).status, 0);
    fs::remove(directory / name);
    const program::Outcome outcome = program::run(directory.path(), withArguments({Verify}));
    EXPECT_EQ(outcome.status, 2) << name;
    EXPECT_EQ(outcome.err, expected::failureReport(2, name == std::string("D-VELT.INX") ? "0101" : "0301", name, expected::NotFound));
  }
}

// A full or closed standard output loses the lines, not the status.
TEST(Modes, FullOutputKeepsTheStatus) {
  const sample::Sizes sizes = sample::smallSizes();
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  ASSERT_EQ(program::run(directory.path()).status, 0);
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  program::Options options = withArguments({Verify});
  options.standardOutput = full;
  EXPECT_EQ(program::run(directory.path(), options).status, 0);
  options.arguments = {Check};
  EXPECT_EQ(program::run(directory.path(), options).status, 0);
  fs::remove(directory / "VELTINX.DAT");
  options.arguments = {Verify};
  EXPECT_EQ(program::run(directory.path(), options).status, 104);
  close(full);
}

// The folder as the argument, after "--" too; the current directory is left alone.
TEST(Modes, FolderArgument) {
  const sample::Sizes sizes = sample::smallSizes();
  program::TempDir directory;
  const fs::path archive = directory / "-archiv";
  fs::create_directory(archive);
  sample::writeOldFiles(archive, sizes);
  ASSERT_EQ(program::run(archive).status, 0);
  const program::Outcome outcome = program::run(directory.path(), withArguments({Verify, "--", "-archiv"}));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, verifyReport(sizes, {}));
  const program::Outcome missing = program::run(directory.path(), withArguments({"nicht-da", Check}));
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, expected::failureReport(2, "0403", "nicht-da", expected::FolderNotFound));
}

}  // namespace

namespace {

// Several folders: each is checked in turn, whatever an earlier one showed, and the status is
// the first that is not 0.
TEST(Modes, EveryFolderIsCheckedAndTheFirstNonZeroStatusEnds) {
  program::TempDir directory;
  for (const char* name : {"eins", "zwei"}) {
    fs::create_directory(directory / name);
    sample::writeOldFiles(directory / name, sample::smallSizes());
  }
  fs::remove(directory / "eins" / "D-VELT.DAT");
  const auto before = program::snapshot(directory.path());
  const program::Outcome outcome = program::run(directory.path(), withArguments({Check, "eins", "zwei"}));
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.err, "");
  const std::size_t first = outcome.out.find("Ordner: eins\n");
  const std::size_t second = outcome.out.find("\nOrdner: zwei\n");
  ASSERT_EQ(first, 0u) << outcome.out;
  ASSERT_NE(second, std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.substr(0, second).find(endsWith(2) + "\n"), std::string::npos)
      << outcome.out;
  EXPECT_NE(outcome.out.substr(second).find("Konversion m\xC3\xB6glich\n"), std::string::npos) << outcome.out;
  EXPECT_EQ(program::snapshot(directory.path()), before);
}


// Two folders that fail differently, in both orders: the status is the first folder's. The
// verification's only status of a folder that differs is 104, which a later folder that agrees
// must not take back.
TEST(Modes, TwoFoldersThatFailDifferentlyEndWithTheFirstStatus) {
  program::TempDir directory;
  for (const char* name : {"fehlt", "rest", "gleich", "anders"}) {
    fs::create_directory(directory / name);
    sample::writeOldFiles(directory / name, sample::smallSizes());
  }
  fs::remove(directory / "fehlt" / "D-VELT.DAT");
  appendBytes(directory / "rest" / "D-VELT.INX", {1, 2, 3});
  EXPECT_EQ(program::run(directory.path(), withArguments({Check, "fehlt", "rest"})).status, 2);
  EXPECT_EQ(program::run(directory.path(), withArguments({Check, "rest", "fehlt"})).status, 100);
  for (const char* name : {"gleich", "anders"}) ASSERT_EQ(program::run(directory / name).status, 0);
  changeByte(directory / "anders" / "VELTINX.DAT", newRecordByte(record_bytes::Index, 1, 3));
  EXPECT_EQ(program::run(directory.path(), withArguments({Verify, "anders", "gleich"})).status, 104);
  EXPECT_EQ(program::run(directory.path(), withArguments({Verify, "gleich", "anders"})).status, 104);
}

// Every byte of one converted record of every record kind, flipped in turn: a byte that carries
// meaning makes the verification find the file different, one behind a text leaves it agreeing.
// Which is which comes from the tests' own oracle of the record layouts.
TEST(Verify, EveryMeaningfulByteOfEveryKindIsCompared) {
  struct File {
    const char* name;
    oracle::Kind kind;
    // The zero records in front of the converted ones.
    std::size_t recordsBefore;
  };
  const File files[] = {{"VELTINX.DAT", oracle::Kind::Index, 0}, {"VELTDATA.DAT", oracle::Kind::Entry, 0},
                        {"VELTTEXT.DAT", oracle::Kind::Note, 0}, {"VELTFREE.DAT", oracle::Kind::Free, 0},
                        {"VELTFAST.DAT", oracle::Kind::Keyword, 1}};
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  ASSERT_EQ(program::run(directory.path()).status, 0);
  for (const File& file : files) {
    const fs::path path = directory / file.name;
    const Bytes original = program::readFile(path);
    const std::size_t size = oracle::newSize(file.kind);
    // The record whose texts leave the most room behind them, so that bytes behind texts are met.
    std::size_t chosen = file.recordsBefore, mostBehind = 0;
    for (std::size_t start = file.recordsBefore * size; start + size <= original.size(); start += size) {
      const Bytes record(original.begin() + static_cast<long>(start), original.begin() + static_cast<long>(start + size));
      std::size_t behind = 0;
      for (std::size_t at = 0; at < size; ++at) behind += oracle::isBehindText(file.kind, record, at) ? 1 : 0;
      if (behind > mostBehind) chosen = start / size, mostBehind = behind;
    }
    if (!oracle::texts(file.kind).empty()) {
      ASSERT_GT(mostBehind, 0u) << file.name;
    }
    const std::size_t start = chosen * size;
    const Bytes record(original.begin() + static_cast<long>(start), original.begin() + static_cast<long>(start + size));
    for (std::size_t at = 0; at < size; ++at) {
      Bytes flipped = original;
      flipped[start + at] ^= 0xFF;
      program::writeFile(path, flipped);
      const bool meaningful = !oracle::isBehindText(file.kind, record, at);
      EXPECT_EQ(program::run(directory.path(), withArguments({Verify})).status, meaningful ? 104 : 0)
          << file.name << ", record " << chosen + 1 << ", byte " << at << (meaningful ? " (meaningful)" : " (behind a text)");
    }
    program::writeFile(path, original);
  }
}
}  // namespace
