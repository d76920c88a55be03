// Every word the program writes, in one place: the conversion's report, the failure report and
// its causes, the check and the verification, the help and version texts in both languages, the
// wait at the end and the Windows window title. UTF-8, written as they read; the console seam
// writes them as the host's reader expects (on Windows a console window gets UTF-16, a file or
// a pipe Windows-1252). Names of files and options are not words: they stay where the program
// defines them (run/steps.cpp, run/arguments.cpp).
//
// The lines of the old program's report are the same byte for byte as its own (the banner's
// first line, the stage lines, the abort lines, the end line, the copy and completion lines and
// the failure report's first line); every other line is in one plain German, one word for one
// thing: Konversion and konvertieren, Ordner, Datensatz, Fehlernummer. tests/expected.cpp holds
// the tests' own copy. Lines made of several pieces are shown whole in a comment above their pieces.
// This header includes only the resource's texts, so that every folder may read it.
#pragma once

#include "console/resource_texts.h"

namespace velt::texts {

// The conversion's report.
inline constexpr char BannerLine[] = "Velt 5.1 - Daten-Konversionsprogramm";
// Plain ASCII German, which needs neither umlaut nor a stand-in for one.
inline constexpr char MakerLine[] = "Archivdaten in das Format der Version 5.1";
inline constexpr char IndexHeaderLine[] = "Konvertiere Index-Datei";
inline constexpr char EntryHeaderLine[] = "Konvertiere Eintrags-Datei";
inline constexpr char NoteHeaderLine[] = "Konvertiere Notiz-Datei";
inline constexpr char FreeHeaderLine[] = "Konvertiere Speicherindex-Datei";
inline constexpr char KeywordHeaderLine[] = "Konvertiere Stichwortindex-Datei";
inline constexpr char NamesBoundLine[] = "  Dateinamen zugewiesen";
inline constexpr char OpenedLine[] = "  Dateien geöffnet";
inline constexpr char ConvertedLine[] = "  Daten konvertiert";
inline constexpr char ClosedLine[] = "  Dateien geschlossen";
// "Kopiere 1234 Bytes ..."
inline constexpr char CopyLineStart[] = "Kopiere ";
inline constexpr char CopyLineEnd[] = " Bytes ...";
inline constexpr char SourcesCopiedLine[] = "  Quellenverzeichnis kopiert";
inline constexpr char GeographicCopiedLine[] = "  Geographische Schlagworte kopiert";
inline constexpr char TopicCopiedLine[] = "  Inhaltliche Schlagworte kopiert";
inline constexpr char RegisterCopiedLine[] = "  Registerdatei kopiert";
// The early abort: the folder holds no archive.
inline constexpr const char* AbortLines[] = {"  FEHLER!", "  Datei nicht gefunden", "Konversion wird abgebrochen"};
inline constexpr char EndLine[] = "Konversion abgeschlossen";
// For a person reading standard error, after the abort lines:
// "  Im Ordner /home/anna/Archiv fehlt D-VELT.INX oder ist nicht lesbar. veltconv --check zeigt jede Datei."
inline constexpr char AbortAdviceStart[] = "  Im Ordner ";
#ifdef _WIN32
// Double-clicked where the program was unpacked, a likely first try: the folder goes on the program.
inline constexpr char AbortAdviceEnd[] =
    " fehlt D-VELT.INX oder ist nicht lesbar. Den Archivordner auf veltconv.exe ziehen;"
    " veltconv --check zeigt jede Datei.";
#else
inline constexpr char AbortAdviceEnd[] = " fehlt D-VELT.INX oder ist nicht lesbar. veltconv --check zeigt jede Datei.";
#endif
// "Ordner: Archiv", before each folder's report where several are named.
inline constexpr char FolderLineStart[] = "Ordner: ";

// The failure report. Its first line, from the error number and the place:
// "Runtime error 002 at 0001:0101."
inline constexpr char FailureReportLine[] = "Runtime error %03d at 0001:%04X.";
// Its second line, from the name and the cause: "  VELTDATA.DAT: Datenträger voll".
inline constexpr char CauseLine[] = "  %s: %s";
// A new name that is the same file as an old one: "  VELTDATA.DAT: ist dieselbe Datei wie D-VELT.DAT".
inline constexpr char CauseWithOtherNameLine[] = "  %s: %s %s";
// A number without words of its own: "  VELTDATA.DAT: Fehlernummer 71".
inline constexpr char NumberCauseLine[] = "  %s: Fehlernummer %d";
// A host code that maps to no number of its own: "  VELTDATA.DAT: Windows-Fehler 1117".
inline constexpr char HostCodeCauseLine[] = "  %s: Windows-Fehler %lu";
// The names of what is not a file of the archive.
inline constexpr char StandardOutputName[] = "Standardausgabe";
inline constexpr char SpaceName[] = "Speicherplatz";

// The causes, by error number and situation (files/causes.cpp).
inline constexpr char FileNotFoundCause[] = "Datei nicht gefunden";
inline constexpr char FolderNotFoundCause[] = "Ordner nicht gefunden";
inline constexpr char SeveralLetterCasesCause[] = "Name nicht eindeutig (mehrere Schreibweisen)";
inline constexpr char InputOutputCause[] = "Ein-/Ausgabefehler";
inline constexpr char AccessDeniedCause[] = "Zugriff verweigert";
inline constexpr char NotADirectoryCause[] = "ist kein Ordner";
inline constexpr char NotAFolderCause[] = "ist kein Ordner";
inline constexpr char IsADirectoryCause[] = "ist ein Ordner";
// A new file that does not exist, in a folder that takes no new file.
inline constexpr char FolderNotWritableCause[] = "Ordner nicht beschreibbar";
inline constexpr char UnknownOptionCause[] = "unbekannte Option (veltconv --help nennt die gültigen)";
inline constexpr char SecondModeCause[] = "nicht zusammen mit --check";
// "  --overwrite: nicht zusammen mit --verify", the later of the two first, as written.
inline constexpr char NotTogetherLine[] = "  %s: nicht zusammen mit %s";
inline constexpr char FileTooLargeCause[] = "Datei zu groß";
inline constexpr char DiskFullCause[] = "Datenträger voll";
inline constexpr char WriteProtectedCause[] = "Datenträger schreibgeschützt";
inline constexpr char PartRecordCause[] = "Datei endet mit einem unvollständigen Datensatz";
inline constexpr char ShortWriteCause[] = "unvollständig geschrieben";
inline constexpr char SameFileCause[] = "ist eine alte Datei oder die Konsolenausgabe";
inline constexpr char SameAsOldFileCause[] = "ist dieselbe Datei wie";
inline constexpr char SameAsConsoleOutputCause[] = "ist die Datei der Konsolenausgabe";
inline constexpr char SameAsSymbolicLinkCause[] = "ist eine symbolische Verknüpfung";
inline constexpr char HeldByAnotherRunCause[] = "wird schon von einer anderen Konversion bearbeitet";
inline constexpr char ChangedDuringStepCause[] = "wurde während der Konversion verändert";
inline constexpr char HoldsOtherDataCause[] = "enthält andere Daten (--overwrite überschreibt sie)";
inline constexpr char QuotaExceededCause[] = "Speicherkontingent überschritten";
inline constexpr char LinkLoopCause[] = "Verknüpfungen bilden eine Schleife";
// The check's old file that is a link: "  D-VELT.QEL (Verknüpfung zu ../Archiv/D-VELT.QEL): ..."
inline constexpr char LinkTargetStart[] = " (Verknüpfung zu ";
inline constexpr char LinkTargetEnd[] = ")";
// Refusals in a shared folder, of the run lock's file and of a folder of an unknown owner.
inline constexpr char OtherUsersFileCause[] = "gehört einem anderen Benutzer";
// The lock file of another user, named: "  VELTCONV.LCK: gehört einem anderen Benutzer (anna)".
inline constexpr char OtherUsersLockFileLine[] = "  %s: gehört einem anderen Benutzer (%s)";
inline constexpr char NotRegularFileCause[] = "ist keine gewöhnliche Datei";
inline constexpr char UnknownOwnerCause[] = "gehört keinem bekannten Benutzer";
inline constexpr char UserDatabaseUnreachableCause[] = "Benutzerdatenbank nicht erreichbar";
// A new file that the run keeps, before step 1: "  VELTDATA.DAT: enthält Daten, die D-VELT.DAT
// nicht ergibt", or one that cannot be read.
inline constexpr char HoldsOtherDataStart[] = "enthält Daten, die ";
inline constexpr char HoldsOtherDataEnd[] = " nicht ergibt";
inline constexpr char UnreadableNewFileCause[] = "kann nicht gelesen werden";
// After that report, for a person who reads it (a terminal, the Windows box): what to do.
inline constexpr char HowToOverwriteLine[] = "  Vielleicht mit Velt 5.1 geändert. Überschreiben: veltconv --overwrite ORDNER";

// What a person can do about a failure: a line after the report where a person reads it, by
// error number and situation (files/causes.cpp). Each fits 80 columns.
inline constexpr char RestoreFileAdvice[] = "  Die fehlende Datei aus der Sicherung zurückholen oder in den Ordner kopieren.";
inline constexpr char CheckFolderNameAdvice[] = "  Den Namen prüfen; einen Namen mit Leerzeichen in Anführungszeichen setzen.";
inline constexpr char OneLetterCaseAdvice[] = "  Nur eine Schreibweise im Ordner lassen und die anderen Dateien umbenennen.";
inline constexpr char CheckDiskAdvice[] = "  Den Datenträger prüfen lassen oder den Ordner auf einen anderen kopieren.";
#ifdef _WIN32
// A file that another program holds open is refused as no access, too.
inline constexpr char NoAccessAdvice[] = "  Das Programm schließen, das die Datei offen hält, oder um das Recht bitten.";
#else
inline constexpr char NoAccessAdvice[] = "  Den Besitzer der Datei um das Recht bitten, sie zu lesen und zu schreiben.";
#endif
inline constexpr char OpenFolderAdvice[] = "  Den Besitzer des Ordners um das Recht bitten, ihn zu öffnen.";
inline constexpr char WriteFolderAdvice[] = "  Den Besitzer des Ordners um das Schreibrecht bitten oder eine Kopie nehmen.";
inline constexpr char NameAFolderAdvice[] = "  Den Namen eines Ordners angeben, nicht den einer Datei.";
inline constexpr char MoveFolderAdvice[] = "  Den Ordner dieses Namens umbenennen oder an einen anderen Ort verschieben.";
inline constexpr char OptionLikeFolderAdvice[] = "  Einen Ordnernamen, der mit - beginnt, nach -- angeben.";
inline constexpr char ModesInTurnAdvice[] = "  Zuerst --check aufrufen und erst nach der Konversion --verify.";
inline constexpr char FileSizeLimitAdvice[] = "  Die Grenze der Dateigröße aufheben (ulimit -f unlimited) und neu starten.";
inline constexpr char FreeSpaceAdvice[] = "  Platz auf dem Datenträger schaffen und die Konversion neu starten.";
inline constexpr char WriteProtectionAdvice[] = "  Den Schreibschutz aufheben oder den Ordner auf ein anderes Laufwerk kopieren.";
inline constexpr char RestorePartRecordAdvice[] = "  Die Datei aus der Sicherung zurückholen und die Konversion neu starten.";
inline constexpr char RemoveNewNameAdvice[] = "  Die neue Datei entfernen oder umbenennen; die alte bleibt, wie sie ist.";
inline constexpr char RedirectOutputAdvice[] = "  Die Ausgabe in eine andere Datei umleiten.";
inline constexpr char RemoveLinkAdvice[] = "  Die Verknüpfung entfernen; die Konversion legt dann eine eigene Datei an.";
inline constexpr char WaitForOtherRunAdvice[] = "  Warten, bis die andere Konversion fertig ist, und dann neu starten.";
// The lock file of another user, which only that user (or one who may remove it) can remove.
inline constexpr char AskOwnerOfLockFileAdvice[] = "  %s bitten, %s zu entfernen, wenn keine Konversion läuft.";
inline constexpr char StopChangingAdvice[] = "  Das Programm beenden, das die alten Dateien ändert, und dann neu starten.";
inline constexpr char FreeQuotaAdvice[] = "  Platz im Speicherkontingent schaffen und die Konversion neu starten.";

// Counted things, for one and for any other number: "1 Byte", "2 Bytes".
inline constexpr char OneByte[] = " Byte";
inline constexpr char ManyBytes[] = " Bytes";
inline constexpr char OneRecord[] = " Datensatz";
inline constexpr char ManyRecords[] = " Datensätze";
// Pieces that several lines share.
inline constexpr char Indent[] = "  ";
inline constexpr char NameEnd[] = ": ";
inline constexpr char ListSeparator[] = ", ";

// The check (--check).
inline constexpr char OldFilesLine[] = "Alte Dateien:";
inline constexpr char NewFilesLine[] = "Neue Dateien:";
// "  D-VELT.DAT: 1234 Bytes, 2 Datensätze, dahinter 3 Bytes eines unvollständigen Datensatzes";
// a copied file: "  D-VELT.QEL: 1234 Bytes".
inline constexpr char OneByteAndMore[] = " Byte, ";
inline constexpr char ManyBytesAndMore[] = " Bytes, ";
inline constexpr char PartRecordStart[] = ", dahinter ";
inline constexpr char PartRecordEnd[] = " eines unvollständigen Datensatzes";
// Records with a text longer than its room, on lines of their own that fit 80 columns:
// "    5 davon mit zu langem Text: die Konversion kürzt ihn auf seinen Platz."
// "    Diese Datensätze nach der Konversion in Velt ansehen:"
// "    Nr. 3, 4, 9, 11, 16 und 2 weitere"
inline constexpr char OverlongTextsStart[] = "    ";
inline constexpr char OverlongTextsEnd[] = " davon mit zu langem Text: die Konversion kürzt ihn auf seinen Platz.";
inline constexpr char OverlongTextsLookLine[] = "    Diese Datensätze nach der Konversion in Velt ansehen:";
inline constexpr char OverlongNumbersStart[] = "    Nr. ";
inline constexpr char OverlongNumbersMoreStart[] = " und ";
inline constexpr char OverlongNumbersMoreEnd[] = " weitere";
// "  D-VELT.TEX: keine gewöhnliche Datei (FIFO oder Gerät), nicht gelesen"
inline constexpr char OldFileNotReadEnd[] = ": keine gewöhnliche Datei (FIFO oder Gerät), nicht gelesen";
// "  VELTTEXT.DAT: wird angelegt"
inline constexpr char NewFileCreated[] = "wird angelegt";
inline constexpr char NewFileWrittenAsItIs[] = "keine gewöhnliche Datei, wird beschrieben, wie sie ist";
inline constexpr char NewFileOverwritten[] = "wird überschrieben";
// An existing new file that the conversion compares before it writes: its own output, or kept.
inline constexpr char NewFileIsOwnOutput[] = "wird überschrieben (stammt aus dieser Konversion)";
inline constexpr char NewFileUnreadable[] = "kann nicht gelesen werden (wird nicht überschrieben)";
// "  VELTDATA.DAT: enthält andere Daten ab Datensatz 5, Byte 803 (wird nicht überschrieben)";
// a copied file: "... ab Byte 100 (...)".
inline constexpr char OtherDataFromStart[] = "enthält andere Daten ab ";
inline constexpr char OtherDataFromRecord[] = "Datensatz ";
inline constexpr char OtherDataFromByte[] = "Byte ";
inline constexpr char KeptEnd[] = " (wird nicht überschrieben)";
// Beside an old file that is not read: "  VELTREGS.DAT: enthält vielleicht andere Daten, D-VELT.RGS
// ist keine gewöhnliche Datei (wird nicht überschrieben)".
inline constexpr char MaybeOtherDataStart[] = "enthält vielleicht andere Daten, ";
inline constexpr char MaybeOtherDataEnd[] = " ist keine gewöhnliche Datei (wird nicht überschrieben)";
// A new name after the step at which the conversion would stop.
inline constexpr char NewFileNotReached[] = "wird nicht erreicht";
// "Speicherplatz: 40 KiB nötig, 72 GiB frei"; too little: "Speicherplatz: 40 KiB nötig, nur 12 KiB frei".
inline constexpr char SpaceLineStart[] = "Speicherplatz: ";
inline constexpr char SpaceEnough[] = " nötig, ";
inline constexpr char SpaceTooLittle[] = " nötig, nur ";
inline constexpr char SpaceLineEnd[] = " frei";
// An amount: "1 Byte", "1023 Bytes", "40 KiB", "72 GiB".
inline constexpr char StorageAmount[] = "%llu %s";
inline constexpr const char* StorageUnits[] = {"Bytes", "KiB", "MiB", "GiB"};
inline constexpr char OneStorageByte[] = "Byte";
inline constexpr char ConversionPossibleLine[] = "Konversion möglich";
// Where an old file's data cannot be measured (a FIFO) under a file-size limit: "Konversion
// möglich, wenn die Daten aus D-VELT.DAT unter die Dateigrößengrenze passen".
inline constexpr char ConversionPossibleIfStart[] = "Konversion möglich, wenn die Daten aus ";
inline constexpr char ConversionPossibleIfEnd[] = " unter die Dateigrößengrenze passen";
// Where the file-size limit and the full disk fall within one block: "... mit Fehlernummer 101
// oder 28 scheitern".
inline constexpr char EitherNumber[] = " oder ";
inline constexpr char ConversionWouldAbortLine[] = "Konversion würde abbrechen";
// "Konversion würde mit Fehlernummer 28 scheitern"
inline constexpr char ConversionWouldFailStart[] = "Konversion würde mit Fehlernummer ";
inline constexpr char ConversionWouldFailEnd[] = " scheitern";

// The verification (--verify), each line after the new file's name.
// "VELTDATA.DAT weicht ab: Datensatz 3, Byte 1000"; a copied file: "VELTQUEL.DAT weicht ab: Byte 7".
inline constexpr char DiffersStart[] = " weicht ab: ";
inline constexpr char DiffersRecord[] = "Datensatz ";
inline constexpr char DiffersByte[] = "Byte ";
// "VELTDATA.DAT ist zu kurz um 2 Datensätze", or in bytes where they are no whole records.
inline constexpr char TooShortBy[] = " ist zu kurz um ";
inline constexpr char TooLongBy[] = " ist zu lang um ";
// "VELTDATA.DAT stimmt nicht: D-VELT.DAT endet mit einem unvollständigen Datensatz (3 Bytes),
// die Konversion ist nicht vollständig"
inline constexpr char IncompleteStart[] = " stimmt nicht: ";
inline constexpr char IncompleteOldFile[] = " endet mit einem unvollständigen Datensatz (";
inline constexpr char IncompleteEnd[] = "), die Konversion ist nicht vollständig";
// "VELTDATA.DAT stimmt (2 Datensätze)"; a copied file: "VELTQUEL.DAT stimmt (1234 Bytes)".
inline constexpr char AgreesStart[] = " stimmt (";
inline constexpr char OneByteEnd[] = " Byte)";
inline constexpr char ManyBytesEnd[] = " Bytes)";
inline constexpr char OneRecordEnd[] = " Datensatz)";
inline constexpr char ManyRecordsEnd[] = " Datensätze)";
inline constexpr char NewFileNotRegular[] = " ist keine gewöhnliche Datei";
inline constexpr char NewFileMissing[] = " fehlt";
// "D-VELT.RGS ist keine gewöhnliche Datei (FIFO oder Gerät), nicht gelesen"
inline constexpr char VerifiedOldFileNotRead[] = " ist keine gewöhnliche Datei (FIFO oder Gerät), nicht gelesen";
inline constexpr char AllAgreeLine[] = "Alle neuen Dateien stimmen";
// "1 neue Datei stimmt nicht", "2 neue Dateien stimmen nicht", "9 neue Dateien fehlen",
// "1 neue Datei fehlt, 2 stimmen nicht": the missing first, then the differing.
inline constexpr char OneNewFile[] = " neue Datei ";
inline constexpr char ManyNewFiles[] = " neue Dateien ";
inline constexpr char OneMissing[] = "fehlt";
inline constexpr char ManyMissing[] = "fehlen";
inline constexpr char OneDiffers[] = "stimmt nicht";
inline constexpr char ManyDiffer[] = "stimmen nicht";

// The export (--export): "  Einträge.csv: 23 Datensätze, 2 Texte auf ihren Platz gekürzt", the
// files not exported, and "Export abgeschlossen: Archiv/Export".
inline constexpr char OneTextCut[] = " Text auf seinen Platz gekürzt";
inline constexpr char ManyTextsCut[] = " Texte auf ihren Platz gekürzt";
// A file of more rows than a spreadsheet shows, its header row counted:
// "  Index.csv: 3355444 Zeilen, mehr als eine Tabellenkalkulation zeigt (1048576)".
inline constexpr char MoreRowsThanShown[] = " Zeilen, mehr als eine Tabellenkalkulation zeigt (";
inline constexpr char MoreRowsThanShownEnd[] = ")";
inline constexpr char NotExportedStart[] = "  Nicht exportiert (Aufbau unbekannt): ";
inline constexpr char ExportEndLineStart[] = "Export abgeschlossen: ";
// The header rows of the spreadsheet files: the record number's column, then one title per
// field of the kind, in the order of its fields; a numbered title is followed by the field's
// ordinal ("Zahl 1").
inline constexpr char RecordNumberTitle[] = "Nr";
inline constexpr const char* EntryTextTitles[] = {"Kurztext", "Langtext"};
inline constexpr char EntryNumberTitle[] = "Zahl";
inline constexpr const char* NoteTextTitles[] = {"Text"};
inline constexpr const char* IndexNumberTitles[] = {"Erster Wert", "Zweiter Wert"};
inline constexpr const char* FreeNumberTitles[] = {"Wert"};

// The end of a run where a person watches: the wait for Enter (POSIX, after a failure) or for a
// key (Windows, in a console window of the program's own).
inline constexpr char WaitPrompt[] = "  Zum Beenden die Eingabetaste drücken";
// Windows: the title of the program's own console window once the run is over, around the
// program's path: "(Inactive C:\...\veltconv.exe)".
inline constexpr char InactiveTitleStart[] = "(Inactive ";
inline constexpr char InactiveTitleEnd[] = ")";

// --help and --version. Help, the manual pages (doc/), the Windows texts (packaging/windows/)
// and the README say the same: they change together.
// How many data files the help texts count in words ("the nine data files", "die neun
// Datendateien", "all nine agree"); run/steps.cpp checks it against the step table.
inline constexpr int DataFilesCountedInHelp = 9;
inline constexpr const char* EnglishHelp[] = {
    "Usage: veltconv [--] [FOLDER...]",
#ifdef _WIN32
    "       veltconv --help | -h | /?",
#else
    "       veltconv --help | -h",
#endif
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
    "console.",
    "",
    "  FOLDER      an archive folder; all folders are checked before the first is",
    "              converted, and a name that leads to no folder ends the program",
    "              at once, touching nothing",
    "  --          every argument after it is a folder, even one that begins with -",
    "  --check     check every file and say whether the conversion would succeed or",
    "              with which error number it would stop; changes no file",
    "  --verify    compare the new files with what the old files give: 0 when all",
    "              nine agree, 104 when one is missing or differs; writes nothing",
    "  --export    write the entries, notes and both indexes of the new files as",
    "              spreadsheet files (CSV) into the folder Export of the archive",
    "              folder; changes no old or new file",
    "  --overwrite write over new files that hold data the old files do not give",
#ifdef _WIN32
    "              (work done with release 5.1; also /overwrite); with --check,",
    "              check that conversion",
#else
    "              (work done with release 5.1); with --check, check that",
    "              conversion",
#endif
    "              or, with --export, replace export files that hold other data",
    "  --help, -h  show this text; changes no file",
    "  --version   show the version; changes no file",
    "",
#ifdef _WIN32
    "README.txt beside the program tells all (in German: LIESMICH.txt).",
#else
    "The manual page tells all: man veltconv",
#endif
};

inline constexpr const char* GermanHelp[] = {
    "Aufruf: veltconv [--] [ORDNER...]",
#ifdef _WIN32
    "        veltconv --help | -h | /?",
#else
    "        veltconv --help | -h",
#endif
    "        veltconv --check | --verify [--] [ORDNER...]",
    "        veltconv --overwrite [--check] [--] [ORDNER...]",
    "        veltconv --export [--overwrite] [--] [ORDNER...]",
    "        veltconv --version",
    "",
    "Konvertiert die neun Datendateien eines Velt-Archivs (D-VELT.INX, D-VELT.DAT",
    "und die übrigen) in die neun Dateien, die Version 5.1 von Velt liest",
    "(VELTINX.DAT und die übrigen): in jedem angegebenen ORDNER nacheinander,",
    "sonst im aktuellen Ordner. Am besten in einer Kopie des Archivordners",
    "arbeiten. Alte Namen werden in jeder Groß- und Kleinschreibung gefunden. Die",
    "alten Dateien werden nur gelesen. Neue Dateien aus einem früheren Lauf werden",
    "überschrieben; sobald mit den neuen Dateien gearbeitet wurde, behält ein",
    "neuer Lauf sie und endet mit Fehlernummer 106, außer mit --overwrite. Jeder",
    "Schritt wird auf der Konsole gemeldet.",
    "",
    "  ORDNER      ein Archivordner; alle Ordner werden geprüft, bevor der erste",
    "              konvertiert wird, und ein Name, der zu keinem Ordner führt,",
    "              beendet das Programm sofort, ohne etwas zu verändern",
    "  --          jedes Argument danach ist ein Ordner, auch eines, das mit -",
    "              beginnt",
    "  --check     jede Datei prüfen und sagen, ob die Konversion gelänge oder mit",
    "              welcher Fehlernummer sie abbrechen würde; ändert keine Datei",
    "  --verify    die neuen Dateien mit dem vergleichen, was die alten ergeben:",
    "              0, wenn alle neun stimmen, 104, wenn eine fehlt oder abweicht;",
    "              schreibt nichts",
    "  --export    Einträge, Notizen und beide Indexe der neuen Dateien als",
    "              Tabellendateien (CSV) in den Ordner Export des Archivordners",
    "              schreiben; ändert keine alte oder neue Datei",
    "  --overwrite auch neue Dateien überschreiben, die Daten enthalten, die die",
#ifdef _WIN32
    "              alten nicht ergeben (Arbeit mit Velt 5.1; auch /overwrite);",
    "              mit --check diese Konversion prüfen",
#else
    "              alten nicht ergeben (Arbeit mit Velt 5.1); mit --check diese",
    "              Konversion prüfen",
#endif
    "              oder, mit --export, Exportdateien ersetzen, die andere Daten",
    "              enthalten",
    "  --help, -h  diesen Text zeigen; ändert keine Datei",
    "  --version   die Version zeigen; ändert keine Datei",
    "",
#ifdef _WIN32
    "Alles Weitere steht in LIESMICH.txt neben dem Programm (englisch: README.txt).",
#else
    "Alles Weitere steht in der Handbuchseite: man veltconv",
#endif
};

// "veltconv 1.0.0": the version is the project's (CMakeLists.txt), which only texts.cpp is given.
extern const char VersionLine[];
inline constexpr char EnglishCopyrightLine[] = VELT_TEXT_COPYRIGHT;
inline constexpr char GermanCopyrightLine[] = VELT_TEXT_GERMAN_COPYRIGHT;
inline constexpr const char* EnglishLicence[] = {
    "Licence MIT <https://opensource.org/licenses/MIT>: free software.",
    "There is NO WARRANTY, to the extent permitted by law.",
};
inline constexpr const char* GermanLicence[] = {
    "Lizenz MIT <https://opensource.org/licenses/MIT>: freie Software.",
    "Es gibt KEINE GARANTIE, soweit das Gesetz es zulässt.",
};

}  // namespace velt::texts
