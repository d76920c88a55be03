// The Windows program's command line under wine: several folders one after another, refusals
// that touch nothing, /? and --help wherever they stand and in the user's language, names beyond
// ASCII and the quote that cmd leaves at a folder's end.
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected.h"
#include "program.h"
#include "windows_bytes.h"

namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::string>;
using windows_bytes::fromLinux;

const bool wineSetUp = [] {
  setenv("WINEPREFIX", VELT_WINEPREFIX, 0);
  setenv("WINEDEBUG", "-all", 0);
  return true;
}();

constexpr const char* AnotherName = "Archiv M\xC3\xBCller";

// A start directory holding the archive folders a, b, c and "Archiv Müller", and an archive of
// its own that no run given folders may touch.
struct Start {
  program::TempDir directory;
  sample::Sizes sizes = sample::smallSizes();
  Start() {
    sample::writeOldFiles(directory.path(), sample::Sizes{});
    for (const char* name : {"a", "b", "c", AnotherName}) {
      fs::create_directory(directory / name);
      sample::writeOldFiles(directory / name, sizes);
    }
  }
  std::map<std::string, Snapshot> snapshots() const {
    std::map<std::string, Snapshot> all;
    for (const char* name : {".", "a", "b", "c", AnotherName}) all[name] = program::snapshot(directory / name);
    return all;
  }
  bool converted(const char* name) const {
    for (const auto& file : expected::NewFiles) {
      if (!fs::exists(directory / name / file.name)) return false;
      if (program::readFile(directory / name / file.name) != expected::newFileBytes(file.name, sizes)) return false;
    }
    return true;
  }
};

std::string runOf(const std::string& folder, const std::string& report) { return "Ordner: " + folder + "\n" + report; }

