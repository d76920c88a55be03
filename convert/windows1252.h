// The characters of the archive's texts: each byte is one character of Windows-1252, the code
// page the application wrote them in. Its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become the control characters of the same number, as Windows itself converts them, and a NUL
// becomes U+2400 (the symbol for NUL), as no spreadsheet keeps a NUL in a cell.
#pragma once

#include <array>
#include <cstdint>

namespace velt {

namespace windows1252 {

// 0x80 to 0x9F, the only range where Windows-1252 and Latin-1 differ.
inline constexpr char32_t HighRange[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

inline constexpr char32_t NulSymbol = 0x2400;

}  // namespace windows1252

constexpr char32_t windows1252CodePoint(std::uint8_t byte) {
  if (byte == 0) return windows1252::NulSymbol;
  if (byte >= 0x80 && byte < 0xA0) return windows1252::HighRange[byte - 0x80];
  return byte;
}

// A character in UTF-8: one to three bytes (none of the code page lies beyond U+FFFF).
struct Utf8Character {
  std::uint8_t length;
  char bytes[3];
};

constexpr Utf8Character utf8Of(char32_t c) {
  if (c < 0x80) return {1, {static_cast<char>(c), 0, 0}};
  if (c < 0x800) return {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))}};
  return {3,
          {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))}};
}

// Every byte of the code page in UTF-8, looked up once per character of every text exported.
inline constexpr std::array<Utf8Character, 256> Windows1252AsUtf8 = [] {
  std::array<Utf8Character, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) table[byte] = utf8Of(windows1252CodePoint(static_cast<std::uint8_t>(byte)));
  return table;
}();

}  // namespace velt
