/*
 * Frames the converted keyword records with zero records purely by the order of its writes.
 */
#include "convert/keywords.h"

#include "convert/records.h"
#include "files/record_loop.h"

namespace velt {

namespace {

constexpr Byte ZeroRecord[KeywordSize] = {};

}  // namespace

void convertKeywords(RecordFile& old, RecordFile& out) {
  out.write(ZeroRecord);
  // Its own check site tells this write apart from the trailing one.
  checkIo(CheckSite::WriteLeadingZeroRecord);
  convertAllRecords(old, out, convertKeywordRecords);
  out.write(ZeroRecord);
  checkIo(CheckSite::WriteTrailingZeroRecord);
}

}  // namespace velt
