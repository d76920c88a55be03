#include "convert/csv_cells.h"

#include <charconv>
#include <cstring>

#include "convert/windows1252.h"

namespace velt::csv {

namespace {

// What a spreadsheet takes as the start of a formula: "=", "+", "-" and "@" themselves, and a
// tab or a CR, behind which some programs look for one of them.
bool startsFormula(std::uint8_t first) {
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r';
}

bool endsInBlank(std::uint8_t c) { return c == ' ' || c == '\t'; }

bool needsQuotes(const std::uint8_t* characters, std::size_t count, bool guarded) {
  if (count == 0) return false;
  // A guarded text begins with the guard, no blank.
  if (!guarded && endsInBlank(characters[0])) return true;
  if (endsInBlank(characters[count - 1])) return true;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t c = characters[i];
    if (c == Separator || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

}  // namespace

std::size_t writeTextCell(const std::uint8_t* characters, std::size_t count, char* out) {
  const bool guarded = count > 0 && startsFormula(characters[0]);
  const bool quoted = needsQuotes(characters, count, guarded);
  char* at = out;
  if (quoted) *at++ = '"';
  if (guarded) *at++ = '\'';
  for (std::size_t i = 0; i < count; ++i) {
    const Utf8Character& c = windows1252AsUtf8(characters[i]);
    // Every character's three bytes are copied and only its length counted: one fixed copy.
    std::memcpy(at, c.bytes, sizeof c.bytes);
    at += c.length;
    if (characters[i] == '"') *at++ = '"';
  }
  if (quoted) *at++ = '"';
  return static_cast<std::size_t>(at - out);
}

std::size_t writeNumberCell(std::int64_t number, char* out) {
  const std::to_chars_result result = std::to_chars(out, out + MaxNumberCellBytes, number);
  return static_cast<std::size_t>(result.ptr - out);
}

}  // namespace velt::csv
