// The command line through the real program: the rows of the table of folder cases
// (folder_cases.h) that hold for it, a folder another run holds, --help and --version wherever
// they stand and in the user's language, refusals that touch nothing, and the line that says
// what the failure report waits for.
#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "expected.h"
#include "folder_cases.h"
#include "held_run.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Prompt = "  Zum Beenden die Eingabetaste dr\xC3\xBC" "cken";

const std::vector<std::string> EnglishLocale = {"LC_ALL=C", "LC_MESSAGES=", "LANG="};

using folder_cases::runOf;
using folder_cases::Start;

class FolderTest : public ::testing::TestWithParam<folder_cases::Case> {};

std::string asLinuxWritesIt(const std::string& text) { return text; }

TEST_P(FolderTest, ConvertsInOrderAndStopsAtTheFirstRunThatDoesNotComplete) {
  const folder_cases::Case& c = GetParam();
  if (c.notOnLinux) GTEST_SKIP() << c.notOnLinux;
  folder_cases::runCase(c, asLinuxWritesIt);
}

INSTANTIATE_TEST_SUITE_P(Folders, FolderTest, ::testing::ValuesIn(folder_cases::folderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder that another run holds: its folder line comes before its run is refused, the
// folders before it are converted and the folders after it untouched.
TEST(Folders, FolderLineComesBeforeTheLock) {
  Start start;
  const auto before = start.snapshots();
  const std::string report = expected::completeReport(start.sizes);
  held_run::Held other = held_run::holdAt(start.directory / "b", expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound)).size());
  program::Options options;
  options.arguments = {"a", "b", "c"};
  const auto outcome = program::run(start.directory.path(), options);
  const auto released = held_run::release(other);
  EXPECT_EQ(outcome.out, runOf("a", report) + "\nOrdner: b\n");
  // The folder as it was named.
  EXPECT_EQ(outcome.err, expected::failureReport(103, "0402", "b", expected::HeldByAnotherRun));
  EXPECT_EQ(outcome.status, 103);
  EXPECT_EQ(released.outcome.status, 0) << released.outcome.err;
  EXPECT_TRUE(start.converted("a"));
  EXPECT_TRUE(start.converted("b")) << "the other run's folder";
  EXPECT_EQ(start.snapshots().at("c"), before.at("c")) << "c was touched";
}

// A held folder of a long name is named whole, far beyond a file's name, a control character in
// it shown as "?".
TEST(Folders, HeldFolderIsNamedWhole) {
  program::TempDir directory;
  std::string name = "Archiv\tKopie";
  for (int level = 0; level < 5; ++level) name += "/" + std::string(200, static_cast<char>('a' + level));
  fs::create_directories(directory / name);
  sample::writeOldFiles(directory / name, sample::smallSizes());
  const std::string report = expected::completeReport(sample::smallSizes());
  held_run::Held other = held_run::holdAt(directory / name, expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound)).size());
  program::Options options;
  options.arguments = {name};
  const auto outcome = program::run(directory.path(), options);
  const auto released = held_run::release(other);
  std::string shown = name;
  shown[6] = '?';
  EXPECT_EQ(outcome.err, expected::failureReport(103, "0402", shown.c_str(), expected::HeldByAnotherRun));
  EXPECT_EQ(outcome.status, 103);
  EXPECT_EQ(released.outcome.status, 0) << released.outcome.err;
}

// Each folder's lock ends with its run: while the program works in a later folder, an earlier
// one can be verified.
TEST(Folders, EarlierFolderIsFreeWhileALaterOneRuns) {
  Start start;
  const std::string report = expected::completeReport(start.sizes);
  program::Options options;
  options.arguments = {"a", "b"};
  held_run::Held held =
      held_run::holdAt(start.directory.path(), (runOf("a", report) + "\nOrdner: b\n" + expected::firstLines(report, expected::linesUpTo(expected::Step::Entries, expected::RecordLine::Bound))).size(), options);
  program::Options verify;
  verify.arguments = {"--verify", "a"};
  const auto verified = program::run(start.directory.path(), verify);
  const auto released = held_run::release(held);
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_EQ(verified.err, "");
  EXPECT_EQ(released.outcome.status, 0) << released.outcome.err;
  EXPECT_TRUE(start.converted("b"));
}

