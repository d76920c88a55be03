/*
 * Builds the expected new record from an old one, so that tests can compare a converter's output
 * with it. convert starts from a zeroed record of newSize and fills it by kind, taking the place
 * and rooms of each text from texts. Nothing is kept between calls. The sizes, the offset tables
 * and the literal offsets in convert describe the same layouts and have to change together.
 */
#include "record_oracle.h"

#include <algorithm>

namespace oracle {

namespace {

std::uint16_t oldNumber(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

// Low byte first on every host: 0x7FFFFFFF is stored as FF FF FF 7F.
void putNew(Bytes& out, std::size_t at, std::uint32_t value) {
  out[at] = static_cast<std::uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
  out[at + 2] = static_cast<std::uint8_t>(value >> 16 & 0xFF);
  out[at + 3] = static_cast<std::uint8_t>(value >> 24 & 0xFF);
}

std::uint32_t marked(std::uint16_t value) { return value == 0xFFFF ? 0x7FFFFFFFu : value; }

// The text of old room `oldRoom` at `offset` into the zeroed new record.
void putText(Bytes& out, const std::uint8_t* old, const Text& text) {
  // A length byte can exceed its room: 255 in an entry's first text becomes 40, which keeps the
  // copy off the second text's length byte at 41.
  const std::size_t kept = std::min<std::size_t>(old[text.offset], text.oldRoom);
  out[text.offset] = static_cast<std::uint8_t>(kept);
  for (std::size_t i = 1; i <= kept; ++i) out[text.offset + i] = old[text.offset + i];
}

}  // namespace

const char* name(Kind kind) {
  switch (kind) {
    case Kind::Index: return "index";
    case Kind::Entry: return "entry";
    case Kind::Note: return "note";
    case Kind::Free: return "storage index";
    case Kind::Keyword: return "keyword index";
  }
  return "?";
}

std::size_t oldSize(Kind kind) {
  switch (kind) {
    case Kind::Index: return 4;
    case Kind::Entry: return 141;
    case Kind::Note: return 80;
    case Kind::Free: return 2;
    case Kind::Keyword: return 64;
  }
  return 0;
}

std::size_t newSize(Kind kind) {
  switch (kind) {
    case Kind::Index: return 6;
    case Kind::Entry: return 161;
    case Kind::Note: return 91;
    case Kind::Free: return 4;
    case Kind::Keyword: return 64;
  }
  return 0;
}

// An entry's numbers start behind both texts, at 1 + 40 + 1 + 79 = 121.
std::vector<std::size_t> oldNumberOffsets(Kind kind) {
  switch (kind) {
    case Kind::Index: return {0, 2};
    case Kind::Entry: return {121, 123, 125, 127, 129, 131, 133, 135, 137, 139};
    case Kind::Free: return {0};
    case Kind::Note:
    case Kind::Keyword: return {};
  }
  return {};
}

// One offset serves old and new records, because no text has a grown text before it.
std::vector<Text> texts(Kind kind) {
  if (kind == Kind::Entry) return {{0, 40, 40}, {41, 79, 79}};
  if (kind == Kind::Note) return {{0, 79, 90}};
  return {};
}

Bytes convert(Kind kind, const std::uint8_t* old) {
  Bytes out(newSize(kind), 0);
  switch (kind) {
    case Kind::Index:
      // The first number stays 16 bits wide, so 65535 is not marked here.
      out[0] = old[0];
      out[1] = old[1];
      putNew(out, 2, marked(oldNumber(old + 2)));
      break;
    case Kind::Entry:
      for (const Text& text : texts(kind)) putText(out, old, text);
      for (std::size_t k = 0; k < 10; ++k) putNew(out, 121 + 4 * k, marked(oldNumber(old + 121 + 2 * k)));
      break;
    case Kind::Note:
      putText(out, old, texts(kind)[0]);
      break;
    case Kind::Free:
      // No marking either: FF FF becomes FF FF 00 00.
      putNew(out, 0, oldNumber(old));
      break;
    case Kind::Keyword:
      std::copy(old, old + 64, out.begin());
      break;
  }
  return out;
}

// For a note of length 3 this holds for bytes 4 to 90; the length byte itself always counts.
bool isBehindText(Kind kind, const Bytes& converted, std::size_t at) {
  for (const Text& text : texts(kind))
    if (at > text.offset + converted[text.offset] && at <= text.offset + text.newRoom) return true;
  return false;
}

bool hasOverlongText(Kind kind, const std::uint8_t* old) {
  for (const Text& text : texts(kind))
    if (old[text.offset] > text.oldRoom) return true;
  return false;
}

}  // namespace oracle
