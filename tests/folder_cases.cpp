#include "folder_cases.h"

#include <gtest/gtest.h>

#include "expected.h"

namespace folder_cases {

namespace {

namespace fs = std::filesystem;

using expected::AbortLines;

// Why rows do not hold for the Linux program.
constexpr const char* ExactNamesOnLinux =
    "Linux names are exact: a backslash is a character of a name there, not a separator, and A is not a";
constexpr const char* NoQuoteDroppedOnLinux =
    "only cmd leaves a quote at a folder's end: on Linux the quote is part of the name, and no folder is named so";
constexpr const char* CmdLineOnWindowsOnly =
    "a command line passed on whole, as cmd does, exists on Windows only: a Linux shell passes arguments";
// Why rows do not hold under wine.
constexpr const char* NoControlCharacterUnderWine =
    "a Windows name holds no control character: the folder named with a tab is no name the Windows program can open";

std::string wholeReport(const std::string& report) { return report; }

void makeArchive(const fs::path& folder) {
  fs::create_directory(folder);
  sample::writeOldFiles(folder, sample::smallSizes());
}

const Case Cases[] = {
    {.name = "TwoFoldersEachWithItsFolderLine",
     .arguments = {"a", "b"},
     .out = [](const std::string& report) { return runOf("a", report) + "\n" + runOf("b", report); },
     .converted = {"a", "b"},
     .untouched = {".", "c"}},
    // The folder line shows the name as given, in the spelling of Windows.
    {.name = "TwoFoldersOneInWindowsSpelling",
     .arguments = {"a", ".\\b"},
     .out = [](const std::string& report) { return runOf("a", report) + "\n" + runOf(".\\b", report); },
     .converted = {"a", "b"},
     .untouched = {".", "c"},
     .notOnLinux = ExactNamesOnLinux},
    // The second name is looked up where the program started, not inside the first folder.
    {.name = "SecondNameIsNotLookedUpInTheFirst",
     .arguments = {"a", "b"},
     .prepare = [](const fs::path& start) { fs::create_directory(start / "a" / "b"); },
     .out = [](const std::string& report) { return runOf("a", report) + "\n" + runOf("b", report); },
     .converted = {"a", "b"},
     .untouched = {".", "c"}},
    {.name = "SingleFolderReportUnchanged",
     .arguments = {"b"},
     .out = wholeReport,
     .converted = {"b"},
     .untouched = {".", "a", "c"}},
    // The same directory named again is converted once, as if named once.
    {.name = "SameFolderTwiceIsConvertedOnce",
     .arguments = {"a", "./a", "a/"},
     .out = wholeReport,
     .converted = {"a"},
     .untouched = {".", "b", "c"}},
    {.name = "SameFolderInWindowsSpellingsIsConvertedOnce",
     .arguments = {"a", ".\\a", "A"},
     .out = wholeReport,
     .converted = {"a"},
     .untouched = {".", "b", "c"},
     .notOnLinux = ExactNamesOnLinux},
    {.name = "MissingSecondFolderRefusesEverything",
     .arguments = {"a", "nicht-da", "b"},
     .err = expected::failureReport(2, "0403", "nicht-da", expected::FolderNotFound),
     .status = 2,
     .untouched = {".", "a", "b", "c"}},
    // Characters that show as nothing (the byte order mark, the word joiner, the invisible
    // operators) never reach the console in a folder's name.
    {.name = "InvisibleCharactersOfAFolderNameShowAsQuestionMarks",
     .arguments = {"\xEF\xBB\xBF" "x\xE2\x81\xA0\xE2\x81\xA4", "b"},
     .prepare = [](const fs::path& start) { makeArchive(start / "\xEF\xBB\xBF" "x\xE2\x81\xA0\xE2\x81\xA4"); },
     .out = [](const std::string& report) { return runOf("?x??", report) + "\n" + runOf("b", report); },
     .converted = {"\xEF\xBB\xBF" "x\xE2\x81\xA0\xE2\x81\xA4", "b"},
     .untouched = {".", "a", "c"}},
    {.name = "MissingFolderWithAByteOrderMarkShowsItAsAQuestionMark",
     .arguments = {"a", "\xEF\xBB\xBF" "nicht-da"},
     .err = expected::failureReport(2, "0403", "?nicht-da", expected::FolderNotFound),
     .status = 2,
     .untouched = {".", "a", "b", "c"}},
    {.name = "MissingLastFolderRefusesEverything",
     .arguments = {"a", "nicht-da"},
     .err = expected::failureReport(2, "0403", "nicht-da", expected::FolderNotFound),
     .status = 2,
     .untouched = {".", "a", "b", "c"}},
    {.name = "FileAsThirdFolderRefusesEverything",
     .arguments = {"a", "b", "D-VELT.INX"},
     .err = expected::failureReport(20, "0403", "D-VELT.INX", expected::NotADirectory),
     .status = 20,
     .untouched = {".", "a", "b", "c"}},
    // An unquoted name with a blank is two names, and neither is a folder here.
    {.name = "NameWithABlankUnquotedIsRefused",
     .arguments = {"Archiv", "Kopie"},
     .prepare = [](const fs::path& start) { fs::create_directory(start / "Archiv Kopie"); },
     .err = expected::failureReport(2, "0403", "Archiv", expected::FolderNotFound),
     .status = 2,
     .untouched = {".", "a", "b", "c"}},
    {.name = "FailureInTheSecondLeavesTheThirdUntouched",
     .arguments = {"a", "b", "c"},
     .prepare = [](const fs::path& start) { fs::remove(start / "b" / "D-VELT.DAT"); },
     .out =
         [](const std::string& report) { return runOf("a", report) + "\n" + runOf("b", expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound))); },
     .err = expected::failureReport(2, "0101", "D-VELT.DAT", expected::NotFound),
     .status = 2,
     .converted = {"a"},
     .untouched = {".", "c"}},
    // New files worked with since an earlier run are found when their folder's turn comes.
    {.name = "OtherDataInTheSecondLeavesItAndTheThirdUntouched",
     .arguments = {"a", "b", "c"},
     .prepare =
         [](const fs::path& start) {
           program::writeFile(start / "b" / "VELTREGS.DAT", sample::Bytes(10, 'x'));
         },
     .out = [](const std::string& report) { return runOf("a", report) + "\n" + runOf("b", expected::firstLines(report, expected::BannerLines)); },
     .err = expected::failureReport(106, "0407", "VELTREGS.DAT", expected::holdsDataNotFrom("D-VELT.RGS").c_str()),
     .status = 106,
     .converted = {"a"},
     .untouched = {".", "b", "c"}},
    {.name = "EarlyAbortInTheSecondEndsWithOne",
     .arguments = {"a", "b", "c"},
     .prepare = [](const fs::path& start) { fs::remove(start / "b" / "D-VELT.INX"); },
     .out =
         [](const std::string& report) {
           return runOf("a", report) + "\n" + runOf("b", expected::firstLines(report, expected::linesUpTo(expected::Step::Index, expected::RecordLine::Bound)) + AbortLines);
         },
     .status = 1,
     .converted = {"a"},
     .untouched = {".", "c"}},
    {.name = "ControlCharacterInTheFolderLineIsShownAsQuestionMark",
     .arguments = {"a", "tab\there"},
     .prepare = [](const fs::path& start) { makeArchive(start / "tab\there"); },
     .out = [](const std::string& report) { return runOf("a", report) + "\n" + runOf("tab?here", report); },
     .converted = {"a"},
     .untouched = {".", "b", "c"},
     .notUnderWine = NoControlCharacterUnderWine},
    // After "--" every argument is a folder, also one named like an option.
    {.name = "FolderNamedLikeAnOptionAfterTheEndOfOptions",
     .arguments = {"--", "-x"},
     .prepare = [](const fs::path& start) { makeArchive(start / "-x"); },
     .out = wholeReport,
     .converted = {"-x"},
     .untouched = {".", "a", "b", "c"}},
    // A name beyond ASCII with a blank reaches the file system whole: on Windows in UTF-16,
    // whatever the code page.
    {.name = "NameBeyondAsciiWithABlank",
     .arguments = {AnotherName},
     .out = wholeReport,
     .converted = {AnotherName},
     .untouched = {".", "a", "b", "c"}},
    // A quote at the end of a name, as the runtime's rule would leave it from cmd's
    // "D:\Archiv Kopie\", names the folder without it.
    {.name = "QuoteAtTheEndOfAFolderIsDropped",
     .arguments = {std::string(AnotherName) + "\""},
     .out = wholeReport,
     .converted = {AnotherName},
     .untouched = {".", "a", "b", "c"},
     .notOnLinux = NoQuoteDroppedOnLinux},
    // cmd's "D:\Archiv Kopie\" wherever it stands: before another folder, between two, before
    // the blank that a redirection (> bericht.txt) leaves; its folder line shows no quote.
    {.name = "QuotedFolderWithItsBackslashBeforeAnother",
     .commandLine = std::string("\"") + AnotherName + "\\\" a",
     .out = [](const std::string& report) { return runOf(std::string(AnotherName) + "\\", report) + "\n" + runOf("a", report); },
     .converted = {AnotherName, "a"},
     .untouched = {".", "b", "c"},
     .notOnLinux = CmdLineOnWindowsOnly},
    {.name = "QuotedFolderWithItsBackslashBetweenTwo",
     .commandLine = std::string("a \"") + AnotherName + "\\\" b",
     .out =
         [](const std::string& report) {
           return runOf("a", report) + "\n" + runOf(std::string(AnotherName) + "\\", report) + "\n" + runOf("b", report);
         },
     .converted = {"a", AnotherName, "b"},
     .untouched = {".", "c"},
     .notOnLinux = CmdLineOnWindowsOnly},
    {.name = "QuotedFolderWithItsBackslashBeforeABlank",
     .commandLine = std::string("\"") + AnotherName + "\\\" ",
     .out = wholeReport,
     .converted = {AnotherName},
     .untouched = {".", "a", "b", "c"},
     .notOnLinux = CmdLineOnWindowsOnly},
    // A name that no folder can have on Windows (a "<" in it) is not found there, as on Linux.
    {.name = "NameNoFolderCanHave",
     .arguments = {"a", "Archiv<1>"},
     .err = expected::failureReport(2, "0403", "Archiv<1>", expected::FolderNotFound),
     .status = 2,
     .untouched = {".", "a", "b", "c"}},
};

