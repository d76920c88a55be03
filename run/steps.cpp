#include "run/steps.h"

#include "console/console.h"
#include "console/texts.h"
#include "convert/records.h"
#include "files/record_file.h"
#include "os/os.h"
#include "run/step_frame.h"

namespace velt {

namespace {

constexpr const char* WorkingDirectory = ".";

constexpr ConversionStep Steps[] = {
    {.kind = StepKind::RecordConversion, .oldName = "D-VELT.INX", .newName = "VELTINX.DAT",
     .headerLine = texts::IndexHeaderLine, .oldSize = OldIndexSize, .newSize = NewIndexSize,
     .convert = convertIndexRecords, .missingOldFileAborts = true},
    {.kind = StepKind::RecordConversion, .oldName = "D-VELT.DAT", .newName = "VELTDATA.DAT",
     .headerLine = texts::EntryHeaderLine, .oldSize = OldEntrySize, .newSize = NewEntrySize,
     .convert = convertEntryRecords},
    {.kind = StepKind::RecordConversion, .oldName = "D-VELT.TEX", .newName = "VELTTEXT.DAT",
     .headerLine = texts::NoteHeaderLine, .oldSize = OldNoteSize, .newSize = NewNoteSize,
     .convert = convertNoteRecords},
    {.kind = StepKind::RecordConversion, .oldName = "D-VELT.FRE", .newName = "VELTFREE.DAT",
     .headerLine = texts::FreeHeaderLine, .oldSize = OldFreeSize, .newSize = NewFreeSize,
     .convert = convertFreeRecords},
    {.kind = StepKind::KeywordConversion, .oldName = "D-VELT.FSD", .newName = "VELTFAST.DAT",
     .headerLine = texts::KeywordHeaderLine, .oldSize = KeywordSize, .newSize = KeywordSize},
    {.kind = StepKind::ByteCopy, .oldName = "D-VELT.QEL", .newName = "VELTQUEL.DAT",
     .completionLine = texts::SourcesCopiedLine},
    {.kind = StepKind::ByteCopy, .oldName = "D-VELT-G.KZL", .newName = "VELTGEO.DAT",
     .completionLine = texts::GeographicCopiedLine},
    {.kind = StepKind::ByteCopy, .oldName = "D-VELT-I.KZL", .newName = "VELTINH.DAT",
     .completionLine = texts::TopicCopiedLine},
    {.kind = StepKind::ByteCopy, .oldName = "D-VELT.RGS", .newName = "VELTREGS.DAT",
     .completionLine = texts::RegisterCopiedLine},
};

static_assert(sizeof Steps / sizeof Steps[0] == StepCount);

const char* oldNames[StepCount];

// False for the early abort: the folder holds no archive.
bool openOldRecords(const ConversionStep& step, RecordFile& old) {
  if (!step.missingOldFileAborts) {
    old.open(step.oldSize, CheckSite::OpenOldRecords);
    return true;
  }
  if (!old.tryOpen(step.oldSize).error) return true;
  for (const char* line : texts::AbortLines) console::writeLine(line);
  return false;
}

bool runRecordStep(const ConversionStep& step) {
  RecordFile old;
  RecordFile out;
  old.bind(step.oldName);
  out.bind(step.newName);
  console::writeLine(step.headerLine);
  console::writeLine(texts::NamesBoundLine);
  if (!openOldRecords(step, old)) return false;
  out.create(step.newSize, CheckSite::CreateNewRecords, old.file);
  console::writeLine(texts::OpenedLine);
  if (step.kind == StepKind::KeywordConversion) {
    convertKeywords(old, out);
  } else {
    convertAllRecords(old, out, step.convert);
  }
  // The converted line means the records are on the disk.
  out.flush(CheckSite::FlushNewRecords);
  console::writeLine(texts::ConvertedLine);
  old.close(CheckSite::CloseOldRecords);
  out.close(CheckSite::CloseNewRecords);
  console::writeLine(texts::ClosedLine);
  return true;
}

void runCopyStep(const ConversionStep& step) {
  copyFile(step.oldName, step.newName);
  console::writeLine(step.completionLine);
}

}  // namespace

std::span<const ConversionStep, StepCount> conversionSteps() { return Steps; }

void protectOldFiles() {
  for (std::size_t i = 0; i < StepCount; ++i) oldNames[i] = Steps[i].oldName;
  protectFiles(oldNames, StepCount);
}

void refuseConsoleOnOldFiles() {
  protectOldFiles();
  endOnFailure(refuseOldFileAsConsole(), CheckSite::ConsoleIsOldFile);
}

int convertWorkingDirectory() {
  // One run per directory: a second one would overwrite the files this one is writing.
  endOnFailure(WorkingDirectory, os::lockDirectory(), CheckSite::LockDirectory);
  protectOldFiles();

  console::writeLine(texts::BannerLine);
  console::writeLine(texts::MakerLine);
  console::writeLine("");
  for (const ConversionStep& step : Steps) {
    if (step.kind == StepKind::ByteCopy) {
      runCopyStep(step);
    } else if (!runRecordStep(step)) {
      return AbortStatus;
    }
  }
  // The new files' names reach the disk too.
  endOnFailure(WorkingDirectory, os::flushDirectory(Steps[StepCount - 1].newName), CheckSite::FlushDirectory);
  console::writeLine("");
  console::writeLine(texts::EndLine);
  return CompleteStatus;
}

}  // namespace velt
