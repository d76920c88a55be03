/*
 * Builds folders of archive files, runs the program on them with export arguments, and checks the
 * status, both streams and the files left behind. A case's prepare function makes the starting
 * state, then runExportCase records what is there, runs the program once and compares. The wanted
 * cells come from the binary records through expectedRows, and the cells found come from the
 * written bytes through readCsv, so the two meet only in the comparison. When the cells agree,
 * csvBytes also checks the exact bytes. The record size of an ExportFile selects its header, its
 * cell layout and its text columns, so a new layout has to be added to each of those helpers.
 */
#include "export_cases.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "expected.h"

namespace export_cases {

namespace {

namespace fs = std::filesystem;

// Windows-1252 from 0x80 to 0x9F, as the code page's chart shows it; the five bytes it leaves
// unassigned are the control characters of the same number.
const char* const HighCharacters[32] = {
    "€", "\xC2\x81", "‚", "ƒ", "„", "…", "†", "‡", "ˆ", "‰", "Š", "‹", "Œ", "\xC2\x8D", "Ž", "\xC2\x8F",
    "\xC2\x90", "‘", "’", "“", "”", "•", "–", "—", "˜", "™", "š", "›", "œ", "\xC2\x9D", "ž", "Ÿ",
};

// Gives one code page byte as UTF-8. From 0xA0 on the two bytes are computed: 0xFC gives 0xC0 | 3
// = 0xC3 and 0x80 | 0x3C = 0xBC, which is "ü".
std::string character(std::uint8_t byte) {
  if (byte == 0) return "\xE2\x90\x80";  // U+2400, the symbol for NUL
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  if (byte < 0xA0) return HighCharacters[byte - 0x80];
  // Latin-1, which the code page is from 0xA0 on.
  return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

// The field is a length byte followed by room bytes of text. The length is clamped to the room, so
// a length byte of 41 in a field of 40 reads 40 characters and never runs into the next field.
std::string textCell(const std::uint8_t* field, std::size_t room) {
  const std::size_t length = std::min<std::size_t>(field[0], room);
  std::string text;
  // The formula's starts, and the guard itself, so that removing one "'" gives the text.
  const std::string formulaStarts = "=+-@\t\r'";
  // The raw first byte decides, before it is turned into UTF-8. With length 0 the byte at field[1]
  // is not part of the text, so it must not bring in a guard.
  if (length > 0 && formulaStarts.find(static_cast<char>(field[1])) != std::string::npos) text = "'";
  for (std::size_t k = 0; k < length; ++k) text += character(field[1 + k]);
  return text;
}

// Low byte first, whatever the host's byte order. The bytes are widened to unsigned before
// shifting, so a high byte of 0x80 or more is not shifted into a sign bit.
std::int32_t i32At(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// The largest value, 2147483647, marks an empty cell. Its neighbour 2147483646 and the smallest
// value, -2147483648, are still written as numbers.
std::string markedNumber(const std::uint8_t* p) {
  const std::int32_t value = i32At(p);
  return value == 2147483647 ? "" : std::to_string(value);
}

const char* headerOf(const ExportFile& file) {
  if (file.recordSize == 161) return "Nr;Kurztext;Langtext;Zahl 1;Zahl 2;Zahl 3;Zahl 4;Zahl 5;Zahl 6;Zahl 7;Zahl 8;Zahl 9;Zahl 10";
  if (file.recordSize == 91) return "Nr;Text";
  if (file.recordSize == 6) return "Nr;Erster Wert;Zweiter Wert";
  return "Nr;Wert";
}

// The first cell is the record's number, counted from 1 by expectedRows; it is not stored in the
// record. The caller must pass a whole record, as the offsets below are not checked against an
// end.
std::vector<std::string> cellsOf(const ExportFile& file, const std::uint8_t* record, std::uint64_t number) {
  std::vector<std::string> cells{std::to_string(number)};
  switch (file.recordSize) {
    // 41 bytes of short text, 80 of long text and ten numbers of 4 bytes make 161, so the numbers
    // start at 121 and the last one at 157.
    case 161:
      cells.push_back(textCell(record, 40));
      cells.push_back(textCell(record + 41, 79));
      for (int k = 0; k < 10; ++k) cells.push_back(markedNumber(record + 121 + 4 * k));
      break;
    case 91:
      cells.push_back(textCell(record, 90));
      break;
    case 6:
      // The first value is an unsigned 16-bit number, low byte first: the bytes FF FF give 65535,
      // not -1. Only the second value knows the empty mark.
      cells.push_back(std::to_string(record[0] | record[1] << 8));
      cells.push_back(markedNumber(record + 2));
      break;
    default:
      // No empty mark here: 2147483647 in a record of 4 bytes is expected as that number.
      cells.push_back(std::to_string(i32At(record)));
      break;
  }
  return cells;
}

// The texts whose length byte is above their room.
std::uint64_t cutTexts(const ExportFile& file, const Bytes& newFile) {
  std::uint64_t cut = 0;
  // Stops before a part record at the end, as expectedRows does, so that the count covers the same
  // records as the rows.
  for (std::size_t at = 0; at + file.recordSize <= newFile.size(); at += file.recordSize) {
    // Each comparison adds 0 or 1, so one entry can count twice. A length equal to the room, 40 or
    // 79, is not a cut.
    if (file.recordSize == 161) cut += (newFile[at] > 40) + (newFile[at + 41] > 79);
    if (file.recordSize == 91) cut += newFile[at] > 90;
  }
  return cut;
}

// Whether a column of a file holds texts: the entries' two, the notes' one.
bool isTextColumn(const ExportFile& file, std::size_t column) {
  // Column 0 is the record number, so the texts start at column 1.
  if (file.recordSize == 161) return column == 1 || column == 2;
  return file.recordSize == 91 && column == 1;
}

void addQuoted(std::string& bytes, const std::string& cell) {
  bytes += '"';
  for (char c : cell) bytes += c == '"' ? std::string("\"\"") : std::string(1, c);
  bytes += '"';
}

// The form, written here on its own: every text cell quoted; numbers, empty cells and the
// header row bare.
std::string csvBytes(const ExportFile& file, const Rows& rows) {
  std::string bytes = "\xEF\xBB\xBF";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      const std::string& cell = rows[r][i];
      if (i > 0) bytes += ';';
      if (r > 0 && isTextColumn(file, i) && !cell.empty()) {
        addQuoted(bytes, cell);
      } else {
        bytes += cell;
      }
    }
    bytes += "\r\n";
  }
  return bytes;
}

// The form of the export's earlier rules, for a file that an earlier export left: a cell quoted
// only where it holds ";", a quote, CR or LF, or begins or ends with a blank, and no guard before
// a text that begins with "'".
std::string earlierCsvBytes(const ExportFile& file, const Rows& rows) {
  std::string bytes = "\xEF\xBB\xBF";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      std::string cell = rows[r][i];
      if (i > 0) bytes += ';';
      // The rows come from expectedRows with today's guard, so a text "'tis" arrives as "''tis"
      // and loses one quote here. A cell such as "'=x" has a single quote, the guard of "=x", and
      // keeps it.
      if (r > 0 && isTextColumn(file, i) && cell.starts_with("''")) cell.erase(0, 1);
      // The test for an empty cell has to come first, because front and back of an empty string
      // are undefined.
      const bool blankEnd = !cell.empty() && (cell.front() == ' ' || cell.front() == '\t' || cell.back() == ' ' || cell.back() == '\t');
      if (cell.find_first_of(";\"\r\n") == std::string::npos && !blankEnd) {
        bytes += cell;
      } else {
        addQuoted(bytes, cell);
      }
    }
    bytes += "\r\n";
  }
  return bytes;
}

