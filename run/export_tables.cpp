/*
 * Builds the export's tables at compile time, each joining a file name, a record kind and its
 * columns, and answers questions about them. Tables and conversion steps are matched by the
 * address of their record kind, so both must point to the same object.
 */
#include "run/export_tables.h"

#include "console/texts.h"
#include "convert/csv_cells.h"
#include "run/steps.h"

namespace velt {

namespace {

constexpr ExportColumns EntryColumns =
    columnsOf(EntryRecords, {.texts = texts::EntryTextTitles, .numbered = texts::EntryNumberTitle});
constexpr ExportColumns NoteColumns = columnsOf(NoteRecords, {.texts = texts::NoteTextTitles});
constexpr ExportColumns IndexColumns = columnsOf(IndexRecords, {.numbers = texts::IndexNumberTitles});
constexpr ExportColumns FreeColumns = columnsOf(FreeRecords, {.numbers = texts::FreeNumberTitles});
// Every field has its title, and every title its field.
static_assert(EntryColumns.titledAll && NoteColumns.titledAll && IndexColumns.titledAll && FreeColumns.titledAll);

// Offsets must rise strictly, so two columns on the same field fail the build as well.
constexpr bool inRecordOrder(const ExportColumns& columns) {
  for (std::size_t i = 1; i < columns.count; ++i)
    if (columns.columns[i].offset <= columns.columns[i - 1].offset) return false;
  return true;
}
// The columns stand in the order of the fields in the record, as the header rows name them.
static_assert(inRecordOrder(EntryColumns) && inRecordOrder(NoteColumns) && inRecordOrder(IndexColumns) &&
              inRecordOrder(FreeColumns));

// The span only points into the columns, which must therefore outlive it; the constants above last
// for the whole program.
constexpr std::span<const ExportColumn> spanOf(const ExportColumns& columns) { return {columns.columns.data(), columns.count}; }

constexpr ExportTable Tables[] = {
    {"Einträge.csv", &EntryRecords, spanOf(EntryColumns)},
    {"Notizen.csv", &NoteRecords, spanOf(NoteColumns)},
    {"Index.csv", &IndexRecords, spanOf(IndexColumns)},
    {"Speicherindex.csv", &FreeRecords, spanOf(FreeColumns)},
};
static_assert(sizeof Tables / sizeof Tables[0] == ExportTableCount);

}  // namespace

std::span<const ExportTable, ExportTableCount> exportTables() { return Tables; }

// Yields an empty name, not null, where no step has the table's kind.
const char* newNameOf(const ExportTable& table) {
  for (const ConversionStep& step : conversionSteps())
    if (step.kind == table.kind) return step.newName;
  return "";
}

bool isExported(const ConversionStep& step) {
  for (const ExportTable& table : Tables)
    if (table.kind == step.kind) return true;
  return false;
}

// Adds the widest number cell for the record number, a separator and the widest cell for each
// column, and the row end without its terminating zero. The export sends its gathered rows when
// less than this is left, and addRow then writes unchecked, so too small a result would overrun
// the buffer.
std::size_t maxRowBytes(const ExportTable& table) {
  std::size_t bytes = csv::MaxNumberCellBytes;
  for (const ExportColumn& column : table.columns) {
    bytes += 1;
    bytes += column.kind == ColumnKind::Text ? csv::maxTextCellBytes(column.room) : csv::MaxNumberCellBytes;
  }
  return bytes + sizeof csv::RowEnd - 1;
}

}  // namespace velt
