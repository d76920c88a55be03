#include "files/record_loop.h"

namespace velt {

namespace {

std::uint8_t oldRecord[MaxRecordSize];
std::uint8_t newRecord[MaxRecordSize];

}  // namespace

void convertAllRecords(RecordFile& old, RecordFile& out, RecordConverter convert) {
  for (;;) {
    const bool done = old.atEnd();
    checkIo(CheckSite::AtEndTest);
    if (done) return;
    old.read(oldRecord);
    checkIo(CheckSite::ReadRecord);
    convert(oldRecord, newRecord);
    out.write(newRecord);
    checkIo(CheckSite::WriteRecord);
  }
}

}  // namespace velt
