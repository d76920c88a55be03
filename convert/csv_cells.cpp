#include "convert/csv_cells.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "convert/windows1252.h"

namespace velt::csv {

namespace {

// What a spreadsheet takes as the start of a formula: "=", "+", "-" and "@" themselves, and a
// tab or a CR, behind which some programs look for one of them. A "'" is guarded too, so that
// the guard can always be taken off again.
constexpr bool takesGuard(std::uint8_t first) {
  return first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r' || first == '\'';
}

// A character as it stands inside a cell: its UTF-8, a quote already doubled.
struct CellCharacter {
  char bytes[3];
  std::uint8_t length;
};

constexpr std::array<CellCharacter, 256> CellCharacters = [] {
  std::array<CellCharacter, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    const Utf8Character& c = Windows1252AsUtf8[byte];
    table[byte] = {{c.bytes[0], c.bytes[1], c.bytes[2]}, c.length};
  }
  table['"'] = {{'"', '"', 0}, 2};
  return table;
}();

void addToValue(CellReader& reader, std::uint8_t byte) {
  if (reader.length == CellValueRoom) {
    reader.overlong = true;
    return;
  }
  reader.value[reader.length++] = static_cast<char>(byte);
}

// A cell ends at ";" or at the CR of a row end, whose LF must follow.
CellEvent endCell(CellReader& reader, std::uint8_t byte) {
  if (byte == Separator) {
    reader.state = ReaderState::CellStart;
    reader.endedRow = false;
    return CellEvent::Cell;
  }
  reader.state = ReaderState::CarriageReturn;
  return CellEvent::More;
}

CellEvent broken(CellReader& reader) {
  reader.state = ReaderState::Broken;
  return CellEvent::Broken;
}

// Whether a text as written began with "'" itself: the guard and that "'".
bool guardsAQuoteMark(const char* written, std::size_t length) { return length >= 2 && written[0] == '\'' && written[1] == '\''; }

}  // namespace

std::size_t writeTextCell(const std::uint8_t* characters, std::size_t count, char* out) {
  if (count == 0) return 0;
  char* at = out;
  *at++ = '"';
  if (takesGuard(characters[0])) *at++ = '\'';
  // Every character but the last stores all three bytes of its entry and moves on by its length:
  // the next one writes over the bytes it does not use, and no length decides how many bytes are
  // stored. The last one stores its own bytes alone, so that nothing lands behind the cell.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const CellCharacter& c = CellCharacters[characters[i]];
    at[0] = c.bytes[0];
    at[1] = c.bytes[1];
    at[2] = c.bytes[2];
    at += c.length;
  }
  const CellCharacter& last = CellCharacters[characters[count - 1]];
  for (std::size_t k = 0; k < last.length; ++k) *at++ = last.bytes[k];
  *at++ = '"';
  return static_cast<std::size_t>(at - out);
}

std::size_t writeNumberCell(std::int64_t number, char* out) {
  // The digits of a 32-bit number cost less to make, and nearly every number of the files is one.
  if (number >= 0 && number <= std::int64_t{UINT32_MAX}) {
    const auto value = static_cast<std::uint32_t>(number);
    return static_cast<std::size_t>(std::to_chars(out, out + MaxNumberCellBytes, value).ptr - out);
  }
  return static_cast<std::size_t>(std::to_chars(out, out + MaxNumberCellBytes, number).ptr - out);
}

CellEvent readCellByte(CellReader& reader, std::uint8_t byte) {
  switch (reader.state) {
    case ReaderState::CellStart:
      reader.length = 0;
      reader.overlong = false;
      if (byte == '"') {
        reader.state = ReaderState::Quoted;
        return CellEvent::More;
      }
      if (byte == Separator || byte == '\r') return endCell(reader, byte);
      if (byte == '\n') return broken(reader);
      reader.state = ReaderState::Bare;
      addToValue(reader, byte);
      return CellEvent::More;
    case ReaderState::Bare:
      if (byte == Separator || byte == '\r') return endCell(reader, byte);
      if (byte == '\n') return broken(reader);
      addToValue(reader, byte);
      return CellEvent::More;
    case ReaderState::Quoted:
      if (byte == '"') {
        reader.state = ReaderState::QuoteInQuoted;
      } else {
        addToValue(reader, byte);
      }
      return CellEvent::More;
    case ReaderState::QuoteInQuoted:
      // A doubled quote, or the closing one.
      if (byte == '"') {
        reader.state = ReaderState::Quoted;
        addToValue(reader, byte);
        return CellEvent::More;
      }
      if (byte == Separator || byte == '\r') return endCell(reader, byte);
      return broken(reader);
    case ReaderState::CarriageReturn:
      if (byte != '\n') return broken(reader);
      reader.state = ReaderState::CellStart;
      reader.endedRow = true;
      return CellEvent::Cell;
    case ReaderState::Broken:
      break;
  }
  return CellEvent::Broken;
}

bool sameCell(const char* read, std::size_t readLength, const char* written, std::size_t writtenLength) {
  if (readLength == writtenLength && std::memcmp(read, written, readLength) == 0) return true;
  return guardsAQuoteMark(written, writtenLength) && sameCell(read, readLength, written + 1, writtenLength - 1);
}

bool startsCell(const char* read, std::size_t readLength, const char* written, std::size_t writtenLength) {
  if (readLength <= writtenLength && std::memcmp(read, written, readLength) == 0) return true;
  return guardsAQuoteMark(written, writtenLength) && startsCell(read, readLength, written + 1, writtenLength - 1);
}

}  // namespace velt::csv
