// The export of the Linux program: the rows of tests/export_cases.cpp, and what holds on Linux
// alone (links, modes, a folder of another user, several folders).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "expected.h"
#include "export_cases.h"

namespace {

namespace fs = std::filesystem;

// Hands the text back unchanged. The shared cases take this function as a parameter, so on this
// platform their texts stand exactly as written.
std::string asLinux(const std::string& text) { return text; }

// The fixture holds no state of its own: each row of the shared table becomes one test, and all
// that differs between them comes in through GetParam().
class ExportTest : public ::testing::TestWithParam<export_cases::ExportCase> {};

TEST_P(ExportTest, EndsAsTheRowSays) {
  export_cases::runExportCase(GetParam(), asLinux, '/');
}

// The row's name becomes the test's name, so googletest needs it to be unique in the table and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Program, ExportTest, ::testing::ValuesIn(export_cases::exportCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExportRows, MoreThanASpreadsheetShowsAreWrittenWholeAndSaidSo) { export_cases::runRowLimitCases(asLinux); }

// Puts the extra arguments after --export in the order given, so both options and folder names can
// be passed. The outcome goes back unchecked because many callers expect a failure.
program::Outcome exportIn(const fs::path& directory, std::vector<std::string> more = {}) {
  program::Options options;
  options.arguments = {"--export"};
  options.arguments.insert(options.arguments.end(), more.begin(), more.end());
  return program::run(directory, options);
}

// Running the program without arguments turns the old files into the new ones that an export
// reads, so this has to come before exportIn. It returns void because ASSERT_EQ can only be used
// in such a function.
void convertArchiveIn(const program::TempDir& directory) {
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  ASSERT_EQ(program::run(directory.path()).status, 0);
}

// Uses lstat, so a link would report its own mode and not its target's. The mask drops the file
// type bits: 0100644 for a regular file compares as 0644.
mode_t modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST(ExportLinks, LinkAtExportIsRefusedAndNotFollowed) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  ASSERT_EQ(program::run(directory.path()).status, 0);
  fs::create_directory(directory / "elsewhere");
  // A relative link target is resolved from the folder that holds the link, so this one leads to
  // the empty folder made just above. Anything written through it would show up there.
  fs::create_directory_symlink("elsewhere", directory / "Export");
  const program::Outcome outcome = exportIn(directory.path());
  EXPECT_EQ(outcome.status, 102);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, expected::failureReport(102, "0603", "Export", expected::SymbolicLink));
  EXPECT_TRUE(fs::is_empty(directory / "elsewhere"));
  EXPECT_TRUE(fs::is_symlink(directory / "Export"));
}

TEST(ExportLinks, LinkAtAnExportFileIsRefusedAndNotFollowed) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  ASSERT_EQ(program::run(directory.path()).status, 0);
  fs::create_directory(directory / "Export");
  program::writeFile(directory / "target", {'k', 'e', 'p', 't'});
  fs::create_symlink("../target", directory / "Export" / "Notizen.csv");
  // With --overwrite, differing content is no reason to stop, so the 102 can only come from the
  // link itself.
  const program::Outcome outcome = exportIn(directory.path(), {"--overwrite"});
  EXPECT_EQ(outcome.status, 102);
  // The entries come before the notes, so their file is already written and reported when the link
  // is met.
  EXPECT_EQ(outcome.out, export_cases::fileLine("Eintr\xC3\xA4ge.csv", 23));
  EXPECT_EQ(outcome.err, expected::failureReport(102, "0604", "Export/Notizen.csv", expected::SymbolicLink));
  EXPECT_EQ(program::readFile(directory / "target"), (sample::Bytes{'k', 'e', 'p', 't'}));
}

TEST(ExportLinks, ExportFileHardLinkedToANewFileIsKept) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  ASSERT_EQ(program::run(directory.path()).status, 0);
  const sample::Bytes inx = program::readFile(directory / "VELTINX.DAT");
  fs::create_directory(directory / "Export");
  // A hard link is a second name of the same file, not a symbolic link, so a check for links does
  // not see it. Writing Index.csv in place would destroy VELTINX.DAT, which is why its bytes are
  // compared at the end.
  fs::create_hard_link(directory / "VELTINX.DAT", directory / "Export" / "Index.csv");
  // It holds other data; with --overwrite the create finds it is a new file.
  const program::Outcome kept = exportIn(directory.path());
  EXPECT_EQ(kept.status, 106);
  EXPECT_EQ(kept.err, expected::failureReport(106, "0608", "Export/Index.csv", export_cases::HoldsOtherData));
  const program::Outcome refused = exportIn(directory.path(), {"--overwrite"});
  EXPECT_EQ(refused.status, 102);
  EXPECT_EQ(refused.err, expected::failureReport(102, "0604", "Export/Index.csv", expected::sameFileAs("VELTINX.DAT").c_str()));
  EXPECT_EQ(program::readFile(directory / "VELTINX.DAT"), inx);
}

