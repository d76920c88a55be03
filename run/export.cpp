#include "run/export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/shown_name.h"
#include "console/texts.h"
#include "convert/csv_cells.h"
#include "convert/little_endian.h"
#include "files/protected_files.h"
#include "files/record_file.h"
#include "os/os.h"
#include "run/export_held.h"
#include "run/export_tables.h"
#include "run/folders.h"
#include "run/refusal.h"
#include "run/step_frame.h"
#include "run/steps.h"

namespace velt {

namespace {

constexpr const char* ExportFolder = "Export";
#ifdef _WIN32
constexpr char PathSeparator = '\\';
#else
constexpr char PathSeparator = '/';
#endif


// The files no export file may be: the old files and the new files the export reads.
const char* protectedNames[StepCount + ExportTableCount];

struct Counts {
  std::int64_t records = 0;
  std::int64_t cutTexts = 0;
};

// Where the rows of one export file go: into the file, or beside what it holds already.
struct RowTarget {
  RecordFile* file;
  HeldExport* held = nullptr;
};

// The rows gathered for a block, as bytes of UTF-8.
struct Rows {
  char* bytes;
  std::size_t size;
  std::size_t used = 0;
};

void sendRows(RowTarget& target, Rows& rows) {
  if (target.held != nullptr) {
    compareWithHeld(*target.held, rows.bytes, rows.used);
  } else {
    target.file->writeBlock(reinterpret_cast<const std::uint8_t*>(rows.bytes), rows.used, FailurePlace::WriteExportFile);
  }
  rows.used = 0;
}

void addText(Rows& rows, const char* text) {
  const std::size_t length = std::strlen(text);
  std::memcpy(rows.bytes + rows.used, text, length);
  rows.used += length;
}

void addHeaderRow(Rows& rows, const ExportTable& table) {
  addText(rows, texts::RecordNumberTitle);
  for (const ExportColumn& column : table.columns) {
    rows.bytes[rows.used++] = csv::Separator;
    addText(rows, column.title);
    if (column.ordinal == 0) continue;
    rows.bytes[rows.used++] = ' ';
    rows.used += csv::writeNumberCell(static_cast<std::int64_t>(column.ordinal), rows.bytes + rows.used);
  }
  addText(rows, csv::RowEnd);
}

// One record's row; room for the longest row is there.
void addRow(Rows& rows, const ExportTable& table, const std::uint8_t* record, std::int64_t number, Counts& counts) {
  char* at = rows.bytes + rows.used;
  at += csv::writeNumberCell(number, at);
  for (const ExportColumn& column : table.columns) {
    *at++ = csv::Separator;
    const std::uint8_t* field = record + column.offset;
    switch (column.kind) {
      case ColumnKind::Text: {
        const std::size_t length = field[0];
        if (length > column.room) ++counts.cutTexts;
        at += csv::writeTextCell(field + 1, std::min(length, column.room), at);
        break;
      }
      case ColumnKind::Unsigned16:
        at += csv::writeNumberCell(decodeU16(field), at);
        break;
      case ColumnKind::Signed32:
        at += csv::writeNumberCell(decodeI32(field), at);
        break;
      case ColumnKind::Signed32OrNone:
        if (const std::int32_t value = decodeI32(field); value != NewTop) at += csv::writeNumberCell(value, at);
        break;
    }
  }
  *at++ = '\r';
  *at++ = '\n';
  rows.used = static_cast<std::size_t>(at - rows.bytes);
}

// Reads the new file from its start and sends every row, the header first. A part-record at its
// end is left to the caller.
Counts sendAllRows(const ExportTable& table, RecordFile& source, RowTarget& target) {
  const std::span<std::uint8_t, 2 * BlockBytes> buffer = newBlock();
  Rows rows{reinterpret_cast<char*>(buffer.data()), buffer.size()};
  addText(rows, csv::ByteOrderMark);
  addHeaderRow(rows, table);
  const std::span<std::uint8_t, BlockBytes> records = oldBlock();
  const std::size_t perBlock = records.size() / table.kind->newSize;
  const std::size_t rowRoom = maxRowBytes(table);
  Counts counts;
  for (;;) {
    const std::size_t got = source.readBlock(records.data(), perBlock, FailurePlace::ReadExportSource);
    for (std::size_t i = 0; i < got; ++i) {
      if (rows.size - rows.used < rowRoom) sendRows(target, rows);
      addRow(rows, table, records.data() + i * table.kind->newSize, ++counts.records, counts);
    }
    if (got == 0 || source.endsInPartRecord()) break;
  }
  sendRows(target, rows);
  // Records that someone wrote meanwhile have made the rows a chance mixture.
  source.endIfChanged(FailurePlace::ReadExportSource);
  return counts;
}

void copyPath(char (&path)[MaxNameLength + 1], const char* folder, const char* name) {
  std::snprintf(path, sizeof path, "%s%c%s", folder, PathSeparator, name);
}

// Whether the export file of this name holds something other than the rows or a start of them.
// Only a regular file is looked at: a link, a directory or a device is judged by the create.
bool holdsOtherData(const ExportTable& table, RecordFile& source, const char* path) {
  os::FileIdentity identity;
  const os::Error error = os::identifyEntry(path, identity);
  if (error.number == NoSuchFile) return false;
  endOnFailure(path, error, FailurePlace::CreateExportFile);
  if (!identity.onDisk) return false;
  RecordFile held;
  held.bind(path);
  held.open(1, FailurePlace::ExportFileHoldsOtherData);
  HeldExport compared{&held};
  RowTarget target{&held, &compared};
  (void)sendAllRows(table, source, target);
  // Where all rows agree, the file must end there.
  const bool other = holdsMore(compared);
  held.close(FailurePlace::ExportFileHoldsOtherData);
  return other;
}

// The folder must still be the one that was judged: a name swapped for a link meanwhile is not
// written through. A name that leads nowhere is a swap under way (the folder moved, the link not
// yet there), the same change.
void endIfFolderReplaced(const os::FileIdentity& folder, FailurePlace place) {
  os::FileIdentity now;
  const os::Error error = os::identifyEntry(ExportFolder, now);
  if (error && error.number != NoSuchFile) endOnFailure(ExportFolder, error, place);
  if (error || !os::sameFile(now, folder)) endOnFailure(ExportFolder, os::Error{ChangedDuringStep, 0}, place);
}

using console::writeCount;

// The most rows a spreadsheet shows of a file (LibreOffice and Excel alike), the header row among
// them: a file of more is written whole all the same, and its line says so.
constexpr std::int64_t SpreadsheetRows = 1048576;

void writeFileLines(const ExportTable& table, const Counts& counts) {
  console::writeText(texts::Indent);
  console::writeText(table.exportName);
  console::writeText(texts::NameEnd);
  writeCount(counts.records, texts::OneRecord, texts::ManyRecords);
  if (counts.cutTexts > 0) {
    console::writeText(texts::ListSeparator);
    writeCount(counts.cutTexts, texts::OneTextCut, texts::ManyTextsCut);
  }
  console::endLine();
  // The rows as a spreadsheet counts them: the records' and the header row.
  const std::int64_t rows = counts.records + 1;
  if (rows <= SpreadsheetRows) return;
  console::writeText(texts::Indent);
  console::writeText(table.exportName);
  console::writeText(texts::NameEnd);
  console::writeNumber(rows);
  console::writeText(texts::MoreRowsThanShown);
  console::writeNumber(SpreadsheetRows);
  console::writeLine(texts::MoreRowsThanShownEnd);
}

void exportTable(const ExportTable& table, RecordFile& source, const os::FileIdentity& folder,
                 const RunOptions& options) {
  char path[MaxNameLength + 1];
  copyPath(path, ExportFolder, table.exportName);
  endIfFolderReplaced(folder, FailurePlace::CreateExportFolder);
  if (!options.overwrite) {
    if (holdsOtherData(table, source, path)) endOnFailure(path, os::Error{HoldsOtherData, 0}, FailurePlace::ExportFileHoldsOtherData);
    endOnFailure(source.name, os::rewind(source.file), FailurePlace::ReadExportSource);
  }
  RecordFile out;
  out.bind(path);
  out.create(1, FailurePlace::CreateExportFile, source.file);
  RowTarget target{&out};
  const Counts counts = sendAllRows(table, source, target);
  // As in a conversion: the whole records before a part-record are in the file, then the end.
  source.endOnPartRecord(FailurePlace::ReadExportSource);
  // The file's line means its rows are on the disk.
  out.flush(FailurePlace::FlushExportFile);
  source.close(FailurePlace::ReadExportSource);
  out.close(FailurePlace::WriteExportFile);
  writeFileLines(table, counts);
}

void openExportFolder(RecordFile (&sources)[ExportTableCount], os::FileIdentity& folder, bool& created) {
  os::File likes[ExportTableCount];
  for (std::size_t i = 0; i < ExportTableCount; ++i) likes[i] = sources[i].file;
  const os::Error error = os::openSubfolder(ExportFolder, likes, ExportTableCount, folder, created);
  if (error.number != SymbolicLink) return endOnFailure(ExportFolder, error, FailurePlace::CreateExportFolder);
  PendingFailure failure = failureOf(ExportFolder, os::Error{SameFile, 0});
  failure.sameFileCause = SameFileCause::LinkAtNewName;
  endOnFailure(failure, FailurePlace::CreateExportFolder);
}

void protectOldAndNewFiles() {
  const std::span<const ConversionStep, StepCount> steps = conversionSteps();
  for (std::size_t i = 0; i < StepCount; ++i) protectedNames[i] = steps[i].oldName;
  for (std::size_t i = 0; i < ExportTableCount; ++i) protectedNames[StepCount + i] = newNameOf(exportTables()[i]);
  protectFiles(protectedNames, StepCount + ExportTableCount);
}

// The new files of the steps that no table exports, in the order of the steps.
void writeNotExportedLine() {
  console::writeText(texts::NotExportedStart);
  const char* separator = "";
  for (const ConversionStep& step : conversionSteps()) {
    if (isExported(step)) continue;
    console::writeText(separator);
    console::writeText(step.newName);
    separator = texts::ListSeparator;
  }
  console::endLine();
}

// The export folder as the user can find it from where the program was started.
void writeEndLine() {
  char shown[256] = {};
  const char* folder = currentFolderName();
  if (folder != nullptr) {
    console::copyShownName(shown, sizeof shown - sizeof "/Export", folder);
    std::size_t length = std::strlen(shown);
    const auto isSeparator = [](char c) { return c == '/' || c == PathSeparator; };
#ifdef _WIN32
    // The quote that cmd leaves at the end of "D:\Archiv Kopie\" is no part of the name.
    if (length > 0 && shown[length - 1] == '"') shown[--length] = '\0';
#endif
    while (length > 1 && isSeparator(shown[length - 1])) shown[--length] = '\0';
    if (length > 0 && !isSeparator(shown[length - 1])) shown[length++] = PathSeparator;
  }
  std::strcat(shown, ExportFolder);
  console::writeText(texts::ExportEndLineStart);
  console::writeLine(shown);
}

}  // namespace

int exportWorkingDirectory(const RunOptions& options) {
  // Judged first, as in a conversion: in a shared folder the new files are read, and the export
  // files written, by the rules of a shared folder.
  os::judgeWorkingDirectory();
  // One run per directory: a conversion at the same time would change what is read.
  endOnFailure(WorkingDirectory, os::lockDirectory(), FailurePlace::LockDirectory);
  protectOldAndNewFiles();
  // All four first: the folder is made no more open than the most readable of them needs.
  RecordFile sources[ExportTableCount];
  for (std::size_t i = 0; i < ExportTableCount; ++i) {
    sources[i].bind(newNameOf(exportTables()[i]));
    sources[i].open(exportTables()[i].kind->newSize, FailurePlace::OpenExportSource);
  }
  os::FileIdentity folder;
  bool created = false;
  openExportFolder(sources, folder, created);
  for (std::size_t i = 0; i < ExportTableCount; ++i) exportTable(exportTables()[i], sources[i], folder, options);
  writeNotExportedLine();
  // The files' names reach the disk, and the folder's own where it was made. The flush goes by the
  // folder's name: a swap meanwhile is reported as the change it is, not as what the flush met.
  const os::Error flushed = os::flushSubfolder(ExportFolder);
  endIfFolderReplaced(folder, FailurePlace::FlushExportFolder);
  endOnFailure(ExportFolder, flushed, FailurePlace::FlushExportFolder);
  if (created) endOnFailure(WorkingDirectory, os::flushDirectory(), FailurePlace::FlushExportFolder);
  writeEndLine();
  return CompleteStatus;
}

}  // namespace velt
