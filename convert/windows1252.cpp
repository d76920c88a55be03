#include "convert/windows1252.h"

#include <array>

namespace velt {

namespace {

// 0x80 to 0x9F, the only range where Windows-1252 and Latin-1 differ.
constexpr char32_t HighControlRange[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t NulSymbol = 0x2400;

constexpr char32_t codePointOf(std::uint8_t byte) {
  if (byte == 0) return NulSymbol;
  if (byte >= 0x80 && byte < 0xA0) return HighControlRange[byte - 0x80];
  return byte;
}

constexpr Utf8Character utf8Of(char32_t c) {
  if (c < 0x80) return {1, {static_cast<char>(c), 0, 0}};
  if (c < 0x800) return {2, {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}};
  return {3,
          {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
           static_cast<char>(0x80 | (c & 0x3F))}};
}

// Every character of the code page fits in three bytes: none lies beyond U+FFFF.
constexpr std::array<Utf8Character, 256> Table = [] {
  std::array<Utf8Character, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) table[byte] = utf8Of(codePointOf(static_cast<std::uint8_t>(byte)));
  return table;
}();

}  // namespace

char32_t windows1252CodePoint(std::uint8_t byte) { return codePointOf(byte); }

const Utf8Character& windows1252AsUtf8(std::uint8_t byte) { return Table[byte]; }

}  // namespace velt
