#include "convert/csv_cells.h"

#include <array>
#include <cstring>

#include "convert/little_endian.h"
#include "convert/windows1252.h"

namespace velt::csv {

namespace {

// What a spreadsheet takes as the start of a formula: "=", "+", "-" and "@" themselves, and a
// tab or a CR, behind which some programs look for one of them.
constexpr bool startsFormula(std::uint8_t first) {
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

constexpr bool isBlank(std::uint8_t c) { return c == ' ' || c == '\t'; }

// A character as it stands inside a cell: its UTF-8, a quote already doubled (a quote always
// makes the cell quoted).
struct CellCharacter {
  char bytes[4];
  std::uint8_t length;
};

constexpr std::array<CellCharacter, 256> CellCharacters = [] {
  std::array<CellCharacter, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const Utf8Character& c = Windows1252AsUtf8[byte];
    table[byte] = {{c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]}, c.length};
  }
  table['"'] = {{'"', '"', 0, 0}, 2};
  return table;
}();

constexpr std::uint64_t EveryByte(std::uint8_t c) { return 0x0101010101010101ull * c; }

// Whether any of the eight bytes is zero (exact for the question "any").
constexpr bool anyZeroByte(std::uint64_t v) { return ((v - EveryByte(1)) & ~v & EveryByte(0x80)) != 0; }

constexpr bool anyQuotingByte(std::uint64_t v) {
  return anyZeroByte(v ^ EveryByte(Separator)) || anyZeroByte(v ^ EveryByte('"')) || anyZeroByte(v ^ EveryByte('\r')) ||
         anyZeroByte(v ^ EveryByte('\n'));
}

// Whether a text holds a character that makes its cell quoted, eight characters at a time.
bool holdsQuotingCharacter(const std::uint8_t* characters, std::size_t count) {
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    if (anyQuotingByte(decodeU64(characters + i))) return true;
  }
  for (; i < count; ++i) {
    const std::uint8_t c = characters[i];
    if (c == Separator || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

// The four digits of every number below 10000, zeros in front, as the number whose bytes in
// little-endian order are those digits: a number is built in groups of four, one lookup each,
// and its leading zeros shifted out in a register.
constexpr std::array<std::uint32_t, 10000> DigitQuads = [] {
  std::array<std::uint32_t, 10000> table{};
  for (std::uint32_t n = 0; n < 10000; ++n) {
    table[n] = static_cast<std::uint32_t>('0' + n / 1000) | static_cast<std::uint32_t>('0' + n / 100 % 10) << 8 |
               static_cast<std::uint32_t>('0' + n / 10 % 10) << 16 | static_cast<std::uint32_t>('0' + n % 10) << 24;
  }
  return table;
}();

// The digits of a number below 10^8, eight of them with the zeros in front.
std::uint64_t eightDigits(std::uint32_t value) {
  return DigitQuads[value / 10000] | static_cast<std::uint64_t>(DigitQuads[value % 10000]) << 32;
}

std::size_t decimalLength(std::uint32_t value) {
  return 1 + (value >= 10) + (value >= 100) + (value >= 1000) + (value >= 10000) + (value >= 100000) +
         (value >= 1000000) + (value >= 10000000) + (value >= 100000000) + (value >= 1000000000);
}

// Writes eight bytes, of which the number's digits come first; the room after the number takes
// the rest. No branch depends on the digits but the one for numbers of nine or ten.
std::size_t writeDigits(std::uint32_t value, char* out) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(out);
  const std::size_t length = decimalLength(value);
  if (length <= 8) {
    encodeU64(bytes, eightDigits(value) >> (8 * (8 - length)));
    return length;
  }
  const std::size_t leading = length - 8;
  encodeU64(bytes, eightDigits(value / 100000000) >> (8 * (8 - leading)));
  encodeU64(bytes + leading, eightDigits(value % 100000000));
  return length;
}

std::size_t writeDigits(std::uint64_t value, char* out) {
  if (value <= UINT32_MAX) return writeDigits(static_cast<std::uint32_t>(value), out);
  char digits[20];
  std::size_t length = 0;
  for (; value > 0; value /= 10) digits[length++] = static_cast<char>('0' + value % 10);
  for (std::size_t i = 0; i < length; ++i) out[i] = digits[length - 1 - i];
  return length;
}

}  // namespace

std::size_t writeTextCell(const std::uint8_t* characters, std::size_t count, char* out) {
  if (count == 0) return 0;
  const bool guarded = startsFormula(characters[0]);
  // A guarded text begins with the guard, no blank.
  const bool quoted = (!guarded && isBlank(characters[0])) || isBlank(characters[count - 1]) ||
                      holdsQuotingCharacter(characters, count);
  char* at = out;
  if (quoted) *at++ = '"';
  if (guarded) *at++ = '\'';
  for (std::size_t i = 0; i < count; ++i) {
    const CellCharacter& c = CellCharacters[characters[i]];
    std::memcpy(at, c.bytes, sizeof c.bytes);
    at += c.length;
  }
  if (quoted) *at++ = '"';
  return static_cast<std::size_t>(at - out);
}

std::size_t writeNumberCell(std::int64_t number, char* out) {
  if (number < 0) {
    *out = '-';
    // Through the unsigned value, so that the smallest number needs no case of its own.
    return 1 + writeDigits(0 - static_cast<std::uint64_t>(number), out + 1);
  }
  return writeDigits(static_cast<std::uint64_t>(number), out);
}

}  // namespace velt::csv