// The files are no more readable than the new files they come from, and the folder no more open
// than its most readable file needs, under the umask the user has.
// The console output redirected to an export file: the report's lines make it hold other data,
// and with --overwrite the create refuses it as the console's file.
TEST(ExportLinks, ConsoleOutputOnAnExportFileIsNeverWrittenAsOne) {
  if (program::emulated()) GTEST_SKIP() << "the shell starts the program without its emulator";
  program::TempDir directory;
  convertArchiveIn(directory);
  ASSERT_EQ(exportIn(directory.path()).status, 0);
  for (const auto& [option, status, report] :
       {std::tuple{"", "106\n", expected::failureReport(106, "0608", "Export/Notizen.csv", export_cases::HoldsOtherData)},
        {"--overwrite", "102\n", expected::failureReport(102, "0604", "Export/Notizen.csv", expected::ConsoleFile)}}) {
    // The shell empties Notizen.csv before the program starts, in both rounds. The program's first
    // report line then lands in it, so by the time the notes are due the file holds that line
    // instead of rows. The relative names resolve after the cd.
    const std::string shell = "cd '" + directory.path().string() + "' && '" + program::converterPath().string() +
                              "' --export " + option + " > Export/Notizen.csv 2> report.txt; echo $? > status.txt";
    // The shell's result is that of the final echo, so it is 0 even when the program ends with 106
    // or 102. The program's own status is read from status.txt, with the newline echo adds.
    ASSERT_EQ(std::system(shell.c_str()), 0);
    const sample::Bytes got = program::readFile(directory / "status.txt");
    EXPECT_EQ(std::string(got.begin(), got.end()), status);
    const sample::Bytes text = program::readFile(directory / "report.txt");
    EXPECT_EQ(std::string(text.begin(), text.end()), report);
    // What the console wrote, and nothing of an export.
    const sample::Bytes notes = program::readFile(directory / "Export" / "Notizen.csv");
    EXPECT_EQ(std::string(notes.begin(), notes.end()), export_cases::fileLine("Eintr\xC3\xA4ge.csv", 23));
  }
}

TEST(ExportModes, FollowTheNewFiles) {
  struct Case {
    // The first three fields are set up: the mode of three new files, that of VELTTEXT.DAT, and
    // the umask. The last three are expected: the modes of Export, of the entries' file and of the
    // notes' file.
    mode_t newFiles;
    mode_t notes;
    mode_t umask;
    mode_t folder;
    mode_t file;
    mode_t notesFile;
  };
  // In the third row the entries keep group read (0640) and the notes do not (0600), so the folder
  // opens to the group as 0750. In the fourth, 0604 on the notes alone gives 0644 and a 0755
  // folder. In the last, umask 077 cuts 0644 down to 0600 and the folder to 0700.
  const Case cases[] = {
      {0644, 0644, 022, 0755, 0644, 0644},
      {0600, 0600, 022, 0700, 0600, 0600},
      {0640, 0600, 022, 0750, 0640, 0600},
      {0600, 0604, 022, 0755, 0600, 0644},
      {0644, 0644, 077, 0700, 0600, 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.newFiles << " " << c.notes << " umask " << c.umask);
    program::TempDir directory;
    convertArchiveIn(directory);
    for (const char* name : {"VELTDATA.DAT", "VELTINX.DAT", "VELTFREE.DAT"}) fs::permissions(directory / name, fs::perms(c.newFiles));
    fs::permissions(directory / "VELTTEXT.DAT", fs::perms(c.notes));
    program::Options options;
    options.arguments = {"--export"};
    const mode_t mask = c.umask;
    // The umask belongs to the whole process. Called directly here, it would carry over into the
    // following rows and tests.
    options.inChild = [mask] { ::umask(mask); };
    ASSERT_EQ(program::run(directory.path(), options).status, 0);
    EXPECT_EQ(modeOf(directory / "Export"), c.folder);
    EXPECT_EQ(modeOf(directory / "Export" / "Eintr\xC3\xA4ge.csv"), c.file);
    EXPECT_EQ(modeOf(directory / "Export" / "Notizen.csv"), c.notesFile);
  }
}

