#include "files/io_failure.h"

#include <cstdio>

namespace velt {

namespace {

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
    {122, "Speicherkontingent \xC3\xBC" "berschritten"},
};

constexpr const char* AmbiguousName = "Name nicht eindeutig (mehrere Schreibweisen)";

}  // namespace

void formatFailureReport(char* text, int number, CheckSite site) {
  std::snprintf(text, ReportLineRoom, "Runtime error %03d at 0001:%04X.", number, static_cast<unsigned>(site));
}

void formatFailureCause(char* text, const PendingFailure& failure) {
  const os::Error& error = failure.error;
  if (failure.ambiguousName) {
    std::snprintf(text, ReportLineRoom, "  %s: %s", failure.name, AmbiguousName);
    return;
  }
  if (error.hostCode != 0) {
    std::snprintf(text, ReportLineRoom, "  %s: Windows-Fehler %lu", failure.name,
                  static_cast<unsigned long>(error.hostCode));
    return;
  }
  for (const Cause& cause : Causes) {
    if (cause.number == error.number) {
      std::snprintf(text, ReportLineRoom, "  %s: %s", failure.name, cause.text);
      return;
    }
  }
  std::snprintf(text, ReportLineRoom, "  %s: Fehler %d", failure.name, error.number);
}

void reportIoFailure(const PendingFailure& failure, CheckSite site) {
  char first[ReportLineRoom];
  char second[ReportLineRoom];
  formatFailureReport(first, failure.error.number, site);
  formatFailureCause(second, failure);
  os::endWithReport(first, second, failure.error.number);
}

}  // namespace velt
