#include "run/steps.h"

#include <cstdlib>

#include "console/console.h"
#include "convert/copy_file.h"
#include "convert/keywords.h"
#include "convert/records.h"
#include "files/record_file.h"

namespace velt {

namespace {

constexpr const char* BannerLine = "Velt 5.1 - Daten-Konversionsprogramm";
constexpr const char* MakerLine = "Archive data converter for release 5.1";
constexpr const char* NamesBoundLine = "  Dateinamen zugewiesen";
constexpr const char* OpenedLine = "  Dateien ge\xC3\xB6" "ffnet";
constexpr const char* ConvertedLine = "  Daten konvertiert";
constexpr const char* ClosedLine = "  Dateien geschlossen";
constexpr const char* AbortLines[] = {"  FEHLER!", "  Datei nicht gefunden", "Konversion wird abgebrochen"};
constexpr const char* EndLine = "Konversion abgeschlossen";

constexpr int AbortStatus = 1;

constexpr ConversionStep Steps[] = {
    {1, StepKind::RecordConversion, "D-VELT.INX", "VELTINX.DAT", "Konvertiere Index-Datei", OldIndexSize,
     NewIndexSize, convertIndexRecords},
    {2, StepKind::RecordConversion, "D-VELT.DAT", "VELTDATA.DAT", "Konvertiere Eintrags-Datei", OldEntrySize,
     NewEntrySize, convertEntryRecords},
    {3, StepKind::RecordConversion, "D-VELT.TEX", "VELTTEXT.DAT", "Konvertiere Notiz-Datei", OldNoteSize,
     NewNoteSize, convertNoteRecords},
    {4, StepKind::RecordConversion, "D-VELT.FRE", "VELTFREE.DAT", "Konvertiere Speicherindex-Datei",
     OldFreeSize, NewFreeSize, convertFreeRecords},
    {5, StepKind::KeywordConversion, "D-VELT.FSD", "VELTFAST.DAT", "Konvertiere Stichwortindex-Datei",
     KeywordSize, KeywordSize, nullptr},
    {6, StepKind::ByteCopy, "D-VELT.QEL", "VELTQUEL.DAT", "  Quellenverzeichnis kopiert", 1, 1, nullptr},
    {7, StepKind::ByteCopy, "D-VELT-G.KZL", "VELTGEO.DAT", "  Geographische Schlagworte kopiert", 1, 1, nullptr},
    {8, StepKind::ByteCopy, "D-VELT-I.KZL", "VELTINH.DAT", "  Inhaltliche Schlagworte kopiert", 1, 1, nullptr},
    {9, StepKind::ByteCopy, "D-VELT.RGS", "VELTREGS.DAT", "  Registerdatei kopiert", 1, 1, nullptr},
};

// The first old file is the one whose absence means "this is not an archive directory": its
// failed open is no failure report but the three abort lines.
void openFirstOldFile(RecordFile& old, std::size_t recordSize) {
  old.open(recordSize);
  if (takePendingError() > 0) {
    for (const char* line : AbortLines) console::writeLine(line);
    std::exit(AbortStatus);
  }
}

void runRecordStep(const ConversionStep& step) {
  RecordFile old;
  RecordFile out;
  old.bind(step.oldName);
  out.bind(step.newName);
  console::writeLine(step.line);
  console::writeLine(NamesBoundLine);
  if (step.number == 1) {
    openFirstOldFile(old, step.oldSize);
  } else {
    old.open(step.oldSize);
    checkIo(CheckSite::OpenOldRecords);
  }
  out.create(step.newSize);
  checkIo(CheckSite::CreateNewRecords);
  console::writeLine(OpenedLine);
  if (step.kind == StepKind::KeywordConversion) {
    convertKeywords(old, out);
  } else {
    convertAllRecords(old, out, step.convert);
  }
  console::writeLine(ConvertedLine);
  old.close();
  checkIo(CheckSite::CloseOldRecords);
  out.close();
  checkIo(CheckSite::CloseNewRecords);
  console::writeLine(ClosedLine);
}

void runCopyStep(const ConversionStep& step) {
  copyFile(step.oldName, step.newName);
  console::writeLine(step.line);
}

}  // namespace

int runConversion() {
  console::writeLine(BannerLine);
  console::writeLine(MakerLine);
  console::writeLine("");
  for (const ConversionStep& step : Steps) {
    if (step.kind == StepKind::ByteCopy) {
      runCopyStep(step);
    } else {
      runRecordStep(step);
    }
  }
  console::writeLine("");
  console::writeLine(EndLine);
  return EXIT_SUCCESS;
}

}  // namespace velt