TEST(ExportModes, ReadableExportFileOfAPrivateNewFileIsMadeAfresh) {
  program::TempDir directory;
  convertArchiveIn(directory);
  ASSERT_EQ(exportIn(directory.path()).status, 0);
  fs::permissions(directory / "VELTTEXT.DAT", fs::perms(0600));
  // Makes sure the old export file is still the wider one, or the second run would prove nothing.
  // It relies on a umask such as 022; under 077 the file would already be 0600.
  ASSERT_EQ(modeOf(directory / "Export" / "Notizen.csv"), 0644u);
  // Needs no --overwrite, since only the mode of the source changed and the rows are the same.
  ASSERT_EQ(exportIn(directory.path()).status, 0);
  EXPECT_EQ(modeOf(directory / "Export" / "Notizen.csv"), 0600u);
}

TEST(ExportSharedFolder, ExportFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  program::TempDir directory;
  convertArchiveIn(directory);
  fs::create_directory(directory / "Export");
  ASSERT_EQ(::chown((directory / "Export").c_str(), program::unprivilegedUid(), program::unprivilegedUid()), 0);
  // Open to everyone, so the refusal must come from the folder's owner and not from missing write
  // permission.
  fs::permissions(directory / "Export", fs::perms(0777));
  const program::Outcome outcome = exportIn(directory.path());
  EXPECT_EQ(outcome.status, 13);
  EXPECT_EQ(outcome.err, expected::failureReport(13, "0603", "Export", expected::NoAccess));
  EXPECT_TRUE(fs::is_empty(directory / "Export"));
}

TEST(ExportSharedFolder, UnprivilegedUserExportsInAFolderOfItsOwn) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  program::Options options;
  options.unprivileged = true;
  ASSERT_EQ(program::run(directory.path(), options).status, 0);
  // The same options are used again, so the export runs as the same unprivileged user as the
  // conversion.
  options.arguments = {"--export"};
  const program::Outcome outcome = program::run(directory.path(), options);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  // Speicherindex.csv is the last file an export writes, so finding it shows that the run got
  // through the whole list.
  EXPECT_TRUE(fs::is_regular_file(directory / "Export" / "Speicherindex.csv"));
}

TEST(ExportFolders, EachFolderInTurnNamesItsExportFolder) {
  program::TempDir directory;
  for (const char* name : {"eins", "zwei"}) {
    fs::create_directory(directory / name);
    sample::writeOldFiles(directory / name, sample::smallSizes());
    ASSERT_EQ(program::run(directory / name).status, 0);
  }
  // One name has a trailing slash and one has none. The heading repeats the argument as typed,
  // while the closing line joins it with a single slash: eins/Export, not eins//Export. A blank
  // line stands between the folders but not after the last.
  const program::Outcome outcome = exportIn(directory.path(), {"eins/", "zwei"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::string files;
  for (const auto& [name, records] : {std::pair{"Eintr\xC3\xA4ge.csv", 23}, {"Notizen.csv", 31}, {"Index.csv", 57}, {"Speicherindex.csv", 45}})
    files += export_cases::fileLine(name, records);
  files += export_cases::NotExportedLine;
  EXPECT_EQ(outcome.out, "Ordner: eins/\n" + files + "Export abgeschlossen: eins/Export\n\nOrdner: zwei\n" + files +
                             "Export abgeschlossen: zwei/Export\n");
}

TEST(ExportFolders, FirstFailureEndsTheProgram) {
  program::TempDir directory;
  for (const char* name : {"eins", "zwei"}) {
    fs::create_directory(directory / name);
    sample::writeOldFiles(directory / name, sample::smallSizes());
  }
  // Only the second folder is converted, so it could be exported. That it has no Export folder and
  // no heading afterwards shows that the program stopped at the first.
  ASSERT_EQ(program::run(directory / "zwei").status, 0);
  const program::Outcome outcome = exportIn(directory.path(), {"eins", "zwei"});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "Ordner: eins\n");
  EXPECT_EQ(outcome.err, expected::failureReport(2, "0601", "VELTDATA.DAT", expected::NotFound));
  EXPECT_FALSE(fs::exists(directory / "zwei" / "Export"));
}

}  // namespace
