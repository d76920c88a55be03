// What the export writes of each new record file: one spreadsheet file per record kind, one
// column per field, read off the kind's one description (convert/record_kinds.h). The keyword
// index and the copied files have no known layout and are not exported.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "convert/record_kinds.h"

namespace velt {

struct ConversionStep;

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
  // Its title in the header row, and the ordinal written after it (none: 0).
  const char* title = "";
  std::size_t ordinal = 0;
};

// A table's header row is the record number's title, then the titles of its columns; the first
// column counts records from 1.
struct ExportTable {
  const char* exportName;
  const RecordKind* kind;
  std::span<const ExportColumn> columns;
};

inline constexpr std::size_t ExportTableCount = 4;
// In the order the export writes them: entries, notes, index, storage index.
std::span<const ExportTable, ExportTableCount> exportTables();

// The new file of a table's kind, as the conversion's steps name it.
const char* newNameOf(const ExportTable& table);

// Whether a step's new file is exported: a table of its kind exists.
bool isExported(const ConversionStep& step);

// The most bytes one row of a table takes, with its row end.
std::size_t maxRowBytes(const ExportTable& table);

// The titles of a kind's columns (console/texts.h): one per text field, then one per number
// field, or one numbered title for all its number fields (none: empty).
struct ColumnTitles {
  std::span<const char* const> texts = {};
  std::span<const char* const> numbers = {};
  const char* numbered = "";
};

// A kind's columns: a text of each text field, then a number of each number field as its widening
// leaves it, which is the order of the fields in every kind's record. Each field takes its title;
// titledAll says that there was one for every field and none left over.
inline constexpr std::size_t MaxExportColumns = 16;
struct ExportColumns {
  std::array<ExportColumn, MaxExportColumns> columns{};
  std::size_t count = 0;
  bool titledAll = false;
};

constexpr ExportColumns columnsOf(const RecordKind& kind, const ColumnTitles& titles) {
  ExportColumns result;
  // Its first character, not its address: a sanitizer's build cannot compare addresses here.
  const bool numbered = titles.numbered[0] != '\0';
  result.titledAll = titles.texts.size() == kind.texts.size() &&
                     (numbered ? titles.numbers.empty() : titles.numbers.size() == kind.numbers.size());
  if (!result.titledAll) return result;
  for (std::size_t i = 0; i < kind.texts.size(); ++i) {
    const TextField& text = kind.texts[i];
    result.columns[result.count++] = {ColumnKind::Text, text.offset, text.newRoom, titles.texts[i]};
  }
  for (std::size_t k = 0; k < kind.numbers.size(); ++k) {
    const NumberField& number = kind.numbers[k];
    const ColumnKind column = number.rule == Widening::Carried ? ColumnKind::Unsigned16
                              : number.rule == Widening::Marked ? ColumnKind::Signed32OrNone
                                                                : ColumnKind::Signed32;
    result.columns[result.count++] = numbered ? ExportColumn{column, number.newOffset, 0, titles.numbered, k + 1}
                                              : ExportColumn{column, number.newOffset, 0, titles.numbers[k]};
  }
  return result;
}

}  // namespace velt
