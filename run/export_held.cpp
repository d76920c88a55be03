#include "run/export_held.h"

#include <cstdint>
#include <cstring>

#include "run/step_frame.h"

namespace velt {

namespace {

// The file's bytes as they are read: as many as a batch of rows holds.
alignas(4096) std::uint8_t heldBytes[2 * BlockBytes];

bool refill(HeldExport& held) {
  held.at = 0;
  held.got = held.file->readBlock(heldBytes, sizeof heldBytes, FailurePlace::ExportFileHoldsOtherData);
  return held.got > 0;
}

// The file's bytes for a batch of rows, compared byte for byte. Where they differ, the batch is
// to be compared cell by cell from its start.
void compareBytes(HeldExport& held, const char* bytes, std::size_t size) {
  held.at = 0;
  held.got = held.file->readBlock(heldBytes, size, FailurePlace::ExportFileHoldsOtherData);
  const bool same = std::memcmp(heldBytes, bytes, held.got) == 0;
  if (same && held.got == size) {
    held.at = held.got;
  } else if (same) {
    held.ended = true;
  } else {
    // Both readers stand at a row's start (before the first row, where the byte order mark is the
    // start of the first cell).
    held.byBytes = false;
    held.held = held.rows = csv::CellReader{};
  }
}

// What the file holds where it ended: the start of the rows' cell, or something else.
bool endsInsideRowsCell(const HeldExport& held) {
  const csv::CellReader& file = held.held;
  const csv::CellReader& rows = held.rows;
  switch (file.state) {
    case csv::ReaderState::CellStart:
      return true;
    case csv::ReaderState::Bare:
    case csv::ReaderState::Quoted:
    case csv::ReaderState::QuoteInQuoted:
      return !file.overlong && csv::startsCell(file.value, file.length, rows.value, rows.length);
    case csv::ReaderState::CarriageReturn:
      return rows.endedRow && !file.overlong && csv::sameCell(file.value, file.length, rows.value, rows.length);
    case csv::ReaderState::Broken:
      break;
  }
  return false;
}

// Reads the file's next cell and compares it with the cell that the rows' reader has just ended.
void compareNextCell(HeldExport& held) {
  for (;;) {
    if (held.at == held.got && !refill(held)) {
      if (endsInsideRowsCell(held)) {
        held.ended = true;
      } else {
        held.differs = true;
      }
      return;
    }
    const csv::CellEvent event = csv::readCellByte(held.held, heldBytes[held.at++]);
    if (event == csv::CellEvent::More) continue;
    const csv::CellReader& file = held.held;
    const csv::CellReader& rows = held.rows;
    held.differs = event == csv::CellEvent::Broken || file.overlong || file.endedRow != rows.endedRow ||
                   !csv::sameCell(file.value, file.length, rows.value, rows.length);
    return;
  }
}

}  // namespace

void compareWithHeld(HeldExport& held, const char* bytes, std::size_t size) {
  if (held.byBytes) compareBytes(held, bytes, size);
  if (held.byBytes) return;
  for (std::size_t i = 0; i < size && !held.ended && !held.differs; ++i) {
    const csv::CellEvent event = csv::readCellByte(held.rows, static_cast<std::uint8_t>(bytes[i]));
    if (event == csv::CellEvent::Cell) compareNextCell(held);
    // The rows are the export's own: never broken.
    if (event == csv::CellEvent::Broken) held.differs = true;
  }
}

bool holdsMore(HeldExport& held) {
  if (held.ended || held.differs) return held.differs;
  return held.at < held.got || refill(held);
}

}  // namespace velt