// Makes a field of 1 + room bytes, zero behind the text. A length of -1 means the text's own size;
// any other value goes into the length byte as it is, even above the room, which is how damaged
// records are made. A text longer than the room is copied only up to the room.
Bytes textField(const std::string& text, std::size_t room, int length) {
  Bytes field(1 + room, 0);
  field[0] = static_cast<std::uint8_t>(length >= 0 ? length : static_cast<int>(text.size()));
  std::copy_n(text.begin(), std::min(text.size(), room), field.begin() + 1);
  return field;
}

// The counterpart of i32At: low byte first, so -2 is stored as FE FF FF FF.
void appendI32(Bytes& bytes, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(u >> (8 * k)));
}

void append(Bytes& bytes, const Bytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Replaces the character right after "Export" at each "Export/" found. The search goes on 7
// characters further, so it also ends when the separator is "/" itself and the text stays the
// same.
std::string withSeparator(std::string text, char separator) {
  for (std::size_t at = 0; (at = text.find("Export/", at)) != std::string::npos; at += 7) text[at + 6] = separator;
  return text;
}

// A failed ASSERT leaves only this function; a caller goes on with its next statement. It is
// runExportCase that stops the case after prepare.
void convert(const fs::path& d) { ASSERT_EQ(program::run(d).status, 0); }

void convertAndExport(const fs::path& d) {
  convert(d);
  program::Options options;
  options.arguments = {"--export"};
  ASSERT_EQ(program::run(d, options).status, 0);
}

std::vector<std::string> allFiles() {
  std::vector<std::string> names;
  for (const ExportFile& file : ExportFiles) names.push_back(file.name);
  return names;
}

// The texts a spreadsheet could take for something else, each in a short and a long text, and
// as notes.
const std::vector<std::string> CarefulTexts = {
    "a;b", "say \"hi\"", "\"", "line\r\nbreak", "only\nLF", "only\rCR", "=SUM(A1:A9)", "-5", "+49 30 1234", "@cmd",
    "\tindented", "\rfirst", " leading blank", "trailing blank ", "ends in tab\t", std::string("N\0L", 3),
    "\x81\x8D\x8F\x90\x9D", "Gr\xFC\xDF" "e aus K\xF6ln, \xC4rger, \x80 5", "03.04", "0049 30 1234", "", "x",
    // What a spreadsheet's import splits at or takes for the guard.
    "M\xFCller, J\xFCrgen", "Name,=1+1", "tab\tinside", "'=x", "'tis", "'",
};

// Each text stands once in the short field and once in the long one. The words before its copy in
// the other field keep that cell from starting with a formula character, so a fault points to one
// field.
std::vector<Entry> carefulEntries() {
  std::vector<Entry> entries;
  for (const std::string& text : CarefulTexts) entries.push_back({text, "long " + text});
  for (const std::string& text : CarefulTexts) entries.push_back({"short " + text, text});
  // Length bytes above the room: the whole room is the text.
  entries.push_back({std::string(40, 'S'), std::string(79, '\x93'), {}, 41, 255});
  return entries;
}

std::vector<std::string> carefulNotes() {
  std::vector<std::string> notes = CarefulTexts;
  // Fills the room exactly, and each quote is doubled in the file: 90 characters become 180
  // between the outer quotes.
  notes.push_back(std::string(90, '"'));
  return notes;
}

// The smallest value is written as a subtraction because 2147483648 does not fit an int literal,
// so a plain minus before it would not have type int.
const std::array<std::int32_t, 10> EdgeNumbers = {0, 1, -1, 65535, 65536, 2147483646, 2147483647, -2147483647 - 1, -65535, 42};

// New files whose texts and numbers need care, written record by record.
void writeCarefulNewFiles(const fs::path& d) {
  std::vector<Entry> entries = carefulEntries();
  entries.push_back({"numbers", "at their ends", EdgeNumbers});
  program::writeFile(d / "VELTDATA.DAT", entryRecords(entries));
  Bytes notes = noteRecords(carefulNotes());
  // The length byte 200 is above the 90 bytes of room, so this note counts as a cut text. Its
  // first "=" also needs the guard, which comes on top of the 90 characters.
  append(notes, noteRecords({std::string(90, '=')}, 200));
  program::writeFile(d / "VELTTEXT.DAT", notes);
  program::writeFile(d / "VELTINX.DAT", indexRecords({{0, 0}, {65535, 2147483647}, {1, -1}, {65534, -2147483647 - 1}, {7, 2147483646}}));
  program::writeFile(d / "VELTFREE.DAT", freeRecords({0, 65535, 2147483647, -1, -2147483647 - 1}));
}

// An export of the careful new files, its files then as an earlier export wrote them, each cut
// to at most this many bytes.
void exportedByTheEarlierRules(const fs::path& d, std::size_t bytes) {
  writeCarefulNewFiles(d);
  program::Options options;
  options.arguments = {"--export"};
  // This run creates the Export folder that the files below are written into.
  ASSERT_EQ(program::run(d, options).status, 0);
  for (const ExportFile& file : ExportFiles) {
    const std::string earlier = earlierCsvBytes(file, expectedRows(file, program::readFile(d / file.newName)));
    // substr takes at most what is there, so npos keeps the whole text and 300 cuts each longer
    // file at byte 300, wherever that falls in a row.
    program::writeFile(d / "Export" / file.name, bytesOf(earlier.substr(0, bytes)));
  }
}

// An export of entries of many blocks, its entries file then the rows' own form up to three
// quarters of its rows and the earlier form after them, where "change" may alter a cell.
void exportedInBothForms(const fs::path& d, const std::function<void(Rows&)>& change) {
  sample::Sizes sizes = sample::smallSizes();
  sizes.entries = 20000;
  sample::writeOldFiles(d, sizes);
  convertAndExport(d);
  const ExportFile& entries = ExportFiles[0];
  Rows rows = expectedRows(entries, program::readFile(d / entries.newName));
  if (change) change(rows);
  // Counts the header as a row: 20001 rows would give 15000 in the present form and 5001 in the
  // earlier one.
  const std::size_t own = rows.size() * 3 / 4;
  const std::string head = csvBytes(entries, Rows(rows.begin(), rows.begin() + static_cast<long>(own)));
  // Past the first batches of rows the export compares at once.
  ASSERT_GT(head.size(), 1u << 20);
  // earlierCsvBytes starts with a byte order mark of three bytes. The head already has one, and a
  // second in the middle would be taken for cell content.
  const std::string tail = earlierCsvBytes(entries, Rows(rows.begin() + static_cast<long>(own), rows.end())).substr(3);
  program::writeFile(d / "Export" / entries.name, bytesOf(head + tail));
}

// The counts 23, 31 and 57 in the expected lines are the records of the small generated archive,
// and the row number 46 added below follows its 45 free records. A change of sample::smallSizes
// has to be carried over to them.
const ExportCase Cases[] = {
    {.name = "ConvertedArchive", .prepare = convert},
    {.name = "ConvertedArchiveOfSeveralBlocks",
     .prepare =
         [](const fs::path& d) {
           sample::Sizes sizes = sample::smallSizes();
           sizes.entries = 5000;
           sizes.notes = 7000;
           sizes.index = 120000;
           sizes.free = 150000;
           sample::writeOldFiles(d, sizes);
           convert(d);
         }},
    {.name = "TextsAndNumbersThatNeedCare", .prepare = writeCarefulNewFiles},
    // The files an export wrote by the earlier rules (texts quoted only where needed, no guard
    // before a "'"), whole or broken off inside a cell, are the export's own: written anew.
    {.name = "ExportByTheEarlierRulesIsWrittenAnew",
     .prepare = [](const fs::path& d) { exportedByTheEarlierRules(d, std::string::npos); }},
    {.name = "ExportByTheEarlierRulesCutShortIsWrittenAnew",
     .prepare = [](const fs::path& d) { exportedByTheEarlierRules(d, 300); }},
    {.name = "EmptyNewFiles",
     .prepare =
         [](const fs::path& d) {
           // No records at all: the expected rows are then the header alone, and the report line
           // counts 0.
           for (const ExportFile& file : ExportFiles) program::writeFile(d / file.newName, {});
         }},
    {.name = "MissingNewFile",
     .prepare =
         [](const fs::path& d) {
           convert(d);
           fs::remove(d / "VELTTEXT.DAT");
         },
     .status = 2,
     .err = expected::failureReport(2, "0601", "VELTTEXT.DAT", expected::NotFound)},
    {.name = "NotesEndInPartRecord",
     .prepare =
         [](const fs::path& d) {
           convert(d);
           Bytes notes = noteRecords({"one", "two", "three"});
           // Seven bytes after three whole records of 91: the size is 280, and a fourth record
           // would need 364. The spreadsheet file is still expected with its header and three
           // rows, but without a report line.
           append(notes, {3, 'a', 'b', 'c', 0, 0, 0});
           program::writeFile(d / "VELTTEXT.DAT", notes);
         },
     .status = 100,
     .out = fileLine("Eintr\xC3\xA4ge.csv", 23),
     .err = expected::failureReport(100, "0602", "VELTTEXT.DAT", expected::PartRecord),
     .written = {"Eintr\xC3\xA4ge.csv", "Notizen.csv"}},
    {.name = "FileAtExport",
     .prepare =
         [](const fs::path& d) {
           convert(d);
           // Export is a plain file here, so runExportCase leaves it in its snapshot and checks
           // that its content stays.
           program::writeFile(d / "Export", bytesOf("not a folder"));
         },
     .status = 20,
     .err = expected::failureReport(20, "0603", "Export", "ist kein Ordner")},
    {.name = "SpreadsheetSavedOverEntries",
     .prepare =
         [](const fs::path& d) {
           convertAndExport(d);
           // A well-formed file whose content is not that of the export, so the run has to refuse
           // it. As this case names no written files, the four held files must keep their bytes.
           program::writeFile(d / "Export" / "Eintr\xC3\xA4ge.csv", bytesOf("\xEF\xBB\xBFNr;Kurztext\r\n1;edited\r\n"));
         },
     .status = 106,
     .err = expected::failureReport(106, "0608", "Export/Eintr\xC3\xA4ge.csv", HoldsOtherData)},
    {.name = "SpreadsheetSavedOverEntriesWithOverwrite",
     .prepare =
         [](const fs::path& d) {
           convertAndExport(d);
           program::writeFile(d / "Export" / "Eintr\xC3\xA4ge.csv", bytesOf("\xEF\xBB\xBFNr;Kurztext\r\n1;edited\r\n"));
         },
     .arguments = {"--export", "--overwrite"}},
    // The earlier form only in the later rows: the export's own; with a cell changed there, not.
    {.name = "EarlierFormInTheLaterRowsIsWrittenAnew", .prepare = [](const fs::path& d) { exportedInBothForms(d, nullptr); }},
    {.name = "ChangedCellInTheLaterRowsIsKept",
     .prepare = [](const fs::path& d) { exportedInBothForms(d, [](Rows& rows) { rows[rows.size() - 10][3] = "-123456789"; }); },
     .status = 106,
     .err = expected::failureReport(106, "0608", "Export/Eintr\xC3\xA4ge.csv", HoldsOtherData)},
    {.name = "ExportCutShortIsCompleted",
     .prepare =
         [](const fs::path& d) {
           convertAndExport(d);
           // A file that is the start of the export, even an empty one as below, counts as an
           // unfinished export and is completed without --overwrite.
           fs::resize_file(d / "Export" / "Notizen.csv", 700);
           program::writeFile(d / "Export" / "Index.csv", {});
         }},
    {.name = "ExportFileLongerThanTheExport",
     .prepare =
         [](const fs::path& d) {
           convertAndExport(d);
           Bytes held = program::readFile(d / "Export" / "Speicherindex.csv");
           // The file holds the complete export and one more valid row. That is more than a
           // cut-short export could hold, so it is refused, after the three files before it have
           // been written.
           append(held, bytesOf("46;1\r\n"));
           program::writeFile(d / "Export" / "Speicherindex.csv", held);
         },
     .status = 106,
     .out = fileLine("Eintr\xC3\xA4ge.csv", 23) + fileLine("Notizen.csv", 31) + fileLine("Index.csv", 57),
     .err = expected::failureReport(106, "0608", "Export/Speicherindex.csv", HoldsOtherData),
     .written = {"Eintr\xC3\xA4ge.csv", "Notizen.csv", "Index.csv"}},
    {.name = "ExportAfterCheckRefused",
     .prepare = convert,
     .arguments = {"--check", "--export"},
     .status = 22,
     .err = "Runtime error 022 at 0001:0404.\n  --export: nicht zusammen mit --check\n"},
    {.name = "VerifyAfterExportRefused",
     .prepare = convert,
     .arguments = {"--export", "--verify", "--check"},
     .status = 22,
     .err = "Runtime error 022 at 0001:0404.\n  --verify: nicht zusammen mit --check\n"},
    {.name = "VerifyAfterExportAloneRefused",
     .prepare = convert,
     .arguments = {"--export", "--verify"},
     .status = 22,
     .err = "Runtime error 022 at 0001:0404.\n  --verify: nicht zusammen mit --export\n"},
};

}  // namespace