struct FolderCase {
  const char* name;
  std::vector<std::string> arguments;
  std::function<void(const fs::path&)> prepare;
  // Standard output, as the Linux program writes it, from the complete report of one folder.
  std::function<std::string(const std::string&)> out;
  std::string err;
  int status;
  std::vector<const char*> converted;
  std::vector<const char*> untouched;
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

const FolderCase FolderCases[] = {
    {"TwoFoldersEachWithItsFolderLine", {"a", ".\\b"}, nullptr,
     [](const std::string& report) { return runOf("a", report) + "\n" + runOf(".\\b", report); }, "", 0, {"a", "b"},
     {".", "c"}},
    {"SameFolderTwiceIsConvertedOnce", {"a", ".\\a", "A"}, nullptr, [](const std::string& report) { return report; }, "",
     0, {"a"}, {".", "b", "c"}},
    {"MissingSecondFolderRefusesEverything", {"a", "nicht-da"}, nullptr, [](const std::string&) { return ""; },
     expected::failureReport(2, "0403", "nicht-da", expected::FolderNotFound), 2, {}, {".", "a", "b", "c"}},
    {"FailureInTheSecondLeavesTheThirdUntouched", {"a", "b", "c"},
     [](const fs::path& start) { fs::remove(start / "b" / "D-VELT.DAT"); },
     [](const std::string& report) { return runOf("a", report) + "\n" + runOf("b", expected::firstLines(report, 10)); },
     expected::failureReport(2, "0101", "D-VELT.DAT", expected::NotFound), 2, {"a"}, {".", "c"}},
    // A name beyond ASCII with a blank reaches the file system in UTF-16, whatever the code page.
    {"NameBeyondAsciiWithABlank", {AnotherName}, nullptr, [](const std::string& report) { return report; }, "", 0,
     {AnotherName}, {".", "a", "b", "c"}},
    // cmd turns "D:\Archiv Kopie\" into D:\Archiv Kopie" for the program: the quote is dropped.
    {"QuoteAtTheEndOfAFolderIsDropped", {std::string(AnotherName) + "\""}, nullptr,
     [](const std::string& report) { return report; }, "", 0, {AnotherName}, {".", "a", "b", "c"}},
    {"FolderNamedLikeAnOptionAfterTheEndOfOptions", {"--", "-x"},
     [](const fs::path& start) {
       fs::create_directory(start / "-x");
       sample::writeOldFiles(start / "-x", sample::smallSizes());
     },
     [](const std::string& report) { return report; }, "", 0, {"-x"}, {".", "a", "b", "c"}},
};

class WineArgumentsTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(WineArgumentsTest, FoldersAsOnLinux) {
  const FolderCase& c = GetParam();
  Start start;
  if (c.prepare) c.prepare(start.directory.path());
  const auto before = start.snapshots();
  program::Options options;
  options.arguments = c.arguments;
  const auto outcome = program::run(start.directory.path(), options);
  EXPECT_EQ(outcome.out, fromLinux(c.out(expected::completeReport(start.sizes))));
  EXPECT_EQ(outcome.err, fromLinux(c.err));
  EXPECT_EQ(outcome.status, c.status);
  for (const char* name : c.converted) EXPECT_TRUE(start.converted(name)) << name;
  const auto after = start.snapshots();
  for (const char* name : c.untouched) EXPECT_EQ(after.at(name), before.at(name)) << name << " was touched";
}

INSTANTIATE_TEST_SUITE_P(Folders, WineArgumentsTest, ::testing::ValuesIn(FolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

const std::vector<std::string> English = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"};

struct AnswerCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string outStart;
  std::string err;
  int status;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

const AnswerCase AnswerCases[] = {
    {"SlashQuestionMark", {"/?"}, "Usage: veltconv [--] [FOLDER...]\r\n", "", 0},
    {"HelpAfterAFolder", {"a", "--help"}, "Usage: veltconv [--] [FOLDER...]\r\n", "", 0},
    {"VersionWinsOverAnUnknownOption", {"--version", "-x"}, "veltconv " VELTCONV_VERSION "\r\nCopyright 2026", "", 0},
    {"UnknownOption", {"a", "-x"}, "",
     "Runtime error 022 at 0001:0404.\n  -x: unbekannte Option (veltconv --help nennt die g\xC3\xBCltigen)\n", 22},
};

class WineArgumentsAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(WineArgumentsAnswerTest, EndsBeforeTheBannerTouchingNothing) {
  const AnswerCase& c = GetParam();
  Start start;
  const auto before = start.snapshots();
  program::Options options;
  options.arguments = c.arguments;
  options.environment = English;
  const auto outcome = program::run(start.directory.path(), options);
  if (c.outStart.empty()) {
    EXPECT_EQ(outcome.out, "");
  } else {
    EXPECT_EQ(outcome.out.rfind(c.outStart, 0), 0u) << outcome.out;
  }
  EXPECT_EQ(outcome.err, fromLinux(c.err));
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(start.snapshots(), before);
}

INSTANTIATE_TEST_SUITE_P(Answers, WineArgumentsAnswerTest, ::testing::ValuesIn(AnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The help names the text files beside the program, in the language of the user's interface,
// which wine takes from the locale where that exists; the German umlauts in Windows-1252.
TEST(WineArgumentsLanguage, HelpInGermanOrEnglish) {
  program::TempDir directory;
  program::Options options;
  options.arguments = {"--help"};
  options.environment = English;
  const std::string english = program::run(directory.path(), options).out;
  EXPECT_NE(english.find("README.txt"), std::string::npos) << english;
  EXPECT_EQ(english.find("man veltconv"), std::string::npos) << english;

  if (std::system("locale -a 2>/dev/null | grep -qix 'de_DE.utf-\\?8'") != 0)
    GTEST_SKIP() << "the locale de_DE.UTF-8 is missing (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
  options.environment = {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"};
  const std::string german = program::run(directory.path(), options).out;
  EXPECT_EQ(german.rfind("Aufruf: veltconv [--] [ORDNER...]\r\n", 0), 0u) << german;
  EXPECT_NE(german.find("LIESMICH.txt"), std::string::npos) << german;
  EXPECT_NE(german.find("\xFC" "berschrieben"), std::string::npos) << "no ü in Windows-1252:\n" << german;
}

}  // namespace
