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
// This header includes only the help's and the resource's texts, so that every folder may read it.
#pragma once

#include "console/resource_texts.h"
#include "console/help_texts.h"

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
// For a person reading standard error, after the abort lines, two lines, the folder's name on
// the first: "  Im Ordner /home/anna/Archiv fehlt D-VELT.INX oder ist nicht lesbar." and
// "  veltconv --check zeigt jede Datei." (Windows: "... veltconv.exe /check zeigt mehr.")
inline constexpr char AbortAdviceStart[] = "  Im Ordner ";
inline constexpr char AbortAdviceEnd[] = " fehlt D-VELT.INX oder ist nicht lesbar.";
#ifdef _WIN32
// Double-clicked where the program was unpacked, a likely first try: the folder goes on the program.
inline constexpr char AbortAdviceNextLine[] = "  Den Archivordner auf veltconv.exe ziehen; veltconv.exe /check zeigt mehr.";
#else
inline constexpr char AbortAdviceNextLine[] = "  veltconv --check zeigt jede Datei.";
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
// Where a person reads it, the advice names the help.
inline constexpr char UnknownOptionCause[] = "unbekannte Option";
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
inline constexpr char HoldsOtherDataCause[] = "enthält andere Daten (--overwrite verschiebt sie)";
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
// A new file changed, replaced or made between the comparison and its step, which the step keeps:
// "  VELTDATA.DAT: änderte sich nach dem Vergleich (wird nicht überschrieben)".
inline constexpr char ChangedSinceComparisonCause[] = "änderte sich nach dem Vergleich (wird nicht überschrieben)";

// Files kept aside. The folder that keeps them: this, then the local time as JJJJ-MM-TT-hhmmss
// ("Sicherung-2027-01-04-051607", then "-2", "-3" where the name exists).
inline constexpr char KeepFolderPrefix[] = "Sicherung-";
// After the banner, for each existing new file that --overwrite moves aside at its step:
// "  VELTDATA.DAT wird verschoben nach Sicherung-2027-01-04-051607"
inline constexpr char MovedAsideLine[] = "  %s wird verschoben nach %s";
// Where a person at the terminal reads the 106 report, in place of the wait for Enter; the answer
// follows on the same line.
inline constexpr char ConvertAnewQuestion[] =
    "  Neu konvertieren? Geänderte Dateien kommen in einen Sicherungsordner. [j/N]";
// Windows: the question box, below the report, naming the file and the folder:
// "Neu konvertieren?\n\nJa: VELTDATA.DAT kommt in einen Sicherungsordner Sicherung-... in
// C:\Archiv, dann wird neu konvertiert.\nNein: Es wird nichts geändert."
inline constexpr char ConvertAnewBox[] =
    "Neu konvertieren?\n\nJa: %s kommt in einen Sicherungsordner Sicherung-... in %s, dann wird neu konvertiert.\n"
    "Nein: Es wird nichts geändert.";
inline constexpr char ConvertAnewBoxTitle[] = "veltconv";
// Where a person reads standard error but cannot be asked: nothing was changed, and the command
// that converts anew, keeping what it would write over:
// "  Nichts wurde geändert. Neu konvertieren, geänderte Dateien bleiben in einem"
// "  Sicherungsordner erhalten:"
// "  veltconv --overwrite 'Mein Archiv'"
inline constexpr char ConvertAnewHint[] =
    "  Nichts wurde geändert. Neu konvertieren, geänderte Dateien bleiben in einem\n"
    "  Sicherungsordner erhalten:\n";
// After the check's verdict 106, at a terminal, before the same command:
// "  Mit --overwrite kommen geänderte Dateien in einen Sicherungsordner:"
inline constexpr char CheckWayOnHint[] = "  Mit --overwrite kommen geänderte Dateien in einen Sicherungsordner:\n";
#ifdef _WIN32
// The program is started in the archive folder, in a command prompt opened there.
inline constexpr char ConvertAnewCommandLine[] = "  In einer Eingabeaufforderung in diesem Ordner: veltconv.exe --overwrite";
#else
// "  veltconv --overwrite 'Mein Archiv'", the folder as it was given, quoted for the shell.
inline constexpr char ConvertAnewCommandStart[] = "  veltconv --overwrite";
// Where the folder's name holds characters the console does not show.
inline constexpr char ConvertAnewInTheFolder[] = "  veltconv --overwrite (im Archivordner aufrufen)";
#endif

