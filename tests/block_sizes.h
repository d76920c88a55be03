// A small archive whose entries, notes and one copied file span more than one block of the
// step frame, so that a read, a write or a comparison in the middle of a file is made too.
#pragma once

#include "convert/record_kinds.h"
#include "run/step_frame.h"
#include "sample/sample_data.h"

namespace block_sizes {

inline sample::Sizes overSeveralBlocks() {
  sample::Sizes sizes = sample::smallSizes();
  sizes.entries = velt::BlockBytes / velt::EntryRecords.oldSize + 23;
  sizes.notes = velt::BlockBytes / velt::NoteRecords.oldSize + 5;
  sizes.subjects = 2 * velt::BlockBytes + 100;
  return sizes;
}

}  // namespace block_sizes