// Walks the text once with the index i, which stands at the start of a cell each time the inner
// loop begins. After a fault that leaves no way on, the rows finished so far are returned, so the
// caller's row count differs as well.
Rows readCsv(const Bytes& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  Rows rows;
  if (!text.starts_with("\xEF\xBB\xBF")) {
    ADD_FAILURE() << "no byte order mark";
    return rows;
  }
  std::size_t i = 3;
  while (i < text.size()) {
    std::vector<std::string> row;
    for (;;) {
      std::string cell;
      // After a ";" at the very end, i equals the size. Reading a const string there gives a NUL,
      // so the cell is empty and the missing row end is reported below.
      if (text[i] == '"') {
        for (++i;; ++i) {
          if (i >= text.size()) {
            ADD_FAILURE() << "a quoted cell of row " << rows.size() + 1 << " is not ended";
            return rows;
          }
          if (text[i] != '"') {
            cell += text[i];
          } else if (i + 1 < text.size() && text[i + 1] == '"') {
            // Takes both quotes of a pair and keeps one, so "say ""hi""" reads as say "hi".
            cell += text[++i];
          } else {
            ++i;
            break;
          }
        }
      } else {
        for (; i < text.size() && text[i] != ';' && text[i] != '\r' && text[i] != '\n'; ++i) {
          // Reported without stopping, so the later cells are still read and compared.
          if (text[i] == '"') ADD_FAILURE() << "a quote inside an unquoted cell of row " << rows.size() + 1;
          cell += text[i];
        }
      }
      row.push_back(cell);
      // A cell always follows the separator, so a row ending in ";" has an empty last cell.
      if (i < text.size() && text[i] == ';') {
        ++i;
        continue;
      }
      // Also catches a bare CR or LF, and characters that follow a closing quote. The comparison
      // stops at the end of the text, so a lone CR as the last byte does not match.
      if (text.compare(i, 2, "\r\n") == 0) {
        i += 2;
        break;
      }
      ADD_FAILURE() << "row " << rows.size() + 1 << " is not ended by CR LF at byte " << i;
      return rows;
    }
    rows.push_back(row);
  }
  return rows;
}

