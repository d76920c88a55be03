// Arbitrary bytes as old records for every record conversion. The first byte picks the
// conversion; the rest, cut or padded to the old record size, is the old record. Old and new
// records live in buffers of exactly their size, so a read or write past a record is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "convert/records.h"

namespace {

using namespace velt;

struct Conversion {
  std::size_t oldSize;
  std::size_t newSize;
  void (*convert)(const Byte*, Byte*);
};

constexpr Conversion Conversions[] = {
    {OldIndexSize, NewIndexSize, convertRecordAt<OldIndexSize, NewIndexSize, convertIndex>},
    {OldEntrySize, NewEntrySize, convertRecordAt<OldEntrySize, NewEntrySize, convertEntry>},
    {OldNoteSize, NewNoteSize, convertRecordAt<OldNoteSize, NewNoteSize, convertNote>},
    {OldFreeSize, NewFreeSize, convertRecordAt<OldFreeSize, NewFreeSize, convertFree>},
    {KeywordSize, KeywordSize, convertRecordAt<KeywordSize, KeywordSize, convertKeyword>},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Conversion& conversion = Conversions[data[0] % std::size(Conversions)];
  const auto old = std::make_unique<Byte[]>(conversion.oldSize);
  const std::size_t given = std::min(size - 1, conversion.oldSize);
  std::memcpy(old.get(), data + 1, given);
  const auto out = std::make_unique<Byte[]>(conversion.newSize);
  std::memset(out.get(), 0xA5, conversion.newSize);
  conversion.convert(old.get(), out.get());
  // Every new record depends on its old record alone: the same record converted again, over a
  // buffer of other noise, gives the same bytes.
  const auto again = std::make_unique<Byte[]>(conversion.newSize);
  std::memset(again.get(), 0x5A, conversion.newSize);
  conversion.convert(old.get(), again.get());
  if (std::memcmp(out.get(), again.get(), conversion.newSize) != 0) __builtin_trap();
  return 0;
}
