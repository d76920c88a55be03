#include "files/causes.h"

#include <cstdio>

namespace velt {

namespace {

struct Cause {
  int number;
  CauseSituation situation;
  const char* text;
  // What a person can do about it: a line of its own after the report, where a person reads it.
  const char* advice;
};

#ifdef _WIN32
// A file that another program holds open is refused as no access, too.
constexpr const char* NoAccessAdvice = "  Das Programm schlie\xC3\x9F" "en, das die Datei offen h\xC3\xA4lt, oder um das Recht bitten.";
#else
constexpr const char* NoAccessAdvice = "  Den Besitzer der Datei um das Recht bitten, sie zu lesen und zu schreiben.";
#endif
constexpr const char* DiskFullAdvice = "  Platz auf dem Datentr\xC3\xA4ger schaffen und die Konversion neu starten.";
constexpr const char* InputOutputAdvice = "  Den Datentr\xC3\xA4ger pr\xC3\xBC" "fen lassen oder den Ordner auf einen anderen kopieren.";

// UTF-8, like every text of the program. A number a situation has no row for reads as for a file.
constexpr Cause Causes[] = {
    {NoSuchFile, CauseSituation::File, "Datei nicht gefunden",
     "  Die fehlende Datei aus der Sicherung zur\xC3\xBC" "ckholen oder in den Ordner kopieren."},
    {NoSuchFile, CauseSituation::Folder, "Ordner nicht gefunden",
     "  Den Namen pr\xC3\xBC" "fen; einen Namen mit Leerzeichen in Anf\xC3\xBChrungszeichen setzen."},
    {NoSuchFile, CauseSituation::SeveralLetterCases, "Name nicht eindeutig (mehrere Schreibweisen)",
     "  Nur eine Schreibweise im Ordner lassen und die anderen Dateien umbenennen."},
    {InputOutputError, CauseSituation::File, "Ein-/Ausgabefehler", InputOutputAdvice},
    {AccessDenied, CauseSituation::File, "Zugriff verweigert", NoAccessAdvice},
    {AccessDenied, CauseSituation::Folder, "Zugriff verweigert",
     "  Den Besitzer des Ordners um das Recht bitten, ihn zu \xC3\xB6" "ffnen."},
    {AccessDenied, CauseSituation::FolderNotWritable, "Ordner nicht beschreibbar",
     "  Den Besitzer des Ordners um das Schreibrecht bitten oder eine Kopie nehmen."},
    {NotADirectory, CauseSituation::File, "ist kein Ordner", "  Den Namen eines Ordners angeben, nicht den einer Datei."},
    {IsADirectory, CauseSituation::File, "ist ein Ordner",
     "  Den Ordner dieses Namens umbenennen oder an einen anderen Ort verschieben."},
    // 22 from a file call has no words of its own: only the command line's are known.
    {InvalidArgument, CauseSituation::UnknownOption, "unbekannte Option (veltconv --help nennt die g\xC3\xBCltigen)",
     "  Einen Ordnernamen, der mit - beginnt, nach -- angeben."},
    {InvalidArgument, CauseSituation::SecondMode, "nicht zusammen mit --check",
     "  Zuerst --check aufrufen und erst nach der Konversion --verify."},
    {FileTooLarge, CauseSituation::File, "Datei zu gro\xC3\x9F",
     "  Die Grenze der Dateigr\xC3\xB6\xC3\x9F" "e aufheben (ulimit -f unlimited) und neu starten."},
    {DiskFull, CauseSituation::File, "Datentr\xC3\xA4ger voll", DiskFullAdvice},
    {WriteProtected, CauseSituation::File, "Datentr\xC3\xA4ger schreibgesch\xC3\xBCtzt",
     "  Den Schreibschutz aufheben oder den Ordner auf ein anderes Laufwerk kopieren."},
    {ShortRead, CauseSituation::File, "Datei endet mit einem unvollst\xC3\xA4ndigen Datensatz",
     "  Die Datei aus der Sicherung zur\xC3\xBC" "ckholen und die Konversion neu starten."},
    {ShortWrite, CauseSituation::File, "unvollst\xC3\xA4ndig geschrieben", DiskFullAdvice},
    {SameFile, CauseSituation::File, "ist eine alte Datei oder die Konsolenausgabe", nullptr},
    {SameFile, CauseSituation::SameAsOldFile, "ist dieselbe Datei wie",
     "  Die neue Datei entfernen oder umbenennen; die alte bleibt, wie sie ist."},
    {SameFile, CauseSituation::SameAsConsoleOutput, "ist die Datei der Konsolenausgabe",
     "  Die Ausgabe in eine andere Datei umleiten."},
    {SameFile, CauseSituation::SameAsSymbolicLink, "ist eine symbolische Verkn\xC3\xBCpfung",
     "  Die Verkn\xC3\xBCpfung entfernen; die Konversion legt dann eine eigene Datei an."},
    {HeldByAnotherRun, CauseSituation::File, "wird schon von einer anderen Konversion bearbeitet",
     "  Warten, bis die andere Konversion fertig ist, und dann neu starten."},
    {ChangedDuringStep, CauseSituation::File, "wurde w\xC3\xA4hrend der Konversion ver\xC3\xA4ndert",
     "  Das Programm beenden, das die alten Dateien \xC3\xA4ndert, und dann neu starten."},
    {QuotaExceeded, CauseSituation::File, "Speicherkontingent \xC3\xBC" "berschritten",
     "  Platz im Speicherkontingent schaffen und die Konversion neu starten."},
};

// The words of a host code that maps to no number of its own (the number is then 5).
constexpr const char* HostCodeCause = "Windows-Fehler";

const Cause* causeOf(int number, CauseSituation situation) {
  for (const Cause& cause : Causes)
    if (cause.number == number && cause.situation == situation) return &cause;
  if (situation == CauseSituation::File) return nullptr;
  return causeOf(number, CauseSituation::File);
}

const char* causeText(int number, CauseSituation situation) {
  const Cause* cause = causeOf(number, situation);
  return cause == nullptr ? nullptr : cause->text;
}

}  // namespace

const char* adviceFor(const os::Error& error, CauseSituation situation) {
  // A host code without a number of its own is reported as 5.
  const Cause* cause = causeOf(error.hostCode != 0 ? InputOutputError : error.number, situation);
  return cause == nullptr ? nullptr : cause->advice;
}

void formatFolderPathCause(char* text, const char* path, const os::Error& error) {
  const char* cause = causeText(error.number, CauseSituation::File);
  if (error.hostCode != 0) {
    std::snprintf(text, FolderLineRoom, "  %s: %s %lu", path, HostCodeCause, static_cast<unsigned long>(error.hostCode));
  } else if (cause == nullptr) {
    std::snprintf(text, FolderLineRoom, "  %s: Fehler %d", path, error.number);
  } else {
    std::snprintf(text, FolderLineRoom, "  %s: %s", path, cause);
  }
}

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
  } else if (situation == CauseSituation::SameAsOldFile) {
    std::snprintf(text, ReportLineRoom, "  %s: %s %s", name, cause, otherName);
  } else {
    std::snprintf(text, ReportLineRoom, "  %s: %s", name, cause);
  }
}

}  // namespace velt
