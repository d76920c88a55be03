/*
 * Builds the last lines a failing command line or folder shows and ends the program with them, so
 * no function here that reports a failure returns to its caller. Each first prepares the second
 * line, which names the option, folder, user or stream concerned, then has the first line formed
 * from the error number and its place. Names from outside pass through copyShownName before they
 * enter a line. Two endings exist: os::endWithRefusal, reached through refuse(), and
 * os::endWithReport for failures of the run itself.
 */
#include "run/refusal.h"

#include <cstdio>

#include "console/shown_name.h"
#include "console/texts.h"
#include "files/io_failure.h"
#include "files/record_file.h"

namespace velt {

namespace {

// The common end of the refusals. The error's number goes both into the first line and to
// os::endWithRefusal; a null advice means that none is given.
[[noreturn]] void refuse(const os::Error& error, FailurePlace place, const char* secondLine, const char* advice) {
  char first[ReportLineRoom];
  formatFailureReport(first, error.number, place);
  os::endWithRefusal(first, secondLine, error.number, advice);
}

}  // namespace

// The text must have a report line's room, as both callers here give it.
void formatFolderCause(char* text, const char* name, const os::Error& error) {
  // As long as the report keeps a name: a longer one is cut here, not by the report.
  char shown[sizeof PendingFailure::name];
  console::copyShownName(shown, sizeof shown, name);
  formatCause(text, shown, error, CauseSituation::Folder);
}

void refuseOption(const char* option) {
  char shown[ReportLineRoom / 2];
  // The option is cut to half a line, so that a very long argument still leaves room for the words
  // around it.
  console::copyShownName(shown, sizeof shown, option);
  char second[ReportLineRoom];
  formatCause(second, shown, os::Error{InvalidArgument, 0}, CauseSituation::UnknownOption);
  const os::Error error{InvalidArgument, 0};
  refuse(error, FailurePlace::ReadArguments, second, adviceFor(error, CauseSituation::UnknownOption));
}

void refuseModes() {
  char second[ReportLineRoom];
  formatCause(second, "--verify", os::Error{InvalidArgument, 0}, CauseSituation::SecondMode);
  const os::Error error{InvalidArgument, 0};
  refuse(error, FailurePlace::ReadArguments, second, adviceFor(error, CauseSituation::SecondMode));
}

// Each name gets a quarter of the line, so two long ones together fill less than half and neither
// crowds out the other or the wording.
void refuseOverwrite(const char* laterOption, const char* earlierOption) {
  char later[ReportLineRoom / 4];
  char earlier[ReportLineRoom / 4];
  console::copyShownName(later, sizeof later, laterOption);
  console::copyShownName(earlier, sizeof earlier, earlierOption);
  char second[ReportLineRoom];
  std::snprintf(second, sizeof second, texts::NotTogetherLine, later, earlier);
  const os::Error error{InvalidArgument, 0};
  refuse(error, FailurePlace::ReadArguments, second, adviceFor(error, CauseSituation::SecondMode));
}

void refuseModes(const char* laterOption, const char* earlierOption) { refuseOverwrite(laterOption, earlierOption); }

void refuseFolder(const char* name, const os::Error& error) {
  char second[ReportLineRoom];
  formatFolderCause(second, name, error);
  refuse(error, FailurePlace::EnterDirectory, second, adviceFor(error, CauseSituation::Folder));
}

// Same two lines and advice as refuseFolder; only the ending differs.
void failOnFolder(const char* name, const os::Error& error) {
  char first[ReportLineRoom];
  char second[ReportLineRoom];
  formatFailureReport(first, error.number, FailurePlace::EnterDirectory);
  formatFolderCause(second, name, error);
  os::endWithReport(first, second, error.number, adviceFor(error, CauseSituation::Folder));
}

void failOnRunFolder(const char* path, const os::Error& error, FailurePlace place) {
  char first[ReportLineRoom];
  formatFailureReport(first, error.number, place);
  char shown[FolderPathRoom];
  console::copyShownName(shown, sizeof shown, path);
  // Static, not on the stack; it is filled once at most, since the program ends below.
  static char second[FolderLineRoom];
  formatFolderPathCause(second, shown, error);
  os::endWithReport(first, second, error.number, adviceFor(error, CauseSituation::File));
}

void failOnOtherUsersLockFile(const os::Error& error) {
  char owner[64];
  os::refusedLockFileOwner(owner, sizeof owner);
  // Without a name to show, the general report on the lock file ends the program here, so the
  // lines below always have an owner.
  if (owner[0] == '\0') endOnFailure(os::LockFileName, error, FailurePlace::LockDirectory);
  char shown[sizeof owner];
  console::copyShownName(shown, sizeof shown, owner);
  char first[ReportLineRoom];
  char second[ReportLineRoom];
  formatFailureReport(first, error.number, FailurePlace::LockDirectory);
  std::snprintf(second, sizeof second, texts::OtherUsersLockFileLine, os::LockFileName, shown);
  // Never "remove it": the user may have no right to.
  char advice[ReportLineRoom];
  std::snprintf(advice, sizeof advice, texts::AskOwnerOfLockFileAdvice, shown, os::LockFileName);
  os::endWithReport(first, second, error.number, advice);
}

// The cause names standard output instead of a file, as the stream itself failed.
void refuseAnswer(const os::Error& error) {
  char second[ReportLineRoom];
  formatFailureCause(second, failureOf(texts::StandardOutputName, error));
  // The help or the version that cannot be written needs no advice: it asked for nothing.
  refuse(error, FailurePlace::WriteAnswer, second, nullptr);
}

}  // namespace velt