constexpr const char* Folders[] = {"a", "b", "c", AnotherName};

}  // namespace

Start::Start() {
  sample::writeOldFiles(directory.path(), sample::Sizes{});
  for (const char* name : Folders) {
    fs::create_directory(directory / name);
    fs::permissions(directory / name, fs::perms::all);
    sample::writeOldFiles(directory / name, sizes);
  }
}

std::map<std::string, Snapshot> Start::snapshots() const {
  std::map<std::string, Snapshot> all;
  all["."] = program::snapshot(directory.path());
  for (const char* name : Folders) all[name] = program::snapshot(directory / name);
  return all;
}

bool Start::converted(const char* name) const {
  for (const auto& file : expected::NewFiles) {
    if (!fs::exists(directory / name / file.name)) return false;
    if (program::readFile(directory / name / file.name) != expected::newFileBytes(file.name, sizes)) return false;
  }
  return true;
}

std::string runOf(const std::string& folder, const std::string& report) { return "Ordner: " + folder + "\n" + report; }

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

void runCase(const Case& c, std::string (*console)(const std::string&)) {
  Start start;
  if (c.prepare) c.prepare(start.directory.path());
  const auto before = start.snapshots();
  program::Options options;
  options.arguments = c.arguments;
  if (!c.commandLine.empty()) options.commandLine = c.commandLine;
  const auto outcome = program::run(start.directory.path(), options);
  EXPECT_EQ(outcome.out, console(c.out(expected::completeReport(start.sizes))));
  EXPECT_EQ(outcome.err, console(c.err));
  EXPECT_EQ(outcome.status, c.status);
  for (const char* name : c.converted) EXPECT_TRUE(start.converted(name)) << name;
  const auto after = start.snapshots();
  for (const char* name : c.untouched) EXPECT_EQ(after.at(name), before.at(name)) << name << " was touched";
}

std::span<const Case> folderCases() { return Cases; }

}  // namespace folder_cases
