// Arbitrary bytes as old records for every record kind, against the tests' own oracle
// (record_oracle.h), which knows the record layouts but none of the converter's code. The first
// byte picks the kind (its value modulo 5, in the order of the steps) and the number of records
// (its value divided by 5, plus one: 1 to 52); the rest, cut or padded with zeros to that many
// old records, is the old records. Old and new records live in buffers of exactly their size,
// so a read or write past them is caught.
//
// The kind's block converter, run as the conversion runs it, must give the oracle's bytes for
// every record, over any noise in the new buffer; the check's test for an overlong text and the
// verification's meaningful bytes must agree with the oracle's reading of the same records.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "../record_oracle.h"
#include "convert/records.h"

namespace {

using velt::Byte;

[[noreturn]] void mismatch() { __builtin_trap(); }

// Every byte the spans cover carries meaning by the oracle, and every byte they leave out lies
// behind a text.
void checkMeaningfulBytes(const velt::RecordKind& kind, oracle::Kind oracleKind, const oracle::Bytes& converted) {
  velt::ByteSpan spans[velt::MaxMeaningfulSpans];
  const std::size_t count = velt::meaningfulSpans(kind, converted.data(), spans);
  for (std::size_t at = 0; at < converted.size(); ++at) {
    const bool covered = std::any_of(spans, spans + count, [at](const velt::ByteSpan& span) {
      return at >= span.offset && at < span.offset + span.length;
    });
    if (covered == oracle::isBehindText(oracleKind, converted, at)) mismatch();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::size_t KindCount = std::size(oracle::Kinds);
  static_assert(KindCount == std::size(velt::RecordKinds));
  const oracle::Kind oracleKind = oracle::Kinds[data[0] % KindCount];
  const velt::RecordKind& kind = *velt::RecordKinds[data[0] % KindCount];
  if (kind.oldSize != oracle::oldSize(oracleKind) || kind.newSize != oracle::newSize(oracleKind)) mismatch();
  const std::size_t count = data[0] / KindCount + 1;
  const std::size_t oldBytes = count * kind.oldSize;
  const std::size_t newBytes = count * kind.newSize;
  const auto old = std::make_unique<Byte[]>(oldBytes);
  const std::size_t given = std::min(size - 1, oldBytes);
  std::memcpy(old.get(), data + 1, given);
  std::memset(old.get() + given, 0, oldBytes - given);

  // The noise in the new buffer comes from the input too, so that an unset byte shows.
  const auto out = std::make_unique<Byte[]>(newBytes);
  std::memset(out.get(), size > 1 ? data[size - 1] ^ 0xA5 : 0xA5, newBytes);
  kind.convertRecords(old.get(), out.get(), count);

  for (std::size_t i = 0; i < count; ++i) {
    const Byte* oldRecord = old.get() + i * kind.oldSize;
    const oracle::Bytes expected = oracle::convert(oracleKind, oldRecord);
    if (std::memcmp(out.get() + i * kind.newSize, expected.data(), kind.newSize) != 0) mismatch();
    if (velt::hasOverlongText(kind, oldRecord) != oracle::hasOverlongText(oracleKind, oldRecord)) mismatch();
    checkMeaningfulBytes(kind, oracleKind, expected);
  }
  return 0;
}