// Arguments that end the program before the banner, touching nothing.
struct AnswerCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::string outStart;  // what standard output begins with ("" for nothing at all)
  std::string err;
  int status;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

const std::string Version = "veltconv " VELTCONV_VERSION "\nCopyright 2026 the veltconv authors\n";
const std::string GermanVersion = "veltconv " VELTCONV_VERSION "\nCopyright 2026 die Autoren von veltconv\n";
const std::string EnglishUsage = "Usage: veltconv [--] [FOLDER...]\n";
const std::string GermanUsage = "Aufruf: veltconv [--] [ORDNER...]\n";

std::string notTogether(const char* later, const char* earlier) {
  return std::string("Runtime error 022 at 0001:0404.\n  ") + later + ": nicht zusammen mit " + earlier + "\n";
}

std::string unknownOption(const char* option) {
  return std::string("Runtime error 022 at 0001:0404.\n  ") + option +
         ": unbekannte Option (veltconv --help nennt die g\xC3\xBCltigen)\n";
}

const AnswerCase AnswerCases[] = {
    {"HelpAfterAFolder", {"a", "--help"}, EnglishLocale, EnglishUsage, "", 0},
    {"ShortHelp", {"-h"}, EnglishLocale, EnglishUsage, "", 0},
    {"HelpWinsOverAnUnknownOption", {"--hlep", "--help"}, EnglishLocale, EnglishUsage, "", 0},
    {"HelpWinsOverVersion", {"--version", "-h"}, EnglishLocale, EnglishUsage, "", 0},
    {"VersionWinsOverAnUnknownOption", {"--version", "-x"}, EnglishLocale, Version, "", 0},
    {"VersionTwice", {"--version", "--version"}, EnglishLocale, Version, "", 0},
    {"HelpAfterTheEndOfOptionsIsAFolder", {"--", "--help"}, EnglishLocale, "",
     expected::failureReport(2, "0403", "--help", expected::FolderNotFound), 2},
    {"UnknownOption", {"-x"}, EnglishLocale, "", unknownOption("-x"), 22},
    {"MistypedHelp", {"--hlep"}, EnglishLocale, "", unknownOption("--hlep"), 22},
    {"LoneDash", {"-"}, EnglishLocale, "", unknownOption("-"), 22},
    {"OptionsAreCheckedBeforeFolders", {"nicht-da", "-x"}, EnglishLocale, "", unknownOption("-x"), 22},
    {"UnknownOptionAfterAFolder", {"a", "-x", "-y"}, EnglishLocale, "", unknownOption("-x"), 22},
    // Slash forms are Windows's: on Linux they are folders.
    {"SlashFormIsAFolder", {"/version"}, EnglishLocale, "",
     expected::failureReport(2, "0403", "/version", expected::FolderNotFound), 2},
    // --overwrite means nothing to the verification: the later of the two is named, as written.
    {"OverwriteAfterVerify", {"--verify", "a", "--overwrite"}, EnglishLocale, "", notTogether("--overwrite", "--verify"), 22},
    {"VerifyAfterOverwrite", {"--overwrite", "--verify", "b"}, EnglishLocale, "", notTogether("--verify", "--overwrite"), 22},
    {"HelpWinsOverOverwriteWithVerify", {"--verify", "--overwrite", "-h"}, EnglishLocale, EnglishUsage, "", 0},
    {"OverwriteAfterTheEndOfOptionsIsAFolder", {"--verify", "--", "--overwrite"}, EnglishLocale, "",
     expected::failureReport(2, "0403", "--overwrite", expected::FolderNotFound), 2},
    // The language: the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty.
    {"GermanHelpUnderAGermanLang", {"--help"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=de_DE.UTF-8"}, GermanUsage, "", 0},
    {"EnglishHelpUnderLangC", {"--help"}, {"LC_ALL=", "LC_MESSAGES=", "LANG=C"}, EnglishUsage, "", 0},
    {"LcAllBeforeLang", {"--help"}, {"LC_ALL=C.UTF-8", "LC_MESSAGES=", "LANG=de_DE.UTF-8"}, EnglishUsage, "", 0},
    {"LcMessagesBeforeLang", {"--help"}, {"LC_ALL=", "LC_MESSAGES=de_AT.UTF-8", "LANG=en_GB.UTF-8"}, GermanUsage, "", 0},
    {"GermanVersion", {"--version"}, {"LC_ALL=de_CH.UTF-8"}, GermanVersion + "Lizenz MIT", "", 0},
};

// The usage texts and the version, whole, in both languages: every word as a keeper reads it.
const std::string GermanHelpText =
    "Aufruf: veltconv [--] [ORDNER...]\n"
    "        veltconv --help | -h\n"
    "        veltconv --check | --verify [--] [ORDNER...]\n"
    "        veltconv --overwrite [--check] [--] [ORDNER...]\n"
    "        veltconv --export [--overwrite] [--] [ORDNER...]\n"
    "        veltconv --version\n"
    "\n"
    "Konvertiert die neun Datendateien eines Velt-Archivs (D-VELT.INX, D-VELT.DAT\n"
    "und die \xC3\xBC" "brigen) in die neun Dateien, die Version 5.1 von Velt liest\n"
    "(VELTINX.DAT und die \xC3\xBC" "brigen): in jedem angegebenen ORDNER nacheinander,\n"
    "sonst im aktuellen Ordner. Am besten in einer Kopie des Archivordners\n"
    "arbeiten. Alte Namen werden in jeder Gro\xC3\x9F- und Kleinschreibung gefunden. Die\n"
    "alten Dateien werden nur gelesen. Neue Dateien aus einem fr\xC3\xBC" "heren Lauf werden\n"
    "\xC3\xBC" "berschrieben; sobald mit den neuen Dateien gearbeitet wurde, beh\xC3\xA4lt ein\n"
    "neuer Lauf sie und endet mit Fehlernummer 106, au\xC3\x9F" "er mit --overwrite. Jeder\n"
    "Schritt wird auf der Konsole gemeldet.\n"
    "\n"
    "  ORDNER      ein Archivordner; alle Ordner werden gepr\xC3\xBC" "ft, bevor der erste\n"
    "              konvertiert wird, und ein Name, der zu keinem Ordner f\xC3\xBChrt,\n"
    "              beendet das Programm sofort, ohne etwas zu ver\xC3\xA4ndern\n"
    "  --          jedes Argument danach ist ein Ordner, auch eines, das mit -\n"
    "              beginnt\n"
    "  --check     jede Datei pr\xC3\xBC" "fen und sagen, ob die Konversion gel\xC3\xA4nge oder mit\n"
    "              welcher Fehlernummer sie abbrechen w\xC3\xBCrde; \xC3\xA4ndert keine Datei\n"
    "  --verify    die neuen Dateien mit dem vergleichen, was die alten ergeben:\n"
    "              0, wenn alle neun stimmen, 104, wenn eine fehlt oder abweicht;\n"
    "              schreibt nichts\n"
    "  --export    Eintr\xC3\xA4ge, Notizen und beide Indexe der neuen Dateien als\n"
    "              Tabellendateien (CSV) in den Ordner Export des Archivordners\n"
    "              schreiben; \xC3\xA4ndert keine alte oder neue Datei\n"
    "  --overwrite auch neue Dateien \xC3\xBC" "berschreiben, die Daten enthalten, die die\n"
    "              alten nicht ergeben (Arbeit mit Velt 5.1); mit --check diese\n"
    "              Konversion pr\xC3\xBC" "fen\n"
    "              oder, mit --export, Exportdateien ersetzen, die andere Daten\n"
    "              enthalten\n"
    "  --help, -h  diesen Text zeigen; \xC3\xA4ndert keine Datei\n"
    "  --version   die Version zeigen; \xC3\xA4ndert keine Datei\n"
    "\n"
    "Alles Weitere steht in der Handbuchseite: man veltconv\n";
const std::string EnglishHelpText =
    "Usage: veltconv [--] [FOLDER...]\n"
    "       veltconv --help | -h\n"
    "       veltconv --check | --verify [--] [FOLDER...]\n"
    "       veltconv --overwrite [--check] [--] [FOLDER...]\n"
    "       veltconv --export [--overwrite] [--] [FOLDER...]\n"
    "       veltconv --version\n"
    "\n"
    "Converts the nine data files of a Velt archive (D-VELT.INX, D-VELT.DAT and the\n"
    "others) into the nine files that release 5.1 of Velt reads (VELTINX.DAT and the\n"
    "others): in each FOLDER in turn, or in the current folder when none is given.\n"
    "Work in a copy of the archive folder. Old names are found in any letter case.\n"
    "The old files are only read. New files that an earlier run wrote are written\n"
    "again; once you work with the new files, a new run keeps them and ends with\n"
    "error number 106, unless you give --overwrite. Every stage is reported on the\n"
    "console.\n"
    "\n"
    "  FOLDER      an archive folder; all folders are checked before the first is\n"
    "              converted, and a name that leads to no folder ends the program\n"
    "              at once, touching nothing\n"
    "  --          every argument after it is a folder, even one that begins with -\n"
    "  --check     check every file and say whether the conversion would succeed or\n"
    "              with which error number it would stop; changes no file\n"
    "  --verify    compare the new files with what the old files give: 0 when all\n"
    "              nine agree, 104 when one is missing or differs; writes nothing\n"
    "  --export    write the entries, notes and both indexes of the new files as\n"
    "              spreadsheet files (CSV) into the folder Export of the archive\n"
    "              folder; changes no old or new file\n"
    "  --overwrite write over new files that hold data the old files do not give\n"
    "              (work done with release 5.1); with --check, check that\n"
    "              conversion\n"
    "              or, with --export, replace export files that hold other data\n"
    "  --help, -h  show this text; changes no file\n"
    "  --version   show the version; changes no file\n"
    "\n"
    "The manual page tells all: man veltconv\n";
const std::string EnglishVersionText = Version +
                                       "Licence MIT <https://opensource.org/licenses/MIT>: free software.\n"
                                       "There is NO WARRANTY, to the extent permitted by law.\n";
const std::string GermanVersionText = GermanVersion +
                                      "Lizenz MIT <https://opensource.org/licenses/MIT>: freie Software.\n"
                                      "Es gibt KEINE GARANTIE, soweit das Gesetz es zul\xC3\xA4sst.\n";

TEST(Answers, HelpAndVersionWholeInBothLanguages) {
  const std::vector<std::string> german = {"LC_ALL=de_DE.UTF-8"};
  const std::pair<std::vector<std::string>, std::pair<std::vector<std::string>, const std::string*>> rows[] = {
      {{"--help"}, {german, &GermanHelpText}},
      {{"--help"}, {EnglishLocale, &EnglishHelpText}},
      {{"--version"}, {german, &GermanVersionText}},
      {{"--version"}, {EnglishLocale, &EnglishVersionText}},
  };
  Start start;
  for (const auto& [arguments, row] : rows) {
    program::Options options;
    options.arguments = arguments;
    options.environment = row.first;
    const auto outcome = program::run(start.directory.path(), options);
    EXPECT_EQ(outcome.out, *row.second) << row.first[0];
    EXPECT_EQ(outcome.status, 0);
  }
}

class AnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTest, EndsBeforeTheBannerTouchingNothing) {
  const AnswerCase& c = GetParam();
  Start start;
  const auto before = start.snapshots();
  program::Options options;
  options.arguments = c.arguments;
  options.environment = c.environment;
  const auto outcome = program::run(start.directory.path(), options);
  if (c.outStart.empty()) {
    EXPECT_EQ(outcome.out, "");
  } else {
    EXPECT_EQ(outcome.out.rfind(c.outStart, 0), 0u) << outcome.out;
  }
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(start.snapshots(), before);
}

INSTANTIATE_TEST_SUITE_P(Arguments, AnswerTest, ::testing::ValuesIn(AnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both texts whole in both languages, against the copy in the tests.
TEST(Answers, WholeInBothLanguages) {
  using expected::Language;
  for (const auto& [locale, language] : {std::pair{"LANG=C", Language::English}, std::pair{"LANG=de_DE.UTF-8", Language::German}}) {
    program::TempDir directory;
    program::Options options;
    options.environment = {"LC_ALL=", "LC_MESSAGES=", locale};
    options.arguments = {"--help"};
    EXPECT_EQ(program::run(directory.path(), options).out, expected::usageText(language, expected::Platform::Linux)) << locale;
    options.arguments = {"--version"};
    EXPECT_EQ(program::run(directory.path(), options).out, expected::versionText(language, VELTCONV_VERSION)) << locale;
  }
}

// Both texts in both languages: lines within 80 columns (characters, not bytes), the German
// ones with their umlauts in UTF-8, and the four version lines.
TEST(Answers, FitEightyColumnsInBothLanguages) {
  for (const char* locale : {"LANG=C", "LANG=de_DE.UTF-8"}) {
    for (const char* argument : {"--help", "--version"}) {
      program::TempDir directory;
      program::Options options;
      options.arguments = {argument};
      options.environment = {"LC_ALL=", "LC_MESSAGES=", locale};
      const std::string out = program::run(directory.path(), options).out;
      ASSERT_FALSE(out.empty());
      EXPECT_EQ(out.back(), '\n');
      std::size_t start = 0;
      int lines = 0;
      for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
        std::size_t columns = 0;
        for (std::size_t i = start; i < end; ++i) columns += (static_cast<unsigned char>(out[i]) & 0xC0) != 0x80;
        EXPECT_LE(columns, 80u) << locale << ' ' << out.substr(start, end - start);
      }
      if (std::string(argument) == "--version") {
        EXPECT_EQ(lines, 4) << out;
      } else {
        EXPECT_NE(out.find("\n  --overwrite "), std::string::npos) << locale << " help without --overwrite";
      }
    }
  }
  program::TempDir directory;
  program::Options german;
  german.arguments = {"--help"};
  german.environment = {"LC_ALL=de_DE.UTF-8"};
  EXPECT_NE(program::run(directory.path(), german).out.find("\xC3\xBC" "berschrieben"), std::string::npos);
}

// The usage text on a full device is a failure with its error number; on a pipe whose reader
// has gone it ends quietly.
TEST(Answers, FailedWriteIsReportedAndAGoneReaderIsNot) {
  program::TempDir directory;
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  program::Options options;
  options.arguments = {"--help"};
  options.standardOutput = full;
  auto outcome = program::run(directory.path(), options);
  close(full);
  EXPECT_EQ(outcome.err, "Runtime error 028 at 0001:0405.\n  Standardausgabe: " + std::string(expected::DiskFull) + "\n");
  EXPECT_EQ(outcome.status, 28);

  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  close(pipeEnds[0]);
  options.standardOutput = pipeEnds[1];
  outcome = program::run(directory.path(), options);
  close(pipeEnds[1]);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

// A terminal for standard input and standard error; what the program shows there.
// The terminal hands over whole lines, or single keys (raw, where Enter is a carriage return).
enum class Keys { Lines, Single };

struct AtTerminal {
  int master = -1;
  program::Child child;
  AtTerminal(const fs::path& directory, std::vector<std::string> arguments, Keys keys = Keys::Lines) {
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
    if (keys == Keys::Single) {
      termios raw{};
      tcgetattr(slave, &raw);
      cfmakeraw(&raw);
      tcsetattr(slave, TCSANOW, &raw);
    }
    program::Options options;
    options.arguments = std::move(arguments);
    options.inChild = [slave] {
      setsid();
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDERR_FILENO);
    };
    child = program::start(directory, options);
    close(slave);
  }
  ~AtTerminal() { close(master); }
  // Reads until the text holds this, or the terminal is closed.
  std::string readUntil(const std::string& wanted) {
    std::string shown;
    char buffer[256];
    // A text that never comes (a changed prompt) fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (shown.find(wanted) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{master, POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
        ADD_FAILURE() << "no " << ::testing::PrintToString(wanted) << " within 30 s; shown: " << ::testing::PrintToString(shown);
        break;
      }
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      shown.append(buffer, static_cast<std::size_t>(got));
    }
    return shown;
  }
};

