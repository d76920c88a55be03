#include "files/io_failure.h"

#include <cstdio>

namespace velt {

namespace {

constexpr int SameFileNumber = 102;

struct Cause {
  int number;
  const char* text;
};

// The error numbers a user meets, in words; UTF-8, like every text of the program.
constexpr Cause Causes[] = {
    {2, "Datei nicht gefunden"},
    {5, "Ein-/Ausgabefehler"},
    {13, "Zugriff verweigert"},
    {20, "kein Verzeichnis"},
    {21, "ist ein Verzeichnis"},
    {27, "Datei zu gro\xC3\x9F"},
    {28, "Datentr\xC3\xA4ger voll"},
    {30, "Datentr\xC3\xA4ger schreibgesch\xC3\xBCtzt"},
    {100, "Datei endet mit einem unvollst\xC3\xA4ndigen Datensatz"},
    {101, "unvollst\xC3\xA4ndig geschrieben"},
    {102, "ist eine alte Datei oder die Konsolenausgabe"},
    {103, "wird schon von einer anderen Konversion bearbeitet"},
    {105, "wurde w\xC3\xA4hrend der Konversion ver\xC3\xA4ndert"},
    {122, "Speicherkontingent \xC3\xBC" "berschritten"},
};

constexpr const char* AmbiguousName = "Name nicht eindeutig (mehrere Schreibweisen)";
constexpr const char* SameAsOldFile = "ist dieselbe Datei wie";
constexpr const char* ConsoleOutputFile = "ist die Datei der Konsolenausgabe";
constexpr const char* SymbolicLinkName = "ist eine symbolische Verkn\xC3\xBCpfung";

// A name as it can be shown: control characters (and DEL) as '?'.
struct ShownName {
  char text[80];
  explicit ShownName(const char* name) {
    std::size_t i = 0;
    for (; i + 1 < sizeof text && name[i] != '\0'; ++i) {
      const auto c = static_cast<unsigned char>(name[i]);
      text[i] = c < 0x20 || c == 0x7F ? '?' : name[i];
    }
    text[i] = '\0';
  }
};

}  // namespace

void formatFailureReport(char* text, int number, CheckSite site) {
  std::snprintf(text, ReportLineRoom, "Runtime error %03d at 0001:%04X.", number, static_cast<unsigned>(site));
}

void formatFailureCause(char* text, const PendingFailure& failure) {
  const os::Error& error = failure.error;
  const ShownName name(failure.name);
  if (failure.ambiguousName) {
    std::snprintf(text, ReportLineRoom, "  %s: %s", name.text, AmbiguousName);
    return;
  }
  if (error.hostCode != 0) {
    std::snprintf(text, ReportLineRoom, "  %s: Windows-Fehler %lu", name.text,
                  static_cast<unsigned long>(error.hostCode));
    return;
  }
  switch (error.number == SameFileNumber ? failure.sameFileCause : SameFileCause::Unnamed) {
    case SameFileCause::OldFile:
      std::snprintf(text, ReportLineRoom, "  %s: %s %s", name.text, SameAsOldFile, ShownName(failure.oldName).text);
      return;
    case SameFileCause::ConsoleOutput:
      std::snprintf(text, ReportLineRoom, "  %s: %s", name.text, ConsoleOutputFile);
      return;
    case SameFileCause::SymbolicLink:
      std::snprintf(text, ReportLineRoom, "  %s: %s", name.text, SymbolicLinkName);
      return;
    case SameFileCause::Unnamed:
      break;
  }
  for (const Cause& cause : Causes) {
    if (cause.number == error.number) {
      std::snprintf(text, ReportLineRoom, "  %s: %s", name.text, cause.text);
      return;
    }
  }
  std::snprintf(text, ReportLineRoom, "  %s: Fehler %d", name.text, error.number);
}

void reportIoFailure(const PendingFailure& failure, CheckSite site) {
  char first[ReportLineRoom];
  char second[ReportLineRoom];
  formatFailureReport(first, failure.error.number, site);
  formatFailureCause(second, failure);
  os::endWithReport(first, second, failure.error.number);
}

}  // namespace velt
