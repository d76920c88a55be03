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
#include "run/kept_files.h"
#include "run/own_output.h"
#include "run/refusal.h"
#include "run/step_frame.h"
#include "run/steps.h"

namespace velt {

namespace {

// For a person, after the abort lines: which file of which folder, and on a line of its own,
// where to learn more.
void writeAbortAdvice() {
  static char shown[FolderPathRoom];
  console::copyShownName(shown, sizeof shown, runFolderName());
  static char line[FolderLineRoom];
  std::snprintf(line, sizeof line, "%s%s%s", texts::AbortAdviceStart, shown, texts::AbortAdviceEnd);
  os::writeForPerson(line);
  os::writeForPerson(texts::AbortAdviceNextLine);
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

enum class StepEnd { Done, EarlyAbort, ConvertAnew };

StepEnd runStep(const ConversionStep& step, std::size_t index, Comparison& comparison) {
  RecordFile old;
  RecordFile out;
  old.bind(step.oldName);
  out.bind(step.newName);
  writeLineIfAny(step.lines.header);
  writeLineIfAny(step.lines.bound);
  if (!openOldFile(step, old)) return StepEnd::EarlyAbort;
  // The name must hold what the comparison saw; a file to move goes aside first.
  const char* newName = step.newName;
  if (!prepareNewName(step, index, comparison, newName)) {
    (void)os::close(old.file);
    return StepEnd::ConvertAnew;
  }
  out.bind(newName);
  out.create(step.kind->newSize, step.places.createNew, old.file);
  seeOtherNamesAnew(step, index, comparison);
  if (step.lines.showsSize) writeCopySize(old, step);
  writeLineIfAny(step.lines.opened);
  moveStepData(step, old, out);
  // The line after the flush means the new file is on the disk.
  out.flush(step.places.flush);
  writeLineIfAny(step.lines.converted);
  old.close(step.places.closeOld);
  out.close(step.places.closeNew);
  writeLineIfAny(step.lines.closed);
  return StepEnd::Done;
}

// Not a status: the folder is to be converted anew, from the comparison, with --overwrite.
constexpr int ConvertAnew = -1;

// The run from the comparison on: the steps, the flush of the directory and the end lines.
int convertFromComparison(const RunOptions& options) {
  const auto steps = conversionSteps();
  Comparison comparison;
  if (!compareNewFiles(options, comparison)) return ConvertAnew;
  int status = CompleteStatus;
  for (std::size_t i = 0; i < StepCount && status == CompleteStatus; ++i) {
    const StepEnd end = runStep(steps[i], i, comparison);
    if (end == StepEnd::EarlyAbort) status = AbortStatus;
    if (end == StepEnd::ConvertAnew) status = ConvertAnew;
  }
  os::closeKeepFolder(comparison.folder);
  if (status != CompleteStatus) return status;
  // The new files' names reach the disk too.
  endOnFailure(WorkingDirectory, os::flushDirectory(steps[StepCount - 1].newName), FailurePlace::FlushDirectory);
  console::writeLine("");
  console::writeLine(texts::EndLine);
  return CompleteStatus;
}

}  // namespace

int convertWorkingDirectory(const RunOptions& options) {
  // One run per directory: a second one would overwrite the files this one is writing.
  lockWorkingDirectory();
  protectOldFiles();

  console::writeLine(texts::BannerLine);
  console::writeLine(texts::MakerLine);
  console::writeLine("");
  // Work done with the new files since an earlier run is kept; a person who says yes to
  // converting anew gets the folder converted again from the comparison, the banner not again.
  RunOptions current = options;
  for (;;) {
    const int status = convertFromComparison(current);
    if (status != ConvertAnew) return status;
    lockWorkingDirectory();
    current.overwrite = true;
  }
}

}  // namespace velt