Rows expectedRows(const ExportFile& file, const Bytes& newFile) {
  Rows rows;
  std::vector<std::string> header;
  const std::string headerText = headerOf(file);
  // The last title has no ";" after it: its end becomes the text's size, and the next start is
  // then one past the size, which ends the loop.
  for (std::size_t start = 0, end; start <= headerText.size(); start = end + 1) {
    end = headerText.find(';', start);
    if (end == std::string::npos) end = headerText.size();
    header.push_back(headerText.substr(start, end - start));
  }
  rows.push_back(header);
  std::uint64_t number = 0;
  // Bytes left after the last whole record give no row.
  for (std::size_t at = 0; at + file.recordSize <= newFile.size(); at += file.recordSize)
    rows.push_back(cellsOf(file, newFile.data() + at, ++number));
  return rows;
}

Bytes entryRecords(const std::vector<Entry>& entries) {
  Bytes bytes;
  for (const Entry& entry : entries) {
    append(bytes, textField(entry.shortText, 40, entry.shortLength));
    append(bytes, textField(entry.longText, 79, entry.longLength));
    for (std::int32_t number : entry.numbers) appendI32(bytes, number);
  }
  return bytes;
}

// firstLength goes only to the first text; the others get -1, their own length.
Bytes noteRecords(const std::vector<std::string>& texts, int firstLength) {
  Bytes bytes;
  for (std::size_t i = 0; i < texts.size(); ++i) append(bytes, textField(texts[i], 90, i == 0 ? firstLength : -1));
  return bytes;
}