TEST(Terminal, FailureReportSaysWhatItWaitsFor) {
  Start start;
  fs::remove(start.directory / "a" / "D-VELT.DAT");
  AtTerminal terminal(start.directory.path(), {"a"});
  const std::string shown = terminal.readUntil(std::string(Prompt) + "\r\n");
  EXPECT_EQ(shown, "Runtime error 002 at 0001:0101.\r\n  D-VELT.DAT: Datei nicht gefunden\r\n" +
                       std::string(expected::RestoreMissingFile) + "\r\n" + Prompt + "\r\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int status = 0;
  EXPECT_EQ(waitpid(terminal.child.pid, &status, WNOHANG), 0) << "the program did not wait";
  ASSERT_EQ(write(terminal.master, "\n", 1), 1);
  EXPECT_EQ(program::finish(terminal.child).status, 2);
}

// A person at the terminal reads what to do next, after the report's two lines (a refusal has no
// wait); a script, whose standard error is no terminal, gets the two lines alone (every other
// test of a failure).
TEST(Terminal, EveryFailureSaysWhatToDo) {
  struct Row {
    const char* what;
    std::vector<std::string> arguments;
    std::function<void(const fs::path&)> prepare;
    std::string shown;
    int status;
  };
  const Row rows[] = {
      {"missing folder", {"a", "nicht-da"}, nullptr,
       expected::failureReport(2, "0403", "nicht-da", expected::FolderNotFound) + expected::CheckTheFolderName + "\n", 2},
      {"unknown option", {"-x"}, nullptr,
       "Runtime error 022 at 0001:0404.\n  -x: unbekannte Option (veltconv --help nennt die g\xC3\xBCltigen)\n" +
           std::string(expected::OptionLikeFolderName) + "\n",
       22},
      {"new name is a directory", {"a"}, [](const fs::path& d) { fs::create_directory(d / "a" / "VELTTEXT.DAT"); },
       expected::failureReport(21, "0102", "VELTTEXT.DAT", expected::IsADirectory) + expected::MoveTheDirectory + "\n" +
           Prompt + "\n",
       21},
      // The early abort's lines go to standard output; the folder and the check to the person.
      {"early abort", {"a"}, [](const fs::path& d) { fs::remove(d / "a" / "D-VELT.INX"); },
       expected::abortAdvice("a") + "\n", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Start start;
    if (row.prepare) row.prepare(start.directory.path());
    AtTerminal terminal(start.directory.path(), row.arguments);
    std::string wanted;
    for (char c : row.shown) wanted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Until the prompt where the program waits, else until it has ended and the terminal closed.
    const bool waits = row.shown.find(Prompt) != std::string::npos;
    const std::string shown = terminal.readUntil(waits ? std::string(Prompt) + "\r\n" : "\x04");
    EXPECT_EQ(shown, wanted);
    if (waits) {
      ASSERT_EQ(write(terminal.master, "\n", 1), 1);
    }
    EXPECT_EQ(program::finish(terminal.child).status, row.status);
  }
}


// Whether the program is still there after a moment (its end is left for finish() to collect).
bool stillWaits(pid_t pid, int milliseconds = 200) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != pid;
}

// Enter alone ends the wait, as the prompt says; meanwhile the folder is free for a check.
struct WaitCase {
  const char* name;
  Keys keys;
  std::string others;  // typed first: the wait goes on
  std::string enter;
};

void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

const WaitCase WaitCases[] = {
    // A letter and an end of input (Ctrl+D) sent without a line end, then Ctrl+D on an empty line.
    {"WholeLines", Keys::Lines, "x\x04\x04", "\n"},
    {"SingleKeys", Keys::Single, "x \x1b[5~\x04", "\r"},
};

class WaitTest : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitTest, OnlyEnterEndsTheFailureReportsWait) {
  const WaitCase& c = GetParam();
  Start start;
  fs::remove(start.directory / "a" / "D-VELT.DAT");
  AtTerminal terminal(start.directory.path(), {"a"}, c.keys);
  terminal.readUntil(Prompt);
  program::Options check;
  check.arguments = {"--check", "a"};
  const auto checked = program::run(start.directory.path(), check);
  EXPECT_EQ(checked.status, 2) << "the failed run still holds its folder: " << checked.err;
  ASSERT_EQ(write(terminal.master, c.others.data(), c.others.size()), static_cast<ssize_t>(c.others.size()));
  EXPECT_TRUE(stillWaits(terminal.child.pid)) << "a key other than Enter ended the wait";
  ASSERT_EQ(write(terminal.master, c.enter.data(), c.enter.size()), static_cast<ssize_t>(c.enter.size()));
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) ended = !stillWaits(terminal.child.pid, 50);
  if (!ended) {
    kill(terminal.child.pid, SIGKILL);
    ADD_FAILURE() << "Enter did not end the wait";
  }
  EXPECT_EQ(program::finish(terminal.child).status, 2);
}

