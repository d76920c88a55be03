#include "run/steps.h"

#include "console/console.h"
#include "convert/records.h"
#include "files/record_file.h"
#include "os/os.h"
#include "run/folders.h"
#include "run/step_frame.h"

namespace velt {

namespace {

constexpr const char* BannerLine = "Velt 5.1 - Daten-Konversionsprogramm";
constexpr const char* MakerLine = "Umwandlung der Archivdaten fuer Version 5.1";
constexpr const char* NamesBoundLine = "  Dateinamen zugewiesen";
constexpr const char* OpenedLine = "  Dateien ge\xC3\xB6" "ffnet";
constexpr const char* ConvertedLine = "  Daten konvertiert";
constexpr const char* ClosedLine = "  Dateien geschlossen";
constexpr const char* AbortLines[] = {"  FEHLER!", "  Datei nicht gefunden", "Konversion wird abgebrochen"};
constexpr const char* EndLine = "Konversion abgeschlossen";
constexpr const char* WorkingDirectory = ".";

constexpr ConversionStep Steps[] = {
    {.kind = StepKind::RecordConversion, .oldName = "D-VELT.INX", .newName = "VELTINX.DAT",
     .headerLine = "Konvertiere Index-Datei", .oldSize = OldIndexSize, .newSize = NewIndexSize,
     .convert = convertIndexRecords, .missingOldFileAborts = true},
    {.kind = StepKind::RecordConversion, .oldName = "D-VELT.DAT", .newName = "VELTDATA.DAT",
     .headerLine = "Konvertiere Eintrags-Datei", .oldSize = OldEntrySize, .newSize = NewEntrySize,
     .convert = convertEntryRecords},
    {.kind = StepKind::RecordConversion, .oldName = "D-VELT.TEX", .newName = "VELTTEXT.DAT",
     .headerLine = "Konvertiere Notiz-Datei", .oldSize = OldNoteSize, .newSize = NewNoteSize,
     .convert = convertNoteRecords},
    {.kind = StepKind::RecordConversion, .oldName = "D-VELT.FRE", .newName = "VELTFREE.DAT",
     .headerLine = "Konvertiere Speicherindex-Datei", .oldSize = OldFreeSize, .newSize = NewFreeSize,
     .convert = convertFreeRecords},
    {.kind = StepKind::KeywordConversion, .oldName = "D-VELT.FSD", .newName = "VELTFAST.DAT",
     .headerLine = "Konvertiere Stichwortindex-Datei", .oldSize = KeywordSize, .newSize = KeywordSize},
    {.kind = StepKind::ByteCopy, .oldName = "D-VELT.QEL", .newName = "VELTQUEL.DAT",
     .completionLine = "  Quellenverzeichnis kopiert"},
    {.kind = StepKind::ByteCopy, .oldName = "D-VELT-G.KZL", .newName = "VELTGEO.DAT",
     .completionLine = "  Geographische Schlagworte kopiert"},
    {.kind = StepKind::ByteCopy, .oldName = "D-VELT-I.KZL", .newName = "VELTINH.DAT",
     .completionLine = "  Inhaltliche Schlagworte kopiert"},
    {.kind = StepKind::ByteCopy, .oldName = "D-VELT.RGS", .newName = "VELTREGS.DAT",
     .completionLine = "  Registerdatei kopiert"},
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
  for (const char* line : AbortLines) console::writeLine(line);
  return false;
}

bool runRecordStep(const ConversionStep& step) {
  RecordFile old;
  RecordFile out;
  old.bind(step.oldName);
  out.bind(step.newName);
  console::writeLine(step.headerLine);
  console::writeLine(NamesBoundLine);
  if (!openOldRecords(step, old)) return false;
  out.create(step.newSize, CheckSite::CreateNewRecords, old.file);
  console::writeLine(OpenedLine);
  if (step.kind == StepKind::KeywordConversion) {
    convertKeywords(old, out);
  } else {
    convertAllRecords(old, out, step.convert);
  }
  // The converted line means the records are on the disk.
  out.flush(CheckSite::FlushNewRecords);
  console::writeLine(ConvertedLine);
  old.close(CheckSite::CloseOldRecords);
  out.close(CheckSite::CloseNewRecords);
  console::writeLine(ClosedLine);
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
  lockWorkingDirectory();
  protectOldFiles();

  console::writeLine(BannerLine);
  console::writeLine(MakerLine);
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
  console::writeLine(EndLine);
  return CompleteStatus;
}

}  // namespace velt
