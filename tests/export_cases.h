// The export (--export) of the Linux program (tests/export_test.cpp) and of the Windows program
// under wine (tests/wine/wine_export_test.cpp): the rows both hold, and a reader of the
// spreadsheet files written here, independent of the program (RFC 4180 with ";" between cells),
// that compares each cell with the records of the new files.
//
// A row prepares a folder (a conversion of a generated archive, or new files written record by
// record), runs the program with --export and the row's arguments, and checks its status, both
// streams, that no old or new file changed, and every cell of every spreadsheet file written.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "program.h"

namespace export_cases {

using sample::Bytes;

// The spreadsheet files and the new files they come from.
struct ExportFile {
  const char* name;
  const char* newName;
  std::size_t recordSize;
};
inline constexpr ExportFile ExportFiles[] = {
    {"Eintr\xC3\xA4ge.csv", "VELTDATA.DAT", 161},
    {"Notizen.csv", "VELTTEXT.DAT", 91},
    {"Index.csv", "VELTINX.DAT", 6},
    {"Speicherindex.csv", "VELTFREE.DAT", 4},
};

using Rows = std::vector<std::vector<std::string>>;

// Reads a whole spreadsheet file: a byte order mark, then rows of cells separated by ";", each
// row ended by CR LF, quoted cells with doubled quotes inside. A fault of the form (no mark, a
// bare CR or LF outside quotes, a quote inside an unquoted cell, a missing row end) fails the
// test that reads it.
Rows readCsv(const Bytes& bytes);

// The rows a new file's records must give, the header first: made here from the record layouts
// and the code page, not from the program.
Rows expectedRows(const ExportFile& file, const Bytes& newFile);

// New records written field by field, for files that a conversion cannot make.
struct Entry {
  std::string shortText;
  std::string longText;
  std::array<std::int32_t, 10> numbers{};
  // A length byte other than the text's length (damaged data): -1 for the text's own.
  int shortLength = -1;
  int longLength = -1;
};
Bytes entryRecords(const std::vector<Entry>& entries);
Bytes noteRecords(const std::vector<std::string>& texts, int firstLength = -1);
Bytes indexRecords(const std::vector<std::pair<std::uint16_t, std::int32_t>>& records);
Bytes freeRecords(const std::vector<std::int32_t>& numbers);

// The report's line for one spreadsheet file.
std::string fileLine(const char* name, std::uint64_t records, std::uint64_t cutTexts = 0);
inline constexpr const char* NotExportedLine =
    "  Nicht exportiert (Aufbau unbekannt): VELTFAST.DAT, VELTQUEL.DAT, VELTGEO.DAT, VELTINH.DAT, VELTREGS.DAT\n";
inline constexpr const char* EndLine = "Export abgeschlossen: Export\n";
inline constexpr const char* HoldsOtherData = "enth\xC3\xA4lt andere Daten (--overwrite \xC3\xBC" "berschreibt sie)";

struct ExportCase {
  const char* name;
  // Makes the folder: it holds the nine old files of a small generated archive already.
  std::function<void(const std::filesystem::path&)> prepare;
  std::vector<std::string> arguments = {};
  int status = 0;
  // Standard output (Linux text); for status 0 built by the runner from the files when empty.
  std::string out = "";
  // Standard error (Linux text); "Export/" stands for the folder and its separator.
  std::string err = "";
  // The spreadsheet files that must be written, in full or (the failed one) with the rows of
  // its whole records; by default all four for status 0, none otherwise. Every other one must
  // be as it was before the run, or missing.
  std::vector<std::string> written = {};
};

void PrintTo(const ExportCase& c, std::ostream* out);

// Runs a row; "console" turns text as the Linux program writes it into the bytes of the program
// under test, "separator" is the one its paths use.
void runExportCase(const ExportCase& c, std::string (*console)(const std::string&), char separator);

std::span<const ExportCase> exportCases();

// An index of as many records as a spreadsheet shows rows, the header row among them, and one of
// one record more: both written whole, the second with the line that says so.
void runRowLimitCases(std::string (*console)(const std::string&));

}  // namespace export_cases
