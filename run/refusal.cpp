#include "run/refusal.h"

#include <cstdio>

#include "console/shown_name.h"
#include "console/texts.h"
#include "files/io_failure.h"

namespace velt {

namespace {

[[noreturn]] void refuse(int number, FailurePlace place, const char* secondLine) {
  char first[ReportLineRoom];
  formatFailureReport(first, number, place);
  os::endWithRefusal(first, secondLine, number);
}

}  // namespace

void formatFolderCause(char* text, const char* name, const os::Error& error) {
  // As long as the report keeps a name: a longer one is cut here, not by the report.
  char shown[sizeof PendingFailure::name];
  console::copyShownName(shown, sizeof shown, name);
  formatCause(text, shown, error, CauseSituation::Folder);
}

void refuseOption(const char* option) {
  char shown[ReportLineRoom / 2];
  console::copyShownName(shown, sizeof shown, option);
  char second[ReportLineRoom];
  formatCause(second, shown, os::Error{InvalidArgument, 0}, CauseSituation::UnknownOption);
  refuse(InvalidArgument, FailurePlace::ReadArguments, second);
}

void refuseModes() {
  char second[ReportLineRoom];
  formatCause(second, "--verify", os::Error{InvalidArgument, 0}, CauseSituation::SecondMode);
  refuse(InvalidArgument, FailurePlace::ReadArguments, second);
}

void refuseOverwrite(const char* laterOption, const char* earlierOption) {
  char later[ReportLineRoom / 4];
  char earlier[ReportLineRoom / 4];
  console::copyShownName(later, sizeof later, laterOption);
  console::copyShownName(earlier, sizeof earlier, earlierOption);
  char second[ReportLineRoom];
  std::snprintf(second, sizeof second, texts::NotTogetherLine, later, earlier);
  refuse(InvalidArgument, FailurePlace::ReadArguments, second);
}

void refuseModes(const char* laterOption, const char* earlierOption) { refuseOverwrite(laterOption, earlierOption); }

void refuseFolder(const char* name, const os::Error& error) {
  char second[ReportLineRoom];
  formatFolderCause(second, name, error);
  refuse(error.number, FailurePlace::EnterDirectory, second);
}

void failOnFolder(const char* name, const os::Error& error) {
  char first[ReportLineRoom];
  char second[ReportLineRoom];
  formatFailureReport(first, error.number, FailurePlace::EnterDirectory);
  formatFolderCause(second, name, error);
  os::endWithReport(first, second, error.number);
}

void refuseAnswer(const os::Error& error) {
  PendingFailure failure;
  failure.error = error;
  std::snprintf(failure.name, sizeof failure.name, "%s", texts::StandardOutputName);
  char second[ReportLineRoom];
  formatFailureCause(second, failure);
  refuse(error.number, FailurePlace::WriteAnswer, second);
}

}  // namespace velt
