// The Windows program's command line under wine: the rows of the table of folder cases
// (folder_cases.h) that hold for it, in the console bytes of the Windows program; then /? and
// --help wherever they stand and in the user's language.
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expected.h"
#include "folder_cases.h"
#include "program.h"
#include "windows_bytes.h"

namespace {

using windows_bytes::fromLinux;

using folder_cases::Start;

class WineArgumentsTest : public ::testing::TestWithParam<folder_cases::Case> {};

TEST_P(WineArgumentsTest, FoldersAsOnLinux) {
  const folder_cases::Case& c = GetParam();
  if (c.notUnderWine) GTEST_SKIP() << c.notUnderWine;
  folder_cases::runCase(c, fromLinux);
}

INSTANTIATE_TEST_SUITE_P(Folders, WineArgumentsTest, ::testing::ValuesIn(folder_cases::folderCases()),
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
     "Runtime error 022 at 0001:0404.\n  -x: unbekannte Option\n", 22},
    // Every option in its slash form, in any letter case; any other slash argument is a folder.
    {"SlashHelpInAnyCase", {"a", "/H"}, "Usage: veltconv [--] [FOLDER...]\r\n", "", 0},
    {"SlashHelpWord", {"/Help"}, "Usage: veltconv [--] [FOLDER...]\r\n", "", 0},
    {"SlashVersion", {"/VERSION"}, "veltconv " VELTCONV_VERSION "\r\nCopyright 2026", "", 0},
    // Named as typed, the later first.
    {"SlashModesTogether", {"/check", "/Verify"}, "",
     "Runtime error 022 at 0001:0404.\n  /Verify: nicht zusammen mit /check\n", 22},
    {"SlashAndDashModesTogether", {"--verify", "a", "/CHECK"}, "",
     "Runtime error 022 at 0001:0404.\n  /CHECK: nicht zusammen mit --verify\n", 22},
    {"SlashCheck", {"/CHECK", "nicht-da"}, "",
     "Runtime error 002 at 0001:0403.\n  nicht-da: Ordner nicht gefunden\n", 2},
    // Wine reads a slash folder from the root of the drive the test folder is on, which is the
    // host's root: these names must be ones no host has there (a CI clone may sit in /check).
    {"SlashOfNoOptionIsAFolder", {"/verbose"}, "",
     "Runtime error 002 at 0001:0403.\n  /verbose: Ordner nicht gefunden\n", 2},
    {"SlashFormAfterTheEndOfOptionsIsAFolder", {"--", "/overwrite"}, "",
     "Runtime error 002 at 0001:0403.\n  /overwrite: Ordner nicht gefunden\n", 2},
    {"SlashOverwriteWithVerify", {"/overwrite", "a", "--verify"}, "",
     "Runtime error 022 at 0001:0404.\n  --verify: nicht zusammen mit /overwrite\n", 22},
    {"SlashOverwriteInCapitalsWithVerify", {"/Verify", "a", "/OVERWRITE"}, "",
     "Runtime error 022 at 0001:0404.\n  /OVERWRITE: nicht zusammen mit /Verify\n", 22},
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

// A mode in its slash form works as the option does.
TEST(WineArgumentsSlash, CheckAndVerifyInTheirSlashForms) {
  Start start;
  program::Options options;
  options.environment = English;
  options.arguments = {"/Check", "a"};
  const auto checked = program::run(start.directory.path(), options);
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_NE(checked.out.find("Konversion m\xF6glich"), std::string::npos) << checked.out;
  options.arguments = {"/VERIFY", "a"};
  const auto verified = program::run(start.directory.path(), options);
  EXPECT_EQ(verified.status, 104) << verified.err;
  EXPECT_EQ(start.converted("a"), false);
}

// The usage text and the version whole, in the user's language, against the copy in the tests.
TEST(WineArgumentsLanguage, TextsWholeInEitherLanguage) {
  using expected::Language;
  program::TempDir directory;
  program::Options options;
  options.environment = English;
  options.arguments = {"/?"};
  EXPECT_EQ(program::run(directory.path(), options).out, fromLinux(expected::usageText(Language::English, expected::Platform::Windows)));
  options.arguments = {"--version"};
  EXPECT_EQ(program::run(directory.path(), options).out, fromLinux(expected::versionText(Language::English, VELTCONV_VERSION)));
  if (std::system("locale -a 2>/dev/null | grep -qix 'de_DE.utf-\\?8'") != 0)
    GTEST_SKIP() << "the locale de_DE.UTF-8 is missing (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
  options.environment = {"LC_ALL=de_DE.UTF-8", "LANG=de_DE.UTF-8"};
  options.arguments = {"--help"};
  EXPECT_EQ(program::run(directory.path(), options).out, fromLinux(expected::usageText(Language::German, expected::Platform::Windows)));
  options.arguments = {"/version"};
  EXPECT_EQ(program::run(directory.path(), options).out, fromLinux(expected::versionText(Language::German, VELTCONV_VERSION)));
}

// On Windows the option has its slash form too: the new file worked with is written over.
TEST(WineArguments, SlashOverwriteWritesOverOtherData) {
  Start start;
  program::writeFile(start.directory / "a" / "VELTGEO.DAT", sample::Bytes(10, 'x'));
  program::Options options;
  options.arguments = {"a", "/overwrite"};
  const auto outcome = program::run(start.directory.path(), options);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(start.converted("a"));
}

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
