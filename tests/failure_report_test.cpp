// The failure report's two lines without the program: the number and the place, the name and
// the cause.
#include "files/io_failure.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

std::size_t columns(const std::string& line) {
  std::size_t count = 0;
  for (const char c : line) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

const CauseSituation Situations[] = {CauseSituation::File,
                                     CauseSituation::Folder,
                                     CauseSituation::SeveralLetterCases,
                                     CauseSituation::FolderNotWritable,
                                     CauseSituation::SameAsOldFile,
                                     CauseSituation::SameAsConsoleOutput,
                                     CauseSituation::SameAsSymbolicLink,
                                     CauseSituation::UnknownOption,
                                     CauseSituation::SecondMode};

// Every line that tells a person what to do after a report fits a console of 80 columns
// (characters, not bytes): the advice of each number in each situation, as the cause table has
// it, and the line after a new file that the run keeps (106).
TEST(AdviceLines, FitEightyColumns) {
  EXPECT_LE(columns(texts::ConvertAnewQuestion), 80u) << texts::ConvertAnewQuestion;
  for (const CauseSituation situation : Situations) {
    for (int number = 0; number < 1000; ++number) {
      if (const char* advice = adviceFor(os::Error{number, 0}, situation)) {
        EXPECT_LE(columns(advice), 80u) << number << ": " << advice;
      }
    }
  }
}

// Every console line whose words are fixed fits 80 columns too, put together as the program
// does, with the longest names of the archive's files (D-VELT-G.KZL, VELTDATA.DAT) and the
// numbers of a large archive: a million records, 141 million bytes. Only a folder's name or a
// link's target, which the user chose, can make a line longer.
TEST(ConsoleLines, FixedTextsFitEightyColumns) {
  using namespace texts;
  const std::string old = "D-VELT-G.KZL", oldRecords = "D-VELT.DAT", name = "VELTDATA.DAT";
  const std::string records = "1000000", bytes = "141000000";
  const std::string newLine = Indent + name + NameEnd;
  std::vector<std::string> lines = {
      // The conversion's report and the early abort.
      BannerLine, MakerLine, IndexHeaderLine, EntryHeaderLine, NoteHeaderLine, FreeHeaderLine, KeywordHeaderLine,
      NamesBoundLine, OpenedLine, ConvertedLine, ClosedLine, CopyLineStart + bytes + CopyLineEnd, SourcesCopiedLine,
      GeographicCopiedLine, TopicCopiedLine, RegisterCopiedLine, AbortLines[0], AbortLines[1], AbortLines[2], EndLine,
      std::string(AbortAdviceStart) + "." + AbortAdviceEnd, AbortAdviceNextLine, WaitPrompt,
      // The check.
      OldFilesLine, NewFilesLine,
      Indent + oldRecords + NameEnd + bytes + ManyBytesAndMore + records + ManyRecords + PartRecordStart + "140" +
          ManyBytes + PartRecordEnd,
      OverlongTextsStart + records + OverlongTextsEnd, OverlongTextsLookLine,
      OverlongNumbersStart + records + ", " + records + ", " + records + ", " + records + ", " + records +
          OverlongNumbersMoreStart + records + OverlongNumbersMoreEnd,
      Indent + old + OldFileNotReadEnd,
      newLine + NewFileCreated, newLine + NewFileWrittenAsItIs, newLine + NewFileOverwritten,
      newLine + NewFileIsOwnOutput, newLine + NewFileUnreadable, newLine + NewFileNotReached,
      newLine + OtherDataFromStart + OtherDataFromRecord + records + ListSeparator + OtherDataFromByte + bytes +
          OtherDataFromEnd,
      Indent + std::string("VELTGEO.DAT") + NameEnd + MaybeOtherDataStart + old + MaybeOtherDataEnd,
      SpaceLineStart + std::string("1023 KiB") + SpaceTooLittle + "1023 MiB" + SpaceLineEnd,
      SpaceLineStart + std::string(NothingNeeded) + SpaceEnough + "1023 GiB" + SpaceLineEnd,
      ConversionPossibleLine, ConversionWouldAbortLine, ConversionWouldFailStart + std::string("106") + ConversionWouldFailEnd,
      // The verification.
      name + DiffersStart + DiffersRecord + records + ListSeparator + DiffersByte + bytes,
      name + TooShortBy + records + ManyRecords, name + TooLongBy + bytes + ManyBytes,
      name + IncompleteStart + oldRecords + IncompleteOldFile, name + AgreesStart + records + ManyRecordsEnd,
      name + NewFileNotRegular, name + NewFileMissing, old + VerifiedOldFileNotRead, AllAgreeLine,
      "9" + std::string(ManyNewFiles) + ManyMissing + ListSeparator + "9 " + ManyDiffer,
      // The export.
      Indent + std::string("Speicherindex.csv") + NameEnd + records + ManyRecords + ListSeparator + records + ManyTextsCut,
      NotExportedLine, ExportEndLineStart + std::string("Export"),
      // Refusals of the command line.
      Indent + std::string("--unbekannt") + NameEnd + UnknownOptionCause,
  };
  char line[ReportLineRoom];
  std::snprintf(line, sizeof line, NotTogetherLine, "--overwrite", "--export");
  lines.push_back(line);
  // The failure report's second line for every number in every situation.
  for (const CauseSituation situation : Situations) {
    for (int number = 0; number < 1000; ++number) {
      formatCause(line, name.c_str(), os::Error{number, 0}, situation, old.c_str());
      lines.push_back(line);
    }
  }
  for (const std::string& text : lines) EXPECT_LE(columns(text), 80u) << text;
}

}  // namespace
}  // namespace velt
