// The cells of the exported spreadsheet files, as pure functions on memory: the dialect a
// German spreadsheet opens by a double-click. UTF-8 with a byte order mark, ";" between cells,
// CR LF after each row (RFC 4180 otherwise).
//
// Every text cell is quoted ("...", a quote inside doubled), so that no spreadsheet splits it,
// whatever separators its import guesses (a comma, a tab); number cells, empty cells and the
// header row are bare. A text that begins with "=", "+", "-", "@", a tab or a CR gets a leading
// "'", so that no spreadsheet runs it as a formula (the usual safe form), and so does a text that
// begins with "'": removing one leading "'" from any cell always gives the text.
//
// The cell reader takes back what any program writes in this dialect, quoted or bare, so that
// the export can tell its own files from others by their cells (run/export_held.h).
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

// Reads the cells of this dialect byte by byte, each ended by ";" or by a row end (a file's byte
// order mark is the start of its first cell). A cell's value is its text as written, unquoted
// (the guard stays). A cell longer than the room is marked overlong: no cell of the export is.
inline constexpr std::size_t CellValueRoom = 512;
enum class ReaderState { CellStart, Bare, Quoted, QuoteInQuoted, CarriageReturn, Broken };
struct CellReader {
  ReaderState state = ReaderState::CellStart;
  char value[CellValueRoom];
  std::size_t length = 0;
  bool overlong = false;
  // The last cell ended its row.
  bool endedRow = false;
};

enum class CellEvent {
  // The byte belongs to a cell that goes on.
  More,
  // A cell ended with this byte: its value and endedRow are in the reader until the next byte.
  Cell,
  // The bytes are not of this dialect: a bare CR or LF, bytes after a closing quote.
  Broken,
};
CellEvent readCellByte(CellReader& reader, std::uint8_t byte);

// Whether the value of a cell read back is that of a cell this dialect writes, or would have
// written by its earlier rules, which guarded no text that begins with "'".
bool sameCell(const char* read, std::size_t readLength, const char* written, std::size_t writtenLength);
// The same for the start of a cell, where a file ends inside it.
bool startsCell(const char* read, std::size_t readLength, const char* written, std::size_t writtenLength);

}  // namespace velt::csv
