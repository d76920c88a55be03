/*
 * Builds the bytes and texts that the tests compare with what a run leaves behind: new files,
 * console report, failure report, usage and version text. For a new file, the generated records
 * are taken by number from 0 and the put helpers append each field to one buffer, so the order of
 * the calls is the order of the bytes in the file. The console report is built whole and a test
 * cuts it with firstLines, at line numbers that the header computes; its line layout and the
 * header's constants must therefore change together. No function here keeps state of its own
 * between calls.
 */
#include "expected.h"

#include <cstdio>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

namespace expected {

namespace {

// Low byte first, whatever the byte order of the machine running the test: 0x1234 gives 34 12.
void putU16(sample::Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Takes the value as unsigned bits, so the shifts are well defined for every pattern; the cast
// keeps the low 8 bits of each shift. 0x7FFFFFFF gives FF FF FF 7F.
void putI32(sample::Bytes& out, std::uint32_t bits) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

// Only 65535 is a mark and becomes the largest signed 32-bit value; every other value is widened
// with zeros, so 65534 gives FE FF 00 00.
void putMarked(sample::Bytes& out, std::uint16_t value) { putI32(out, value == 65535 ? 0x7FFFFFFFu : value); }

// Appends newRoom + 1 bytes whatever the text's length, which keeps all records of a file equally
// long. OldRoom is deduced from the record's field, so a caller names only the new room.
template <std::size_t OldRoom>
void putText(sample::Bytes& out, const sample::StoredText<OldRoom>& text, std::size_t newRoom) {
  // A stored length may exceed the room; cutting it here keeps the loop from reading past the old
  // field, and the length byte written is the cut one, not the stored one.
  const std::size_t length = text.length > OldRoom ? OldRoom : text.length;
  out.push_back(static_cast<std::uint8_t>(length));
  for (std::size_t i = 0; i < newRoom; ++i) out.push_back(i < length ? text.room[i] : 0);
}

}  // namespace

// Sizes count records for the five converted files, so a size of 0 gives an empty file, except for
// VELTFAST.DAT, which keeps its zero blocks. The names are matched exactly, in capitals.
sample::Bytes newFileBytes(const std::string& name, const sample::Sizes& sizes) {
  sample::Bytes out;
  if (name == "VELTINX.DAT") {
    for (std::uint64_t n = 0; n < sizes.index; ++n) {
      const auto record = sample::indexRecord(n);
      putU16(out, record.first);
      putMarked(out, record.second);
    }
  } else if (name == "VELTDATA.DAT") {
    for (std::uint64_t n = 0; n < sizes.entries; ++n) {
      const auto record = sample::entryRecord(n);
      putText(out, record.shortText, 40);
      putText(out, record.longText, 79);
      // Ends the record: 41 + 80 bytes of text and, with ten numbers of 4 bytes, 40 more make the
      // 161 of the layout.
      for (std::uint16_t value : record.numbers) putMarked(out, value);
    }
  } else if (name == "VELTTEXT.DAT") {
    for (std::uint64_t n = 0; n < sizes.notes; ++n) putText(out, sample::noteRecord(n).text, 90);
  } else if (name == "VELTFREE.DAT") {
    // putI32 and not putMarked: 65535 is an ordinary number in this file and comes out as FF FF 00
    // 00.
    for (std::uint64_t n = 0; n < sizes.free; ++n) putI32(out, sample::freeRecord(n).number);
  } else if (name == "VELTFAST.DAT") {
    // The zero blocks stand once around the whole file, not around each record, so without
    // keywords the file is 128 bytes long.
    out.assign(64, 0);
    for (std::uint64_t n = 0; n < sizes.keywords; ++n) {
      const auto record = sample::keywordRecord(n);
      out.insert(out.end(), record.begin(), record.end());
    }
    out.insert(out.end(), 64, 0);
  } else {
    // Only the four copied files get this far, as the names above have returned their own layout;
    // their new content is the old file's, byte for byte.
    for (const NewFile& file : NewFiles)
      if (name == file.name) return sample::oldFileBytes(file.oldName, sizes);
    // A mistyped name stops the test here; an empty result could pass for the content of an empty
    // file.
    throw std::invalid_argument(name);
  }
  return out;
}

// Gives 38 lines: 3 of banner, 5 steps of 5, 4 copies of 2, then a blank line and the end line.
// The header's AllLines comes to the same number, and the sizes change only the byte counts in the
// copy lines.
std::string completeReport(const sample::Sizes& sizes) {
  std::string report =
      "Velt 5.1 - Daten-Konversionsprogramm\n"
      "Archivdaten in das Format der Version 5.1\n"
      "\n";
  for (const char* header : {"Konvertiere Index-Datei", "Konvertiere Eintrags-Datei", "Konvertiere Notiz-Datei",
                             "Konvertiere Speicherindex-Datei", "Konvertiere Stichwortindex-Datei"}) {
    report += header;
    // The word is split after the escape because a hex escape takes in every hex digit that
    // follows: the two f would otherwise become part of it.
    report +=
        "\n"
        "  Dateinamen zugewiesen\n"
        "  Dateien ge\xC3\xB6"
        "ffnet\n"
        "  Daten konvertiert\n"
        "  Dateien geschlossen\n";
  }
  // The order is that of Sources to Register in the header's Step, on which the line numbers rest.
  // These sizes are byte counts, printed as they are.
  const std::pair<std::uint64_t, const char*> copies[] = {
      {sizes.sources, "  Quellenverzeichnis kopiert"},
      {sizes.geographic, "  Geographische Schlagworte kopiert"},
      {sizes.subjects, "  Inhaltliche Schlagworte kopiert"},
      {sizes.registry, "  Registerdatei kopiert"},
  };
  for (const auto& [bytes, line] : copies) report += "Kopiere " + std::to_string(bytes) + " Bytes ...\n" + line + "\n";
  report += "\nKonversion abgeschlossen\n";
  return report;
}

// Returns the lines with their line ends; a count of 0 gives an empty text. From "a\nb\n" with
// count 1, find gives 1, end becomes 2 and "a\n" is returned. The text must hold at least count
// line ends: a failed find gives npos, and npos + 1 is 0.
std::string firstLines(const std::string& text, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// Counts line ends, so a last line without one is not counted, in keeping with firstLines.
int lineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// The number is padded to three digits: 28 at "0108" begins "Runtime error 028 at 0001:0108.".
// With a place of four characters this line takes 32 of the 64 bytes; file and cause are appended
// as strings and may have any length.
std::string failureReport(int number, const char* place, const char* file, const char* cause) {
  char first[64];
  std::snprintf(first, sizeof first, "Runtime error %03d at 0001:%s.\n", number, place);
  return first + std::string("  ") + file + ": " + cause + "\n";
}

}  // namespace expected

namespace expected {

namespace {

// Every line gets a line end, the last one too, and an empty string makes a blank line.
std::string joined(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  return text;
}

}  // namespace

// Written out here, line by line, apart from the program's own texts: a mistyped word there
// shows as a difference.
std::string usageText(Language language, Platform platform) {
  const bool windows = platform == Platform::Windows;
  if (language == Language::English) {
    // Each choice by platform yields exactly one line, so both platforms have the same number of
    // lines. The commas matter: without one, two neighbouring literals merge silently into a
    // single line.
    return joined({
        "Usage: veltconv [--] [FOLDER...]",
        windows ? "       veltconv --help | -h | /?" : "       veltconv --help | -h",
        "       veltconv --check | --verify [--] [FOLDER...]",
        "       veltconv --overwrite [--check] [--] [FOLDER...]",
        "       veltconv --export [--overwrite] [--] [FOLDER...]",
        "       veltconv --version",
        "",
        "Converts the nine data files of a Velt archive (D-VELT.INX, D-VELT.DAT and the",
        "others) into the nine files that release 5.1 of Velt reads (VELTINX.DAT and the",
        "others): in each FOLDER in turn, or in the current folder when none is given.",
        "Work in a copy of the archive folder. Old names are found in any letter case.",
        "The old files are only read. New files that an earlier run wrote are written",
        "again; once you work with the new files, a new run keeps them and ends with",
        "error number 106, unless you give --overwrite. Every stage is reported on the",
        "console. The reports and the error messages are in German.",
        "",
        "  FOLDER      an archive folder; all folders are checked before the first is",
        "              converted, and a name that leads to no folder ends the program",
        "              at once, touching nothing",
        "  --          every argument after it is a folder, even one that begins with -",
        "  --check     check beforehand, changing no file: whether the conversion",
        "              would succeed or with which error number it would stop",
        "  --verify    verify afterwards, writing nothing, that the new files agree",
        "              with what the old files give: 0 when all nine agree, 104 when",
        "              one is missing or differs",
        "  --export    write the entries, notes and both indexes of the new files as",
        "              spreadsheet files (CSV) into the folder Export of the archive",
        "              folder, changing no old or new file",
        "  --overwrite convert anew where new files hold data the old files do not give",
        "              (work done with release 5.1), each such file moved first into a",
        "              folder Sicherung-... in the archive folder; with --check, name",
        "              the files it would move; with --export, move export files that",
        windows ? "              hold other data in the same way (also /overwrite)" : "              hold other data in the same way",
        "  --help, -h  show this text",
        "  --version   show the version",
        "",
        windows ? "README.txt beside the program tells all (in German: LIESMICH.txt)."
                : "The manual page tells all: man veltconv",
    });
  }
  // Reached for German. Literals are split only where a hex digit follows an escape, as in
  // "\xC3\xBC" "brigen"; before letters such as h, n or l no split is needed.
  return joined({
      "Aufruf: veltconv [--] [ORDNER...]",
      windows ? "        veltconv --help | -h | /?" : "        veltconv --help | -h",
      "        veltconv --check | --verify [--] [ORDNER...]",
      "        veltconv --overwrite [--check] [--] [ORDNER...]",
      "        veltconv --export [--overwrite] [--] [ORDNER...]",
      "        veltconv --version",
      "",
      "Konvertiert die neun Datendateien eines Velt-Archivs (D-VELT.INX, D-VELT.DAT",
      "und die \xC3\xBC" "brigen) in die neun Dateien, die Version 5.1 von Velt liest",
      "(VELTINX.DAT und die \xC3\xBC" "brigen): in jedem angegebenen ORDNER nacheinander,",
      "sonst im aktuellen Ordner. Am besten in einer Kopie des Archivordners",
      "arbeiten. Alte Namen werden in jeder Gro\xC3\x9F- und Kleinschreibung gefunden. Die",
      "alten Dateien werden nur gelesen. Neue Dateien aus einem fr\xC3\xBCheren Lauf werden",
      "\xC3\xBC" "berschrieben; sobald mit den neuen Dateien gearbeitet wurde, beh\xC3\xA4lt ein",
      "neuer Lauf sie und endet mit Fehlernummer 106, au\xC3\x9F" "er mit --overwrite. Jeder",
      "Schritt wird auf der Konsole gemeldet.",
      "",
      "  ORDNER      ein Archivordner; alle Ordner werden gepr\xC3\xBC" "ft, bevor der erste",
      "              konvertiert wird, und ein Name, der zu keinem Ordner f\xC3\xBChrt,",
      "              beendet das Programm sofort, ohne etwas zu ver\xC3\xA4ndern",
      "  --          jedes Argument danach ist ein Ordner, auch eines, das mit -",
      "              beginnt",
      "  --check     vorher pr\xC3\xBC" "fen, ohne eine Datei zu \xC3\xA4ndern: ob die Konversion",
      "              gel\xC3\xA4nge oder mit welcher Fehlernummer sie enden w\xC3\xBCrde",
      "  --verify    nachher nachpr\xC3\xBC" "fen, ohne etwas zu schreiben, ob die neuen",
      "              Dateien stimmen: 0, wenn alle neun stimmen, 104, wenn eine",
      "              fehlt oder abweicht",
      "  --export    Eintr\xC3\xA4ge, Notizen und beide Indexe der neuen Dateien als",
      "              Tabellendateien (CSV) in den Ordner Export des Archivordners",
      "              schreiben, ohne eine alte oder neue Datei zu \xC3\xA4ndern",
      "  --overwrite neu konvertieren, wo neue Dateien Daten enthalten, die die alten",
      "              nicht ergeben (Arbeit mit Velt 5.1): jede solche Datei wird",
      "              zuerst in einen Sicherungsordner Sicherung-... im Archivordner",
      "              verschoben; mit --check die Dateien nennen, die verschoben",
      "              w\xC3\xBCrden; mit --export Exportdateien mit anderen Daten ebenso",
      windows ? "              verschieben (auch /overwrite)" : "              verschieben",
      "  --help, -h  diesen Text zeigen",
      "  --version   die Version zeigen",
      "",
      windows ? "Alles Weitere steht in LIESMICH.txt neben dem Programm (englisch: README.txt)."
              : "Alles Weitere steht in der Handbuchseite: man veltconv",
  });
}

// The version appears as given, in the first line only; joined supplies the line ends of the two
// fixed lines, so the text has four lines in either language.
std::string versionText(Language language, const std::string& version) {
  if (language == Language::English) {
    const std::string first = "veltconv " + version + "\nCopyright 2026 the veltconv authors\n";
    return first + joined({"Licence MIT <https://opensource.org/licenses/MIT>: free software.",
                           "There is NO WARRANTY, to the extent permitted by law."});
  }
  const std::string first = "veltconv " + version + "\nCopyright 2026 die Autoren von veltconv\n";
  return first + joined({"Lizenz MIT <https://opensource.org/licenses/MIT>: freie Software.",
                         "Es gibt KEINE GARANTIE, soweit das Gesetz es zul\xC3\xA4sst."});
}

}  // namespace expected
