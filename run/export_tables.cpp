#include "run/export_tables.h"

#include "console/texts.h"
#include "convert/csv_cells.h"

namespace velt {

namespace {

constexpr std::size_t LongTextOffset = 1 + ShortTextRoom;

constexpr ExportColumn EntryColumns[] = {
    {ColumnKind::Text, 0, ShortTextRoom},
    {ColumnKind::Text, LongTextOffset, LongTextRoom},
    {ColumnKind::Signed32OrNone, EntryNumbersOffset + 0},
    {ColumnKind::Signed32OrNone, EntryNumbersOffset + 4},
    {ColumnKind::Signed32OrNone, EntryNumbersOffset + 8},
    {ColumnKind::Signed32OrNone, EntryNumbersOffset + 12},
    {ColumnKind::Signed32OrNone, EntryNumbersOffset + 16},
    {ColumnKind::Signed32OrNone, EntryNumbersOffset + 20},
    {ColumnKind::Signed32OrNone, EntryNumbersOffset + 24},
    {ColumnKind::Signed32OrNone, EntryNumbersOffset + 28},
    {ColumnKind::Signed32OrNone, EntryNumbersOffset + 32},
    {ColumnKind::Signed32OrNone, EntryNumbersOffset + 36},
};
static_assert(sizeof EntryColumns / sizeof EntryColumns[0] == 2 + EntryNumberCount);
static_assert(EntryNumbersOffset + 4 * EntryNumberCount == NewEntrySize);

constexpr ExportColumn NoteColumns[] = {{ColumnKind::Text, 0, NewNoteRoom}};
static_assert(1 + NewNoteRoom == NewNoteSize);

constexpr ExportColumn IndexColumns[] = {{ColumnKind::Unsigned16, 0}, {ColumnKind::Signed32OrNone, 2}};
static_assert(2 + 4 == NewIndexSize);

constexpr ExportColumn FreeColumns[] = {{ColumnKind::Signed32, 0}};
static_assert(4 == NewFreeSize);

constexpr ExportTable Tables[] = {
    {"VELTDATA.DAT", "Einträge.csv", NewEntrySize, texts::EntriesHeader, EntryColumns},
    {"VELTTEXT.DAT", "Notizen.csv", NewNoteSize, texts::NotesHeader, NoteColumns},
    {"VELTINX.DAT", "Index.csv", NewIndexSize, texts::IndexHeader, IndexColumns},
    {"VELTFREE.DAT", "Speicherindex.csv", NewFreeSize, texts::FreeHeader, FreeColumns},
};
static_assert(sizeof Tables / sizeof Tables[0] == ExportTableCount);

}  // namespace

std::span<const ExportTable, ExportTableCount> exportTables() { return Tables; }

std::size_t maxRowBytes(const ExportTable& table) {
  std::size_t bytes = csv::MaxNumberCellBytes;
  for (const ExportColumn& column : table.columns) {
    bytes += 1;
    bytes += column.kind == ColumnKind::Text ? csv::maxTextCellBytes(column.room) : csv::MaxNumberCellBytes;
  }
  return bytes + sizeof csv::RowEnd - 1;
}

}  // namespace velt