Bytes indexRecords(const std::vector<std::pair<std::uint16_t, std::int32_t>>& records) {
  Bytes bytes;
  for (const auto& [first, second] : records) {
    bytes.push_back(static_cast<std::uint8_t>(first));
    bytes.push_back(static_cast<std::uint8_t>(first >> 8));
    appendI32(bytes, second);
  }
  return bytes;
}

Bytes freeRecords(const std::vector<std::int32_t>& numbers) {
  Bytes bytes;
  for (std::int32_t number : numbers) appendI32(bytes, number);
  return bytes;
}

// The wording follows the counts: 31 records with 1 cut give "  Notizen.csv: 31 Datensätze, 1 Text
// auf seinen Platz gekürzt", and no cut leaves the second half out.
std::string fileLine(const char* name, std::uint64_t records, std::uint64_t cut) {
  std::string line = "  " + std::string(name) + ": " + std::to_string(records) + (records == 1 ? " Datensatz" : " Datens\xC3\xA4tze");
  if (cut > 0) line += ", " + std::to_string(cut) + (cut == 1 ? " Text auf seinen Platz gek\xC3\xBCrzt" : " Texte auf ihren Platz gek\xC3\xBCrzt");
  return line + "\n";
}

// GoogleTest finds this by the argument's namespace and shows the case's name instead of the bytes
// of the struct.
void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }

