/*
 * Handles two special cases around the export's files: an existing file in the way of a new one is
 * moved into a keep folder, and a source that cannot be opened ends the run with a report. Both
 * end the program themselves on failure, so a caller that gets control back can go on.
 */
#include "run/export_kept.h"

#include <cstdio>

#include "console/console.h"
#include "console/overwrite_hint.h"
#include "console/shown_name.h"
#include "console/texts.h"
#include "files/causes.h"
#include "files/io_failure.h"
#include "run/folders.h"

namespace velt {

void moveExportFileAside(const char* path, os::File like, const char* exportFolder, os::KeepFolder& folder) {
  const NewFilePlan plan = planNewFile(path, like);
  // Only a name that the create would cut or replace has content to lose; for the others the
  // create itself decides.
  if (plan.refusal.error || (plan.host.action != os::NewNameAction::CutInPlace && plan.host.action != os::NewNameAction::Replace))
    return;
  // The caller's folder value carries over between calls, so later files join the same folder.
  if (folder.value == -1) {
    if (const os::Error error = os::makeKeepFolder(exportFolder, texts::KeepFolderPrefix, os::localTimeNow(), folder))
      endOnFailure(exportFolder, error, FailurePlace::CreateKeepFolder);
  }
  os::NameState state;
  if (const os::Error error = os::stateOfName(plan.name, state)) endOnFailure(plan.name, error, FailurePlace::MoveExportFileAside);
  char shown[MaxNameLength + 1];
  console::copyShownName(shown, sizeof shown, plan.name);
  char line[ReportLineRoom + sizeof folder.path];
  std::snprintf(line, sizeof line, texts::MovedAsideLine, shown, folder.path);
  console::writeLine(line);
  bool moved = false;
  if (const os::Error error = os::moveIntoKeepFolder(plan.name, state, folder, moved))
    endOnFailure(plan.name, error, FailurePlace::MoveExportFileAside);
  // No error and yet not moved also ends the run, so the create cannot overwrite a file that is
  // still in place.
  if (!moved) endOnFailure(plan.name, os::Error{HoldsOtherData, 0}, FailurePlace::ExportFileHoldsOtherData);
}

void openExportSource(RecordFile& source, const char* name, std::size_t recordSize) {
  source.bind(name);
  const PendingFailure failure = source.tryOpen(recordSize);
  if (!failure.error) return;
  // Only a plainly missing file leads to the advice to convert first; an ambiguous name gets the
  // general report even with the same error number.
  if (failure.error.number != NoSuchFile || failure.ambiguousName) return endOnFailure(failure, FailurePlace::OpenExportSource);
  char firstLine[ReportLineRoom];
  char secondLine[ReportLineRoom];
  formatFailureReport(firstLine, NoSuchFile, FailurePlace::OpenExportSource);
  formatFailureCause(secondLine, failure);
  static char advice[FolderLineRoom];
  console::formatConvertFirstHint(advice, sizeof advice, currentFolderName());
  os::endWithReport(firstLine, secondLine, NoSuchFile, advice);
}

}  // namespace velt
