#include "console/shown_name.h"

#include <cstdint>

namespace velt::console {

namespace {

// The length of the valid UTF-8 sequence at bytes, and its code point; 0 where none starts there
// (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t decode(const unsigned char* bytes, std::uint32_t& codePoint) {
  const unsigned char lead = bytes[0];
  std::size_t length = 0;
  std::uint32_t smallest = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // The name's closing NUL fails this test too, so a sequence cut short is refused before
    // anything behind the end is read.
    if ((bytes[i] & 0xC0u) != 0x80u) return 0;
    codePoint = (codePoint << 6) | (bytes[i] & 0x3Fu);
  }
  // E0 80 AF, for example, yields 0x2F, below the 0x800 that three bytes must reach.
  if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

// Controls, and the characters that reorder text or show as nothing at all (the zero-width
// ones, the word joiner and the invisible operators, the byte order mark).
bool isHidden(std::uint32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

void copyShownName(char* text, std::size_t room, const char* name) {
  if (room == 0) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(name);
  std::size_t out = 0;
  while (*bytes != '\0') {
    std::uint32_t codePoint = 0;
    const std::size_t length = decode(bytes, codePoint);
    const bool replaced = length == 0 || isHidden(codePoint);
    const std::size_t taken = length == 0 ? 1 : length;
    const std::size_t written = replaced ? 1 : length;
    // The 1 keeps a byte for the NUL: with room 5, "ab" and a three-byte character would need 6,
    // so "ab" remains.
    if (out + written + 1 > room) break;
    if (replaced) {
      text[out++] = '?';
    } else {
      for (std::size_t i = 0; i < length; ++i) text[out++] = static_cast<char>(bytes[i]);
    }
    bytes += taken;
  }
  text[out] = '\0';
}

}  // namespace velt::console
