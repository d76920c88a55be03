#include "run/conversion.h"

#include <cstdio>

#include "console/console.h"
#include "console/shown_name.h"
#include "console/texts.h"
#include "files/causes.h"
#include "files/io_failure.h"
#include "files/record_file.h"
#include "os/os.h"
#include "run/folders.h"
#include "run/own_output.h"
#include "run/refusal.h"
#include "run/step_frame.h"
#include "run/steps.h"

namespace velt {

namespace {

// For a person, after the abort lines: which file of which folder, and where to learn more.
void writeAbortAdvice() {
  static char shown[FolderPathRoom];
  console::copyShownName(shown, sizeof shown, runFolderName());
  static char line[FolderLineRoom];
  std::snprintf(line, sizeof line, "%s%s%s", texts::AbortAdviceStart, shown, texts::AbortAdviceEnd);
  os::writeForPerson(line);
}

void writeLineIfAny(const char* line) {
  if (line != nullptr) console::writeLine(line);
}

// False for the early abort: the folder holds no archive.
bool openOldFile(const ConversionStep& step, RecordFile& old) {
  if (!step.missingOldFileAborts) {
    old.open(step.kind->oldSize, step.places.openOld);
    return true;
  }
  if (!old.tryOpen(step.kind->oldSize).error) return true;
  for (const char* line : texts::AbortLines) console::writeLine(line);
  writeAbortAdvice();
  return false;
}

// The copy's line, with the old file's true size.
void writeCopySize(RecordFile& old, const ConversionStep& step) {
  const std::int64_t bytes = old.size(step.places.querySize);
  console::writeText(texts::CopyLineStart);
  console::writeNumber(bytes);
  console::writeText(texts::CopyLineEnd);
  console::endLine();
}

bool runStep(const ConversionStep& step) {
  RecordFile old;
  RecordFile out;
  old.bind(step.oldName);
  out.bind(step.newName);
  writeLineIfAny(step.lines.header);
  writeLineIfAny(step.lines.bound);
  if (!openOldFile(step, old)) return false;
  out.create(step.kind->newSize, step.places.createNew, old.file);
  if (step.lines.showsSize) writeCopySize(old, step);
  writeLineIfAny(step.lines.opened);
  moveStepData(step, old, out);
  // The line after the flush means the new file is on the disk.
  out.flush(step.places.flush);
  writeLineIfAny(step.lines.converted);
  old.close(step.places.closeOld);
  out.close(step.places.closeNew);
  writeLineIfAny(step.lines.closed);
  return true;
}

}  // namespace

int convertWorkingDirectory(const RunOptions& options) {
  // One run per directory: a second one would overwrite the files this one is writing.
  lockWorkingDirectory();
  const auto steps = conversionSteps();
  protectOldFiles();

  console::writeLine(texts::BannerLine);
  console::writeLine(texts::MakerLine);
  console::writeLine("");
  // Work done with the new files since an earlier run is kept.
  refuseToOverwriteOtherData(options);
  for (const ConversionStep& step : steps)
    if (!runStep(step)) return AbortStatus;
  // The new files' names reach the disk too.
  endOnFailure(WorkingDirectory, os::flushDirectory(steps[StepCount - 1].newName), FailurePlace::FlushDirectory);
  console::writeLine("");
  console::writeLine(texts::EndLine);
  return CompleteStatus;
}

}  // namespace velt
