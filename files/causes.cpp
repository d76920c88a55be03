#include "files/causes.h"

#include <cstdio>

namespace velt {

namespace {

struct Cause {
  int number;
  CauseSituation situation;
  const char* text;
};

// UTF-8, like every text of the program. A number a situation has no row for reads as for a file.
constexpr Cause Causes[] = {
    {NoSuchFile, CauseSituation::File, "Datei nicht gefunden"},
    {NoSuchFile, CauseSituation::Folder, "Ordner nicht gefunden"},
    {NoSuchFile, CauseSituation::SeveralLetterCases, "Name nicht eindeutig (mehrere Schreibweisen)"},
    {InputOutputError, CauseSituation::File, "Ein-/Ausgabefehler"},
    {AccessDenied, CauseSituation::File, "Zugriff verweigert"},
    {NotADirectory, CauseSituation::File, "kein Verzeichnis"},
    {NotADirectory, CauseSituation::Folder, "ist kein Ordner"},
    {IsADirectory, CauseSituation::File, "ist ein Verzeichnis"},
    // 22 from a file call has no words of its own: only the command line's are known.
    {InvalidArgument, CauseSituation::UnknownOption, "unbekannte Option (veltconv --help nennt die g\xC3\xBCltigen)"},
    {InvalidArgument, CauseSituation::SecondMode, "nicht zusammen mit --check"},
    {InvalidArgument, CauseSituation::ModeTogetherWith, "nicht zusammen mit"},
    {FileTooLarge, CauseSituation::File, "Datei zu gro\xC3\x9F"},
    {DiskFull, CauseSituation::File, "Datentr\xC3\xA4ger voll"},
    {WriteProtected, CauseSituation::File, "Datentr\xC3\xA4ger schreibgesch\xC3\xBCtzt"},
    {ShortRead, CauseSituation::File, "Datei endet mit einem unvollst\xC3\xA4ndigen Datensatz"},
    {ShortWrite, CauseSituation::File, "unvollst\xC3\xA4ndig geschrieben"},
    {SameFile, CauseSituation::File, "ist eine alte Datei oder die Konsolenausgabe"},
    {SameFile, CauseSituation::SameAsOldFile, "ist dieselbe Datei wie"},
    {SameFile, CauseSituation::SameAsConsoleOutput, "ist die Datei der Konsolenausgabe"},
    {SameFile, CauseSituation::SameAsSymbolicLink, "ist eine symbolische Verkn\xC3\xBCpfung"},
    {HeldByAnotherRun, CauseSituation::File, "wird schon von einer anderen Konversion bearbeitet"},
    {ChangedDuringStep, CauseSituation::File, "wurde w\xC3\xA4hrend der Konversion ver\xC3\xA4ndert"},
    {HoldsOtherData, CauseSituation::File, "enth\xC3\xA4lt andere Daten (--overwrite \xC3\xBC" "berschreibt sie)"},
    {QuotaExceeded, CauseSituation::File, "Speicherkontingent \xC3\xBC" "berschritten"},
};

// The words of a host code that maps to no number of its own (the number is then 5).
constexpr const char* HostCodeCause = "Windows-Fehler";

const char* causeText(int number, CauseSituation situation) {
  for (const Cause& cause : Causes)
    if (cause.number == number && cause.situation == situation) return cause.text;
  if (situation == CauseSituation::File) return nullptr;
  return causeText(number, CauseSituation::File);
}

}  // namespace

void formatCause(char* text, const char* name, const os::Error& error, CauseSituation situation,
                 const char* otherName) {
  const bool plainSituation = situation == CauseSituation::File || situation == CauseSituation::Folder;
  if (error.hostCode != 0 && plainSituation) {
    std::snprintf(text, ReportLineRoom, "  %s: %s %lu", name, HostCodeCause, static_cast<unsigned long>(error.hostCode));
    return;
  }
  const char* cause = causeText(error.number, situation);
  if (cause == nullptr) {
    std::snprintf(text, ReportLineRoom, "  %s: Fehler %d", name, error.number);
  } else if (situation == CauseSituation::SameAsOldFile || situation == CauseSituation::ModeTogetherWith) {
    std::snprintf(text, ReportLineRoom, "  %s: %s %s", name, cause, otherName);
  } else {
    std::snprintf(text, ReportLineRoom, "  %s: %s", name, cause);
  }
}

}  // namespace velt
