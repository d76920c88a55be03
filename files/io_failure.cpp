/*
 * Turns a failed file operation into a two-line report and ends the run with it. situationOf
 * reduces a PendingFailure to one situation, which picks both the cause's words and the advice.
 * Without an error, endOnFailure simply returns.
 */
#include "files/io_failure.h"

#include <cstdio>

#include "console/shown_name.h"
#include "console/texts.h"

namespace velt {

namespace {

// A name as it can be shown (console/shown_name.h).
struct ShownName {
  char text[80];
  explicit ShownName(const char* name) { console::copyShownName(text, sizeof text, name); }
};

// The situation a pending failure's cause is worded for.
CauseSituation situationOf(const PendingFailure& failure) {
  // The order decides: both flags win over the error number, and sameFileCause counts only when
  // that number is SameFile.
  if (failure.ambiguousName) return CauseSituation::SeveralLetterCases;
  if (failure.folderRefuses) return CauseSituation::FolderNotWritable;
  if (failure.error.number != SameFile) return CauseSituation::File;
  switch (failure.sameFileCause) {
    case SameFileCause::OldFile:
      return CauseSituation::SameAsOldFile;
    case SameFileCause::ConsoleOutput:
      return CauseSituation::SameAsConsoleOutput;
    case SameFileCause::LinkAtNewName:
      return CauseSituation::SameAsSymbolicLink;
    case SameFileCause::Unnamed:
      break;
  }
  return CauseSituation::File;
}

}  // namespace

// Flags and old name keep their defaults, so the situation is File until a caller sets more.
PendingFailure failureOf(const char* name, os::Error error) {
  PendingFailure failure;
  failure.error = error;
  copyName(failure.name, name);
  return failure;
}

// text must hold ReportLineRoom characters, the bound given to snprintf.
void formatFailureReport(char* text, int number, FailurePlace place) {
  std::snprintf(text, ReportLineRoom, texts::FailureReportLine, number, static_cast<unsigned>(place));
}

void formatFailureCause(char* text, const PendingFailure& failure) {
  // Both ShownName temporaries live until this full expression ends, so their text pointers stay
  // valid during the call.
  formatCause(text, ShownName(failure.name).text, failure.error, situationOf(failure), ShownName(failure.oldName).text);
}

void reportIoFailure(const PendingFailure& failure, FailurePlace place) {
  char first[ReportLineRoom];
  char second[ReportLineRoom];
  formatFailureReport(first, failure.error.number, place);
  formatFailureCause(second, failure);
  os::endWithReport(first, second, failure.error.number, adviceFor(failure.error, situationOf(failure)));
}

void endOnFailure(const PendingFailure& failure, FailurePlace place) {
  if (failure.error) reportIoFailure(failure, place);
}

}  // namespace velt
