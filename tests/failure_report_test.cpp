// The failure report's two lines without the program: the number and the place, the name and
// the cause.
#include "files/io_failure.h"

#include <cstring>
#include <string>

#include "console/texts.h"
#include "files/causes.h"

#include <gtest/gtest.h>

namespace velt {
namespace {

PendingFailure failure(const char* name, int number, std::uint32_t hostCode = 0, bool ambiguous = false) {
  PendingFailure f;
  f.error = os::Error{number, hostCode};
  std::strcpy(f.name, name);
  f.ambiguousName = ambiguous;
  return f;
}

PendingFailure sameFile(const char* name, SameFileCause cause, const char* oldName = "") {
  PendingFailure f = failure(name, 102);
  f.sameFileCause = cause;
  std::strcpy(f.oldName, oldName);
  return f;
}

TEST(FailureReportText, FirstLineIsZeroFilledNumberAndUpperCasePlace) {
  char text[ReportLineRoom];
  formatFailureReport(text, 2, FailurePlace::OpenOldRecords);
  EXPECT_STREQ(text, "Runtime error 002 at 0001:0101.");
  formatFailureReport(text, 103, FailurePlace::LockDirectory);
  EXPECT_STREQ(text, "Runtime error 103 at 0001:0402.");
  formatFailureReport(text, 28, static_cast<FailurePlace>(0x0ABC));
  EXPECT_STREQ(text, "Runtime error 028 at 0001:0ABC.");
}

TEST(FailureReportText, SecondLineNamesTheFileAndTheCause) {
  struct Case {
    PendingFailure failure;
    const char* line;
  };
  const Case cases[] = {
      {failure("VELTDATA.DAT", 13), "  VELTDATA.DAT: Zugriff verweigert"},
      {failure(".", 103), "  .: wird schon von einer anderen Konversion bearbeitet"},
      {failure("D-VELT.INX", 100), "  D-VELT.INX: Datei endet mit einem unvollst\xC3\xA4ndigen Datensatz"},
      {failure("VELTGEO.DAT", 122), "  VELTGEO.DAT: Speicherkontingent \xC3\xBC" "berschritten"},
      // A number without words of its own is shown as it is.
      {failure("VELTINH.DAT", 71), "  VELTINH.DAT: Fehlernummer 71"},
      // A host code that maps to no number of its own travels with 5.
      {failure("VELTINX.DAT", 5, 1117), "  VELTINX.DAT: Windows-Fehler 1117"},
      {failure("D-VELT.DAT", 2, 0, true), "  D-VELT.DAT: Name nicht eindeutig (mehrere Schreibweisen)"},
      // A new name refused as the same file says which file.
      {sameFile("VELTINX.DAT", SameFileCause::OldFile, "d-velt.dat"), "  VELTINX.DAT: ist dieselbe Datei wie d-velt.dat"},
      {sameFile("VELTINX.DAT", SameFileCause::ConsoleOutput), "  VELTINX.DAT: ist die Datei der Konsolenausgabe"},
      {sameFile("VELTREGS.DAT", SameFileCause::LinkAtNewName), "  VELTREGS.DAT: ist eine symbolische Verkn\xC3\xBCpfung"},
      {failure("D-VELT.RGS", 105), "  D-VELT.RGS: wurde w\xC3\xA4hrend der Konversion ver\xC3\xA4ndert"},
      // Control characters cannot move the cursor or start a line of their own.
      {failure("a\x1b[2J\r\nb\x7f", 2), "  a?[2J??b?: Datei nicht gefunden"},
      {sameFile("X", SameFileCause::OldFile, "d\tv"), "  X: ist dieselbe Datei wie d?v"},
  };
  for (const Case& c : cases) {
    char text[ReportLineRoom];
    formatFailureCause(text, c.failure);
    EXPECT_STREQ(text, c.line);
  }
}

// A situation has words only for the numbers that read differently there: every other number
// reads as for a file, its cause and its advice, never as a bare "Fehlernummer N".
TEST(FailureReportText, ASituationWithoutWordsOfItsOwnForANumberUsesTheFilesWords) {
  struct Case {
    int number;
    CauseSituation situation;
    const char* cause;
    const char* advice;
  };
  const Case cases[] = {
      {InputOutputError, CauseSituation::Folder, texts::InputOutputCause, texts::CheckDiskAdvice},
      {SymbolicLink, CauseSituation::Folder, texts::LinkLoopCause, nullptr},
      {AccessDenied, CauseSituation::SeveralLetterCases, texts::AccessDeniedCause, texts::NoAccessAdvice},
      {WriteProtected, CauseSituation::FolderNotWritable, texts::WriteProtectedCause, texts::WriteProtectionAdvice},
      {DiskFull, CauseSituation::SameAsConsoleOutput, texts::DiskFullCause, texts::FreeSpaceAdvice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    char text[ReportLineRoom];
    formatCause(text, "X", os::Error{c.number, 0}, c.situation);
    EXPECT_EQ(std::string(text), std::string("  X: ") + c.cause);
    const char* advice = adviceFor(os::Error{c.number, 0}, c.situation);
    EXPECT_EQ(std::string(advice == nullptr ? "" : advice), std::string(c.advice == nullptr ? "" : c.advice));
  }
}

// Every line that tells a person what to do after a report fits a console of 80 columns
// (characters, not bytes): the advice of each number in each situation, as the cause table has
// it, and the line after a new file that the run keeps (106).
TEST(AdviceLines, FitEightyColumns) {
  const CauseSituation situations[] = {CauseSituation::File,
                                       CauseSituation::Folder,
                                       CauseSituation::SeveralLetterCases,
                                       CauseSituation::FolderNotWritable,
                                       CauseSituation::SameAsOldFile,
                                       CauseSituation::SameAsConsoleOutput,
                                       CauseSituation::SameAsSymbolicLink,
                                       CauseSituation::UnknownOption,
                                       CauseSituation::SecondMode};
  const auto columns = [](const std::string& line) {
    std::size_t count = 0;
    for (const char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
  };
  EXPECT_LE(columns(texts::HowToOverwriteLine), 80u) << texts::HowToOverwriteLine;
  for (const CauseSituation situation : situations) {
    for (int number = 0; number < 1000; ++number) {
      if (const char* advice = adviceFor(os::Error{number, 0}, situation)) {
        EXPECT_LE(columns(advice), 80u) << number << ": " << advice;
      }
    }
  }
}

}  // namespace
}  // namespace velt
