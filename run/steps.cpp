#include "run/steps.h"

#include "console/console.h"
#include "files/record_file.h"
#include "os/os.h"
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

constexpr StepLines recordLines(const char* header) {
  return {.header = header, .bound = NamesBoundLine, .opened = OpenedLine, .converted = ConvertedLine,
          .closed = ClosedLine};
}

constexpr StepLines copyLines(const char* completion) { return {.showsSize = true, .closed = completion}; }

constexpr ConversionStep Steps[] = {
    {"D-VELT.INX", "VELTINX.DAT", &IndexRecords, recordLines("Konvertiere Index-Datei"), RecordPlaces, true},
    {"D-VELT.DAT", "VELTDATA.DAT", &EntryRecords, recordLines("Konvertiere Eintrags-Datei"), RecordPlaces},
    {"D-VELT.TEX", "VELTTEXT.DAT", &NoteRecords, recordLines("Konvertiere Notiz-Datei"), RecordPlaces},
    {"D-VELT.FRE", "VELTFREE.DAT", &FreeRecords, recordLines("Konvertiere Speicherindex-Datei"), RecordPlaces},
    {"D-VELT.FSD", "VELTFAST.DAT", &KeywordRecords, recordLines("Konvertiere Stichwortindex-Datei"), RecordPlaces},
    {"D-VELT.QEL", "VELTQUEL.DAT", nullptr, copyLines("  Quellenverzeichnis kopiert"), CopyPlaces},
    {"D-VELT-G.KZL", "VELTGEO.DAT", nullptr, copyLines("  Geographische Schlagworte kopiert"), CopyPlaces},
    {"D-VELT-I.KZL", "VELTINH.DAT", nullptr, copyLines("  Inhaltliche Schlagworte kopiert"), CopyPlaces},
    {"D-VELT.RGS", "VELTREGS.DAT", nullptr, copyLines("  Registerdatei kopiert"), CopyPlaces},
};

static_assert(sizeof Steps / sizeof Steps[0] == StepCount);

const char* oldNames[StepCount];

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
  for (const char* line : AbortLines) console::writeLine(line);
  return false;
}

// The copy's line, with the old file's true size.
void writeCopySize(RecordFile& old, const ConversionStep& step) {
  const std::int64_t bytes = old.size(step.places.querySize);
  console::writeText("Kopiere ");
  console::writeNumber(bytes);
  console::writeText(" Bytes ...");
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

  console::writeLine(BannerLine);
  console::writeLine(MakerLine);
  console::writeLine("");
  for (const ConversionStep& step : Steps)
    if (!runStep(step)) return AbortStatus;
  // The new files' names reach the disk too.
  endOnFailure(WorkingDirectory, os::flushDirectory(Steps[StepCount - 1].newName), CheckSite::FlushDirectory);
  console::writeLine("");
  console::writeLine(EndLine);
  return CompleteStatus;
}

}  // namespace velt
