// What the export writes of each new file: one spreadsheet file per record kind, one column per
// field, read through the record formats of convert/records.h. The keyword index and the copied
// files have no known layout and are not exported.
#pragma once

#include <cstddef>
#include <span>

#include "convert/records.h"

namespace velt {

enum class ColumnKind {
  // A text: its length byte, then its room; a length above the room counts as the room.
  Text,
  // A 16-bit value, unsigned.
  Unsigned16,
  // A signed 32-bit value, every value a number.
  Signed32,
  // A signed 32-bit value whose top value means "none": an empty cell.
  Signed32OrNone,
};

struct ExportColumn {
  ColumnKind kind;
  std::size_t offset;
  // Texts: the characters the room holds.
  std::size_t room = 0;
};

struct ExportTable {
  const char* newName;
  const char* exportName;
  std::size_t recordSize;
  // The header row, without its row end; the first column, "Nr", counts records from 1.
  const char* header;
  std::span<const ExportColumn> columns;
};

inline constexpr std::size_t ExportTableCount = 4;
// In the order the export writes them: entries, notes, index, storage index.
std::span<const ExportTable, ExportTableCount> exportTables();

// The new files that are not exported, as the report names them.
inline constexpr const char* NotExportedNames = "VELTFAST.DAT, VELTQUEL.DAT, VELTGEO.DAT, VELTINH.DAT, VELTREGS.DAT";

// The most bytes one row of a table takes, with its row end.
std::size_t maxRowBytes(const ExportTable& table);

}  // namespace velt
