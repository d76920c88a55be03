// The characters of the archive's texts: each byte is one character of Windows-1252, the code
// page the application wrote them in. Its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become the control characters of the same number, as Windows itself converts them, and a NUL
// becomes U+2400 (the symbol for NUL), as no spreadsheet keeps a NUL in a cell.
#pragma once

#include <cstdint>

namespace velt {

// A character in UTF-8: one to three bytes.
struct Utf8Character {
  std::uint8_t length;
  char bytes[3];
};

char32_t windows1252CodePoint(std::uint8_t byte);
const Utf8Character& windows1252AsUtf8(std::uint8_t byte);

}  // namespace velt
