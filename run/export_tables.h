// What the export writes of each new record file: one spreadsheet file per record kind, one
// column per field, read off the kind's one description (convert/record_kinds.h). The keyword
// index and the copied files have no known layout and are not exported.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "convert/record_kinds.h"

namespace velt {

enum class ColumnKind {
  // A text: its length byte, then its room; a length above the room counts as the room.
  Text,
  // A 16-bit value carried over bit for bit: unsigned.
  Unsigned16,
  // A signed 32-bit value, every value a number.
  Signed32,
  // A signed 32-bit value whose top value means "none": an empty cell.
  Signed32OrNone,
};

struct ExportColumn {
  ColumnKind kind;
  // In the new record.
  std::size_t offset;
  // Texts: the characters the new record's room holds.
  std::size_t room = 0;
};

struct ExportTable {
  const char* exportName;
  const RecordKind* kind;
  // The header row, without its row end; the first column, "Nr", counts records from 1.
  const char* header;
  std::span<const ExportColumn> columns;
};

inline constexpr std::size_t ExportTableCount = 4;
// In the order the export writes them: entries, notes, index, storage index.
std::span<const ExportTable, ExportTableCount> exportTables();

// The new file of a table's kind, as the conversion's steps name it.
const char* newNameOf(const ExportTable& table);

// The new files that are not exported, as the report names them.
inline constexpr const char* NotExportedNames = "VELTFAST.DAT, VELTQUEL.DAT, VELTGEO.DAT, VELTINH.DAT, VELTREGS.DAT";

// The most bytes one row of a table takes, with its row end.
std::size_t maxRowBytes(const ExportTable& table);

// A kind's columns: a text of each text field, then a number of each number field as its widening
// leaves it, which is the order of the fields in every kind's record.
inline constexpr std::size_t MaxExportColumns = 16;
struct ExportColumns {
  std::array<ExportColumn, MaxExportColumns> columns{};
  std::size_t count = 0;
};

constexpr ExportColumns columnsOf(const RecordKind& kind) {
  ExportColumns result;
  for (const TextField& text : kind.texts) result.columns[result.count++] = {ColumnKind::Text, text.offset, text.newRoom};
  for (const NumberField& number : kind.numbers) {
    const ColumnKind column = number.rule == Widening::Carried ? ColumnKind::Unsigned16
                              : number.rule == Widening::Marked ? ColumnKind::Signed32OrNone
                                                                : ColumnKind::Signed32;
    result.columns[result.count++] = {column, number.newOffset};
  }
  return result;
}

}  // namespace velt
