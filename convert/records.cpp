#include "convert/records.h"

#include <algorithm>
#include <cstring>

#include "convert/little_endian.h"

namespace velt {

namespace {

// Stores a text of the old record into the new one: at most `limit` characters and never more
// than the old room holds; the new room's bytes behind the text become zero.
void storeText(const TextField& text, const Byte* old, Byte* out) {
  const std::size_t commonRoom = std::min(text.oldRoom, text.newRoom);
  const std::size_t length = std::min({static_cast<std::size_t>(old[text.offset]), text.limit, commonRoom});
  out[text.offset] = static_cast<Byte>(length);
  std::memcpy(out + text.offset + 1, old + text.offset + 1, commonRoom);
  std::memset(out + text.offset + 1 + length, 0, text.newRoom - length);
}

void storeNumber(const NumberField& number, const Byte* old, Byte* out) {
  const std::uint16_t value = decodeU16(old + number.oldOffset);
  switch (number.rule) {
    case Widening::Marked:
      return encodeI32(out + number.newOffset, widenMarked(value));
    case Widening::Plain:
      return encodeI32(out + number.newOffset, widenPlain(value));
    case Widening::Carried:
      return encodeU16(out + number.newOffset, value);
  }
}

// One new record of the kind from one old record, field by field as the kind describes it. The
// kind is a constant here, so every loop has a fixed count and every copy a fixed length.
template <const RecordKind& Kind>
void convertOne(const Byte* old, Byte* out) {
  std::memcpy(out, old, Kind.carriedBytes);
  for (const TextField& text : Kind.texts) storeText(text, old, out);
  for (const NumberField& number : Kind.numbers) storeNumber(number, old, out);
}

template <const RecordKind& Kind>
void convertBlock(const Byte* old, Byte* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) convertOne<Kind>(old + i * Kind.oldSize, out + i * Kind.newSize);
}

}  // namespace

void convertIndex(OldIndexRecord old, NewIndexRecord out) { convertOne<IndexRecords>(old.data(), out.data()); }
void convertFree(OldFreeRecord old, NewFreeRecord out) { convertOne<FreeRecords>(old.data(), out.data()); }
void convertEntry(OldEntryRecord old, NewEntryRecord out) { convertOne<EntryRecords>(old.data(), out.data()); }
void convertNote(OldNoteRecord old, NewNoteRecord out) { convertOne<NoteRecords>(old.data(), out.data()); }
void convertKeyword(OldKeywordRecord old, NewKeywordRecord out) { convertOne<KeywordRecords>(old.data(), out.data()); }

void convertIndexRecords(const Byte* old, Byte* out, std::size_t count) { convertBlock<IndexRecords>(old, out, count); }
void convertFreeRecords(const Byte* old, Byte* out, std::size_t count) { convertBlock<FreeRecords>(old, out, count); }
void convertEntryRecords(const Byte* old, Byte* out, std::size_t count) { convertBlock<EntryRecords>(old, out, count); }
void convertNoteRecords(const Byte* old, Byte* out, std::size_t count) { convertBlock<NoteRecords>(old, out, count); }
void convertKeywordRecords(const Byte* old, Byte* out, std::size_t count) {
  convertBlock<KeywordRecords>(old, out, count);
}

bool hasOverlongText(const RecordKind& kind, const Byte* old) {
  return std::any_of(kind.texts.begin(), kind.texts.end(),
                     [old](const TextField& text) { return old[text.offset] > text.oldRoom; });
}

std::size_t meaningfulSpans(const RecordKind& kind, const Byte* converted, ByteSpan (&spans)[MaxMeaningfulSpans]) {
  std::size_t count = 0;
  if (kind.carriedBytes != 0) spans[count++] = {0, kind.carriedBytes};
  for (const TextField& text : kind.texts) spans[count++] = {text.offset, 1 + std::size_t{converted[text.offset]}};
  for (const NumberField& number : kind.numbers) spans[count++] = {number.newOffset, newWidth(number.rule)};
  return count;
}

}  // namespace velt
