#include "run/steps.h"

#include <cstdio>

#include "console/console.h"
#include "console/shown_name.h"
#include "console/texts.h"
#include "files/causes.h"
#include "files/protected_files.h"
#include "files/record_file.h"
#include "os/os.h"
#include "run/folders.h"
#include "run/own_output.h"
#include "run/refusal.h"
#include "run/step_frame.h"

namespace velt {

namespace {

constexpr StepLines recordLines(const char* header) {
  return {.header = header, .bound = texts::NamesBoundLine, .opened = texts::OpenedLine,
          .converted = texts::ConvertedLine, .closed = texts::ClosedLine};
}

constexpr StepLines copyLines(const char* completion) { return {.showsSize = true, .closed = completion}; }

constexpr ConversionStep Steps[] = {
    {"D-VELT.INX", "VELTINX.DAT", &IndexRecords, recordLines(texts::IndexHeaderLine), RecordPlaces, true},
    {"D-VELT.DAT", "VELTDATA.DAT", &EntryRecords, recordLines(texts::EntryHeaderLine), RecordPlaces},
    {"D-VELT.TEX", "VELTTEXT.DAT", &NoteRecords, recordLines(texts::NoteHeaderLine), RecordPlaces},
    {"D-VELT.FRE", "VELTFREE.DAT", &FreeRecords, recordLines(texts::FreeHeaderLine), RecordPlaces},
    {"D-VELT.FSD", "VELTFAST.DAT", &KeywordRecords, recordLines(texts::KeywordHeaderLine), RecordPlaces},
    {"D-VELT.QEL", "VELTQUEL.DAT", nullptr, copyLines(texts::SourcesCopiedLine), CopyPlaces},
    {"D-VELT-G.KZL", "VELTGEO.DAT", nullptr, copyLines(texts::GeographicCopiedLine), CopyPlaces},
    {"D-VELT-I.KZL", "VELTINH.DAT", nullptr, copyLines(texts::TopicCopiedLine), CopyPlaces},
    {"D-VELT.RGS", "VELTREGS.DAT", nullptr, copyLines(texts::RegisterCopiedLine), CopyPlaces},
};

// For a person, after the abort lines: which file of which folder, and where to learn more.
void writeAbortAdvice() {
  static char shown[FolderPathRoom];
  console::copyShownName(shown, sizeof shown, runFolderName());
  static char line[FolderLineRoom];
  std::snprintf(line, sizeof line, "%s%s%s", texts::AbortAdviceStart, shown, texts::AbortAdviceEnd);
  os::writeForPerson(line);
}

static_assert(sizeof Steps / sizeof Steps[0] == StepCount);
// The help texts count the files in words.
static_assert(texts::DataFilesCountedInHelp == static_cast<int>(StepCount));

void writeLineIfAny(const char* line) {
  if (line != nullptr) console::writeLine(line);
}

// False for the early abort: the folder holds no archive.
bool openOldFile(const ConversionStep& step, RecordFile& old) {
  if (!step.missingOldFileAborts) {
    old.open(oldRecordSize(step), step.places.openOld);
    return true;
  }
  if (!old.tryOpen(oldRecordSize(step)).error) return true;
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
  out.create(newRecordSize(step), step.places.createNew, old.file);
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

std::span<const ConversionStep, StepCount> conversionSteps() { return Steps; }

void protectOldFiles() {
  const char* oldNames[StepCount];
  for (std::size_t i = 0; i < StepCount; ++i) oldNames[i] = Steps[i].oldName;
  protectFiles(oldNames, StepCount);
}

void refuseConsoleOnOldFiles() {
  protectOldFiles();
  endOnFailure(refuseOldFileAsConsole(), FailurePlace::ConsoleIsOldFile);
}

int convertWorkingDirectory() {
  // One run per directory: a second one would overwrite the files this one is writing.
  lockWorkingDirectory();
  protectOldFiles();

  console::writeLine(texts::BannerLine);
  console::writeLine(texts::MakerLine);
  console::writeLine("");
  // Work done with the new files since an earlier run is kept.
  refuseToOverwriteOtherData();
  for (const ConversionStep& step : Steps)
    if (!runStep(step)) return AbortStatus;
  // The new files' names reach the disk too.
  endOnFailure(WorkingDirectory, os::flushDirectory(Steps[StepCount - 1].newName), FailurePlace::FlushDirectory);
  console::writeLine("");
  console::writeLine(texts::EndLine);
  return CompleteStatus;
}

}  // namespace velt