// --export where the new files it reads are missing (the folder was never converted): the
// command that converts it first, the folder as it was given, quoted for the shell.
#ifdef _WIN32
inline constexpr char ConvertFirstLine[] = "  Zuerst konvertieren: den Ordner auf veltconv.exe ziehen, dann exportieren.";
#else
// "  Zuerst konvertieren: veltconv 'Mein Archiv'"
inline constexpr char ConvertFirstStart[] = "  Zuerst konvertieren: veltconv";
inline constexpr char ConvertFirstInTheFolder[] = "  Zuerst konvertieren: veltconv (im Archivordner aufrufen)";
#endif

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
inline constexpr char WriteFolderAdvice[] = "  Den Besitzer des Ordners um Schreibrecht bitten oder in einer Kopie arbeiten.";
inline constexpr char NameAFolderAdvice[] = "  Den Namen eines Ordners angeben, nicht den einer Datei.";
inline constexpr char MoveFolderAdvice[] = "  Den Ordner dieses Namens umbenennen oder an einen anderen Ort verschieben.";
// The help, and a folder whose name begins with "-" given with the folder it is in.
#ifdef _WIN32
inline constexpr char OptionLikeFolderAdvice[] = "  Hilfe: veltconv.exe /?; einen Ordner namens -alt als .\\-alt angeben.";
#else
inline constexpr char OptionLikeFolderAdvice[] = "  Hilfe: veltconv --help; einen Ordner namens -alt als ./-alt angeben.";
#endif
inline constexpr char ModesInTurnAdvice[] = "  Zuerst --check aufrufen und erst nach der Konversion --verify.";
inline constexpr char FileSizeLimitAdvice[] = "  Die Grenze der Dateigröße aufheben (ulimit -f unlimited) und neu starten.";
inline constexpr char FreeSpaceAdvice[] = "  Speicherplatz auf dem Datenträger freigeben und die Konversion neu starten.";
inline constexpr char WriteProtectionAdvice[] = "  Den Schreibschutz aufheben oder den Ordner auf ein anderes Laufwerk kopieren.";
inline constexpr char RestorePartRecordAdvice[] = "  Die Datei aus der Sicherung zurückholen und die Konversion neu starten.";
inline constexpr char RemoveNewNameAdvice[] = "  Die neue Datei entfernen oder umbenennen; die alte bleibt, wie sie ist.";
inline constexpr char RedirectOutputAdvice[] = "  Die Ausgabe in eine andere Datei umleiten.";
inline constexpr char RemoveLinkAdvice[] = "  Die Verknüpfung entfernen; die Konversion legt dann eine eigene Datei an.";
inline constexpr char WaitForOtherRunAdvice[] = "  Warten, bis die andere Konversion fertig ist, und dann neu starten.";
// The lock file of another user, which only that user (or one who may remove it) can remove.
inline constexpr char AskOwnerOfLockFileAdvice[] = "  %s bitten, %s zu entfernen, wenn keine Konversion läuft.";
inline constexpr char StopChangingAdvice[] = "  Das Programm beenden, das die alten Dateien ändert, und dann neu starten.";
inline constexpr char FreeQuotaAdvice[] = "  Speicherplatz im Kontingent freigeben und die Konversion neu starten.";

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
// "  D-VELT.DAT: 1234 Bytes, 2 Datensätze und 3 Bytes eines weiteren", the last an incomplete
// record; a copied file: "  D-VELT.QEL: 1234 Bytes".
inline constexpr char OneByteAndMore[] = " Byte, ";
inline constexpr char ManyBytesAndMore[] = " Bytes, ";
inline constexpr char PartRecordStart[] = " und ";
inline constexpr char PartRecordEnd[] = " eines weiteren";
// Records with a text longer than its field, on lines of their own that fit 80 columns:
// "    5 davon mit zu langem Text: die Konversion kürzt ihn auf die Feldlänge"
// "    Diese Datensätze nach der Konversion in Velt ansehen:"
// "    Nr. 3, 4, 9, 11, 16 und 2 weitere"
inline constexpr char OverlongTextsStart[] = "    ";
inline constexpr char OverlongTextsEnd[] = " davon mit zu langem Text: die Konversion kürzt ihn auf die Feldlänge";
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
inline constexpr char NewFileUnreadable[] = "kann nicht gelesen werden, bleibt erhalten";
// --check --overwrite: such files are moved into the Sicherung- folder at their steps.
inline constexpr char NewFileUnreadableMoved[] = "kann nicht gelesen werden, wird verschoben";
inline constexpr char OtherDataMovedFromStart[] = "wird verschoben, weicht ab ";
inline constexpr char MaybeOtherDataMovedStart[] = "wird verschoben, da ";
// "  VELTDATA.DAT: bleibt erhalten, weicht ab Datensatz 5, Byte 803 ab"; a copied file:
// "... weicht ab Byte 100 ab".
inline constexpr char OtherDataFromStart[] = "bleibt erhalten, weicht ab ";
inline constexpr char OtherDataFromRecord[] = "Datensatz ";
inline constexpr char OtherDataFromByte[] = "Byte ";
inline constexpr char OtherDataFromEnd[] = " ab";
// Beside an old file that is not read: "  VELTREGS.DAT: bleibt erhalten, da D-VELT.RGS nicht
// gelesen wird".
inline constexpr char MaybeOtherDataStart[] = "bleibt erhalten, da ";
inline constexpr char MaybeOtherDataEnd[] = " nicht gelesen wird";
// A new name after the step at which the conversion would stop.
inline constexpr char NewFileNotReached[] = "wird nicht geschrieben (die Konversion endet vorher)";
// Every new name but the kept ones of a conversion that keeps a file before its first step.
inline constexpr char NewFileNotWrittenBefore106[] = "wird nicht geschrieben (die Konversion endet vorher mit 106)";
// "Speicherplatz: 40 KiB nötig, 72 GiB frei"; too little: "Speicherplatz: 40 KiB nötig, nur 12 KiB frei";
// where no block is needed (a conversion that stops at its first create): "Speicherplatz: nichts
// nötig, 72 GiB frei".
inline constexpr char SpaceLineStart[] = "Speicherplatz: ";
inline constexpr char NothingNeeded[] = "nichts";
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
// "VELTDATA.DAT stimmt nicht: D-VELT.DAT endet mitten in einem Datensatz": the conversion
// stopped there (the check shows how many bytes of it there are).
inline constexpr char IncompleteStart[] = " stimmt nicht: ";
inline constexpr char IncompleteOldFile[] = " endet mitten in einem Datensatz";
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

// The export (--export): "  Einträge.csv: 23 Datensätze, 2 Texte auf die Feldlänge gekürzt", the
// files not exported, their names on a line of their own ("    VELTFAST.DAT, ..."), and
// "Export abgeschlossen: Archiv/Export".
inline constexpr char OneTextCut[] = " Text auf die Feldlänge gekürzt";
inline constexpr char ManyTextsCut[] = " Texte auf die Feldlänge gekürzt";
// A file of more rows than a spreadsheet shows, its header row counted:
// "  Index.csv: 3355444 Zeilen, mehr als eine Tabellenkalkulation zeigt (1048576)".
inline constexpr char MoreRowsThanShown[] = " Zeilen, mehr als eine Tabellenkalkulation zeigt (";
inline constexpr char MoreRowsThanShownEnd[] = ")";
inline constexpr char NotExportedLine[] = "  Nicht exportiert (Aufbau unbekannt):";
inline constexpr char NotExportedNamesStart[] = "    ";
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

}  // namespace velt::texts
