// What the nine new files of a generated archive must hold, built from the generated field
// values and the new record layouts written out here, byte by byte, not from the converter:
//   VELTINX.DAT   6 bytes   first u16 as it was, second i32 (65535 becomes 7FFFFFFF)
//   VELTDATA.DAT  161 bytes short text (1 + 40), long text (1 + 79), 10 x i32 (65535 -> 7FFFFFFF)
//   VELTTEXT.DAT  91 bytes  text (1 + 90)
//   VELTFREE.DAT  4 bytes   number i32 (65535 stays 65535)
//   VELTFAST.DAT  64 zero bytes, the old records, 64 zero bytes
// A text keeps at most the characters of its old room; the bytes behind it are zero.
#pragma once

#include <string>

#include "sample/sample_data.h"

namespace expected {

struct NewFile {
  const char* name;
  const char* oldName;
};
inline constexpr NewFile NewFiles[] = {
    {"VELTINX.DAT", "D-VELT.INX"},   {"VELTDATA.DAT", "D-VELT.DAT"}, {"VELTTEXT.DAT", "D-VELT.TEX"},
    {"VELTFREE.DAT", "D-VELT.FRE"},  {"VELTFAST.DAT", "D-VELT.FSD"}, {"VELTQUEL.DAT", "D-VELT.QEL"},
    {"VELTGEO.DAT", "D-VELT-G.KZL"}, {"VELTINH.DAT", "D-VELT-I.KZL"}, {"VELTREGS.DAT", "D-VELT.RGS"},
};

// The complete new file for a generated archive.
sample::Bytes newFileBytes(const std::string& name, const sample::Sizes& sizes);

// The console output of a complete run over an archive of these sizes.
std::string completeReport(const sample::Sizes& sizes);

// The complete report's lines by name, for a run that stops part-way: the banner, then each
// step's lines (a record step: its header, names bound, files opened, data converted, files
// closed; a copy: its size line, its completion line), then a blank line and the end line.
enum class Step { Index = 1, Entries, Notes, StorageIndex, Keywords, Sources, Geographic, Topics, Register };
enum class RecordLine { Header = 1, Bound, Opened, Converted, Closed };
enum class CopyLine { Size = 1, Copied };
inline constexpr int BannerLines = 3;
inline constexpr int RecordSteps = 5;

// How many lines of the report come out up to and including this line of this step.
constexpr int linesUpTo(Step step, RecordLine line) {
  return BannerLines + 5 * (static_cast<int>(step) - 1) + static_cast<int>(line);
}
constexpr int linesUpTo(Step step, CopyLine line) {
  return BannerLines + 5 * RecordSteps + 2 * (static_cast<int>(step) - RecordSteps - 1) + static_cast<int>(line);
}
// ... up to and including the step's last line.
constexpr int linesThrough(Step step) {
  return static_cast<int>(step) <= RecordSteps ? linesUpTo(step, RecordLine::Closed) : linesUpTo(step, CopyLine::Copied);
}
inline constexpr int AllLines = linesThrough(Step::Register) + 2;

// The failure report on standard error: the error number and place, then the file and the
// cause in words.
std::string failureReport(int number, const char* place, const char* file, const char* cause);

// The causes in words, as the report shows them.
inline constexpr const char* NotFound = "Datei nicht gefunden";
inline constexpr const char* InputOutput = "Ein-/Ausgabefehler";
inline constexpr const char* NoAccess = "Zugriff verweigert";
// A new file that does not exist, in a folder that takes no new file.
inline constexpr const char* FolderNotWritable = "Ordner nicht beschreibbar";
// A folder named on the command line.
inline constexpr const char* FolderNotFound = "Ordner nicht gefunden";
inline constexpr const char* NotADirectory = "ist kein Ordner";
inline constexpr const char* IsADirectory = "ist ein Ordner";
inline constexpr const char* TooLarge = "Datei zu gro\xC3\x9F";
inline constexpr const char* DiskFull = "Datentr\xC3\xA4ger voll";
inline constexpr const char* PartRecord = "Datei endet mit einem unvollst\xC3\xA4ndigen Datensatz";
inline constexpr const char* CutShort = "unvollst\xC3\xA4ndig geschrieben";
inline constexpr const char* SameFile = "ist eine alte Datei oder die Konsolenausgabe";
inline constexpr const char* SymbolicLink = "ist eine symbolische Verkn\xC3\xBCpfung";
inline constexpr const char* ConsoleFile = "ist die Datei der Konsolenausgabe";
inline constexpr const char* ChangedDuringStep = "wurde w\xC3\xA4hrend der Konversion ver\xC3\xA4ndert";
// A new name that leads to this old file, named as the run found it.
inline std::string sameFileAs(const std::string& oldName) { return "ist dieselbe Datei wie " + oldName; }
inline constexpr const char* AmbiguousName = "Name nicht eindeutig (mehrere Schreibweisen)";
inline constexpr const char* HeldByAnotherRun = "wird schon von einer anderen Konversion bearbeitet";
// A new file that holds data this old file (named as the run found it) does not give, or that
// cannot be read: the run keeps it.
inline std::string holdsDataNotFrom(const std::string& oldName) {
  return "enth\xC3\xA4lt Daten, die " + oldName + " nicht ergibt";
}
inline constexpr const char* Unreadable = "kann nicht gelesen werden";
// The line for a person at the terminal after such a report, before the prompt.
inline constexpr const char* HowToOverwrite =
    "  Vielleicht mit Velt 5.1 ge\xC3\xA4ndert. \xC3\x9C" "berschreiben: veltconv --overwrite ORDNER";

// What follows the index step's lines when its old file is missing: the early abort, status 1.
inline constexpr const char* AbortLines = "  FEHLER!\n  Datei nicht gefunden\nKonversion wird abgebrochen\n";

// The line after the report that says what to do, where a person reads standard error.
inline constexpr const char* RestoreMissingFile =
    "  Die fehlende Datei aus der Sicherung zur\xC3\xBC" "ckholen oder in den Ordner kopieren.";
inline constexpr const char* CheckTheFolderName =
    "  Den Namen pr\xC3\xBC" "fen; einen Namen mit Leerzeichen in Anf\xC3\xBChrungszeichen setzen.";
inline constexpr const char* OptionLikeFolderName = "  Einen Ordnernamen, der mit - beginnt, nach -- angeben.";
inline constexpr const char* MoveTheDirectory =
    "  Den Ordner dieses Namens umbenennen oder an einen anderen Ort verschieben.";
inline constexpr const char* WaitForTheOtherRun = "  Warten, bis die andere Konversion fertig ist, und dann neu starten.";
// After the early abort's lines, on standard error: the folder, the file and the check.
inline std::string abortAdvice(const std::string& folder) {
  return "  Im Ordner " + folder + " fehlt D-VELT.INX oder ist nicht lesbar. veltconv --check zeigt jede Datei.";
}

// The usage text and the version lines, whole, as the program writes them on Linux (line ends
// "\n", UTF-8), in German or English; the Windows program's usage text names /? and its text
// files.
enum class Language { English, German };
enum class Platform { Linux, Windows };
std::string usageText(Language language, Platform platform);
std::string versionText(Language language, const std::string& version);

// The first count lines of a text, and the number of its lines.
std::string firstLines(const std::string& text, int count);
int lineCount(const std::string& text);

}  // namespace expected