// The order matters: the snapshot and the held files must be taken after prepare and before the
// run, or the changes made by prepare would count as the program's.
void runExportCase(const ExportCase& c, std::string (*console)(const std::string&), char separator) {
  program::TempDir directory;
  const fs::path& d = directory.path();
  sample::writeOldFiles(d, sample::smallSizes());
  c.prepare(d);
  // A folder that could not be prepared would only give misleading failures below.
  if (::testing::Test::HasFatalFailure()) return;
  // symlink_status does not follow links, so a link named Export is not taken for the folder and
  // stays in the snapshot.
  const bool exportWasFolder = fs::is_directory(fs::symlink_status(d / "Export"));
  auto before = program::snapshot(d);
  if (exportWasFolder) before.erase("Export");
  std::map<std::string, Bytes> heldBefore;
  for (const ExportFile& file : ExportFiles)
    if (fs::exists(d / "Export" / file.name)) heldBefore[file.name] = program::readFile(d / "Export" / file.name);

  program::Options options;
  options.arguments = c.arguments.empty() ? std::vector<std::string>{"--export"} : c.arguments;
  const program::Outcome outcome = program::run(d, options);

  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.err, console(withSeparator(c.err, separator)));
  // An empty list means all four files only for status 0; for a failing case it means that none
  // may be written.
  const std::vector<std::string> written = c.written.empty() && c.status == 0 ? allFiles() : c.written;
  std::string out = c.out;
  if (c.status == 0 && out.empty()) {
    for (const ExportFile& file : ExportFiles) {
      const Bytes newFile = program::readFile(d / file.newName);
      out += fileLine(file.name, newFile.size() / file.recordSize, cutTexts(file, newFile));
    }
    out += std::string(NotExportedLine) + EndLine;
  }
  EXPECT_EQ(outcome.out, console(out));
  // No old or new file changed, nothing else appeared beside them (only names, not contents,
  // shown where they differ).
  auto after = program::snapshot(d);
  // Looked at again after the run, because the run may have created the folder, which would
  // otherwise be reported as having appeared.
  if (fs::is_directory(fs::symlink_status(d / "Export"))) after.erase("Export");
  for (const auto& [name, content] : before) {
    const auto now = after.find(name);
    EXPECT_TRUE(now != after.end() && now->second == content) << name << " changed";
  }
  for (const auto& [name, content] : after) EXPECT_TRUE(before.count(name) == 1) << name << " appeared";

  for (const ExportFile& file : ExportFiles) {
    SCOPED_TRACE(file.name);
    const fs::path path = d / "Export" / file.name;
    if (std::find(written.begin(), written.end(), file.name) != written.end()) {
      // A missing file ends the whole function, so the files after it are not checked.
      ASSERT_TRUE(fs::is_regular_file(path));
      const Bytes bytes = program::readFile(path);
      const Rows rows = readCsv(bytes);
      const Rows wanted = expectedRows(file, program::readFile(d / file.newName));
      EXPECT_EQ(rows.size(), wanted.size());
      int wrong = 0;
      // The limit is tested once per row, so a long row can still report more than five cells.
      for (std::size_t i = 0; i < std::min(rows.size(), wanted.size()) && wrong < 5; ++i) {
        // Goes to the longer of the two rows, so that a missing or an extra cell shows as
        // "(none)".
        for (std::size_t k = 0; k < std::max(rows[i].size(), wanted[i].size()); ++k) {
          const std::string got = k < rows[i].size() ? rows[i][k] : "(none)";
          const std::string want = k < wanted[i].size() ? wanted[i][k] : "(none)";
          if (got != want) {
            ADD_FAILURE() << "row " << i << " cell " << k << ": " << ::testing::PrintToString(got)
                          << ", expected " << ::testing::PrintToString(want);
            ++wrong;
          }
        }
      }
      // Where every cell is right, the form is the one both programs write byte for byte.
      if (wrong == 0 && rows.size() == wanted.size()) {
        // readCsv gives the same cells with or without needless quoting, so only this comparison
        // of bytes sees a difference there.
        EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == csvBytes(file, wanted)) << "cells right, form not";
      }
    } else if (const auto held = heldBefore.find(file.name); held != heldBefore.end()) {
      EXPECT_EQ(program::readFile(path), held->second);
    } else {
      // A dangling link also counts as present here, since the link itself is looked at.
      EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    }
  }
}

