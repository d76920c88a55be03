// Arbitrary bytes as old records for every record conversion, single and in blocks. The first
// byte picks the conversion (its value modulo 5) and the number of records (its value divided
// by 5, plus one: 1 to 52); the rest, cut or padded with zeros to that many old records, is the
// old records. Old and new records live in buffers of exactly their size, so a read or write
// past them is caught.
//
// Each record converted alone is the reference: every block converter on every path this
// processor runs must give the same bytes, and converting again over other noise gives the
// same bytes (every new record depends on its old record alone).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "convert/record_blocks.h"

namespace {

using namespace velt;

constexpr std::size_t ConversionCount = std::size(Conversions);

// A block converter's new records, in a buffer of exactly their size over noise, must be the
// reference's.
void checkBlock(BlockConverter convert, const Byte* old, std::size_t count, std::size_t newBytes,
                const Byte* expected) {
  const auto out = std::make_unique<Byte[]>(newBytes);
  std::memset(out.get(), 0x3C, newBytes);
  convert(old, out.get(), count);
  if (std::memcmp(out.get(), expected, newBytes) != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Conversion& conversion = Conversions[data[0] % ConversionCount];
  const std::size_t count = data[0] / ConversionCount + 1;
  const std::size_t oldBytes = count * conversion.oldSize;
  const std::size_t newBytes = count * conversion.newSize;
  const auto old = std::make_unique<Byte[]>(oldBytes);
  const std::size_t given = std::min(size - 1, oldBytes);
  std::memcpy(old.get(), data + 1, given);
  std::memset(old.get() + given, 0, oldBytes - given);

  // The reference, record by record, each in a buffer of exactly one record.
  const auto expected = std::make_unique<Byte[]>(newBytes);
  for (std::size_t i = 0; i < count; ++i) {
    const auto record = std::make_unique<Byte[]>(conversion.oldSize);
    std::memcpy(record.get(), old.get() + i * conversion.oldSize, conversion.oldSize);
    const auto out = std::make_unique<Byte[]>(conversion.newSize);
    std::memset(out.get(), 0xA5, conversion.newSize);
    conversion.single(record.get(), out.get());
    const auto again = std::make_unique<Byte[]>(conversion.newSize);
    std::memset(again.get(), 0x5A, conversion.newSize);
    conversion.single(record.get(), again.get());
    if (std::memcmp(out.get(), again.get(), conversion.newSize) != 0) __builtin_trap();
    std::memcpy(expected.get() + i * conversion.newSize, out.get(), conversion.newSize);
  }

  for (const BlockPath* path : runnablePaths()) checkBlock(path->*conversion.path, old.get(), count, newBytes, expected.get());
  checkBlock(conversion.used, old.get(), count, newBytes, expected.get());
  return 0;
}