INSTANTIATE_TEST_SUITE_P(Terminal, WaitTest, ::testing::ValuesIn(WaitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that keeps new files worked with since says, at a terminal, how to write over them.
TEST(Terminal, KeptNewFileSaysHowToOverwriteThem) {
  Start start;
  program::writeFile(start.directory / "a" / "VELTGEO.DAT", sample::Bytes(10, 'x'));
  AtTerminal terminal(start.directory.path(), {"a"});
  const std::string shown = terminal.readUntil(std::string(Prompt) + "\r\n");
  EXPECT_EQ(shown, "Runtime error 106 at 0001:0407.\r\n  VELTGEO.DAT: " + expected::holdsDataNotFrom("D-VELT-G.KZL") +
                       "\r\n" + expected::HowToOverwrite + "\r\n" + Prompt + "\r\n");
  ASSERT_EQ(write(terminal.master, "\n", 1), 1);
  EXPECT_EQ(program::finish(terminal.child).status, 106);
}

// A refused command line ends at once at a terminal: no prompt, no wait.
TEST(Terminal, RefusedArgumentsEndAtOnce) {
  Start start;
  for (const auto& [arguments, status] : std::vector<std::pair<std::vector<std::string>, int>>{{{"-x"}, 22},
                                                                                             {{"a", "nicht-da"}, 2}}) {
    AtTerminal terminal(start.directory.path(), arguments);
    EXPECT_EQ(program::finish(terminal.child).status, status);
    const std::string shown = terminal.readUntil("\x04");
    EXPECT_EQ(shown.find("Eingabetaste"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Runtime error"), std::string::npos) << shown;
  }
}

}  // namespace
