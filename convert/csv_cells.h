// The cells of the exported spreadsheet files, as pure functions on memory: the dialect a
// German spreadsheet opens by a double-click. UTF-8 with a byte order mark, ";" between cells,
// CR LF after each row (RFC 4180 otherwise).
//
// A text cell is quoted ("...", a quote inside doubled) where it holds ";", a quote, CR or LF,
// or begins or ends with a blank. A text that begins with "=", "+", "-", "@", a tab or a CR gets
// a leading "'", so that no spreadsheet runs it as a formula (the usual safe form).
#pragma once

#include <cstddef>
#include <cstdint>

namespace velt::csv {

inline constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";
inline constexpr char Separator = ';';
inline constexpr char RowEnd[] = "\r\n";

// The room a text cell of this many characters needs: three bytes per character (the widest
// UTF-8 of the code page, and a doubled quote's two), the guard and two quotes.
constexpr std::size_t maxTextCellBytes(std::size_t characters) { return 3 * characters + 3; }
// The room a number cell needs: a sign and 19 digits.
inline constexpr std::size_t MaxNumberCellBytes = 20;

// Each writes its cell at out, which has the room above, and returns its length. The
// characters are bytes of Windows-1252 (convert/windows1252.h).
std::size_t writeTextCell(const std::uint8_t* characters, std::size_t count, char* out);
// Plain decimal, a minus sign directly before the digits.
std::size_t writeNumberCell(std::int64_t number, char* out);

}  // namespace velt::csv