std::span<const ExportCase> exportCases() { return Cases; }

void runRowLimitCases(std::string (*console)(const std::string&)) {
  // The rows LibreOffice and Excel show, the header row among them.
  constexpr std::size_t ShownRows = 1048576;
  struct Limit {
    std::size_t records;
    std::string line;
  };
  // With the header, 1048575 records fill 1048576 rows and bring no extra line; one record more
  // makes the 1048577 rows that the line names.
  const Limit limits[] = {
      {ShownRows - 1, ""},
      {ShownRows, "  Index.csv: 1048577 Zeilen, mehr als eine Tabellenkalkulation zeigt (1048576)\n"},
  };
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.records);
    program::TempDir directory;
    const fs::path& d = directory.path();
    sample::writeOldFiles(d, sample::smallSizes());
    convert(d);
    // All records are the same, so the last row is known from the count alone.
    program::writeFile(d / "VELTINX.DAT", indexRecords(std::vector<std::pair<std::uint16_t, std::int32_t>>(limit.records, {7, 8})));
    program::Options options;
    options.arguments = {"--export"};
    const program::Outcome outcome = program::run(d, options);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, console(fileLine("Eintr\xC3\xA4ge.csv", 23) + fileLine("Notizen.csv", 31) +
                                   fileLine("Index.csv", limit.records) + limit.line + fileLine("Speicherindex.csv", 45) +
                                   NotExportedLine + EndLine));
    const Bytes index = program::readFile(d / "Export" / "Index.csv");
    const std::string text(index.begin(), index.end());
    // The cells here are numbers or plain titles without a LF, so each LF ends a row: one per
    // record and one for the header.
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), limit.records + 1);
    // The CR LF in front makes sure that the number is the row's whole first cell and not the end
    // of a longer one.
    EXPECT_TRUE(text.ends_with("\r\n" + std::to_string(limit.records) + ";7;8\r\n"));
  }
}

}  // namespace export_cases
