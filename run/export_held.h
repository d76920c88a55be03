// The export's keep test: an export file that is there already, read back cell by cell beside
// the rows the export would write, so that any file of the same cells (its own, one written by
// the export's earlier quoting rules, or one broken off part-way) counts as the export's own
// output, and a file of other cells (a spreadsheet saved over it) does not.
#pragma once

#include <cstddef>

#include "convert/csv_cells.h"
#include "files/record_file.h"

namespace velt {

struct HeldExport {
  RecordFile* file;
  csv::CellReader held{};
  csv::CellReader rows{};
  // The bytes read from the file and not yet taken by the reader.
  std::size_t at = 0;
  std::size_t got = 0;
  // Until the first byte that differs the file is compared byte for byte, a batch of rows at a
  // time: the same bytes are the same cells. From the batch where a byte differs on, cells.
  bool byBytes = true;
  // The file has ended, and what it holds is the start of the rows; or it differs.
  bool ended = false;
  bool differs = false;
};

// Compares the next bytes of the rows, which end at a row end, with the cells of the file; at
// most twice the block of bytes at a time.
void compareWithHeld(HeldExport& held, const char* bytes, std::size_t size);

// After the last row: whether the file holds more than the rows.
bool holdsMore(HeldExport& held);

}  // namespace velt
