#include "convert/csv_cells.h"

#include <array>
#include <charconv>

#include "convert/windows1252.h"

namespace velt::csv {

namespace {

// What a spreadsheet takes as the start of a formula: "=", "+", "-" and "@" themselves, and a
// tab or a CR, behind which some programs look for one of them.
constexpr bool startsFormula(std::uint8_t first) {
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

constexpr bool isBlank(std::uint8_t c) { return c == ' ' || c == '\t'; }

// A character as it stands inside a cell: its UTF-8, a quote already doubled, and whether it
// makes its cell quoted.
struct CellCharacter {
  char bytes[3];
  std::uint8_t length;
  bool quotes;
};

constexpr std::array<CellCharacter, 256> CellCharacters = [] {
  std::array<CellCharacter, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const Utf8Character& c = Windows1252AsUtf8[byte];
    table[byte] = {{c.bytes[0], c.bytes[1], c.bytes[2]}, c.length, false};
  }
  table['"'] = {{'"', '"', 0}, 2, true};
  for (const char c : {Separator, '\r', '\n'}) table[static_cast<std::uint8_t>(c)].quotes = true;
  return table;
}();

bool holdsQuotingCharacter(const std::uint8_t* characters, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (CellCharacters[characters[i]].quotes) return true;
  return false;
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
    for (std::size_t k = 0; k < c.length; ++k) *at++ = c.bytes[k];
  }
  if (quoted) *at++ = '"';
  return static_cast<std::size_t>(at - out);
}

std::size_t writeNumberCell(std::int64_t number, char* out) {
  return static_cast<std::size_t>(std::to_chars(out, out + MaxNumberCellBytes, number).ptr - out);
}

}  // namespace velt::csv
