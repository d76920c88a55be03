// The words of --help and --version, in both languages: part of the program's words
// (console/texts.h), kept in a file of their own for their length.
#pragma once

#include "console/resource_texts.h"

namespace velt::texts {

// --help and --version. Help, the manual pages (doc/), the Windows texts (packaging/windows/)
// and the README say the same: they change together.
// How many data files the help texts count in words ("the nine data files", "die neun
// Datendateien", "all nine agree"); run/steps.cpp checks it against the step table.
inline constexpr int DataFilesCountedInHelp = 9;
// One element per console line, without a line end; an empty string is a blank line. There is no
// null at the end, so a reader takes the count from the array's type. Keep the comma after each
// element: without it the compiler silently joins two neighbouring lines into one. Each #ifdef
// swaps exactly one element for one, and the --overwrite entry ends inside such a pair, so a
// change to its last words has to be made in both branches. The descriptions start at column 15,
// one space after --overwrite, the longest option; no line is wider than 80 columns.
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
#ifdef _WIN32
    "              hold other data in the same way (also /overwrite)",
#else
    "              hold other data in the same way",
#endif
    "  --help, -h  show this text",
    "  --version   show the version",
    "",
#ifdef _WIN32
    "README.txt beside the program tells all (in German: LIESMICH.txt).",
#else
    "The manual page tells all: man veltconv",
#endif
};

// The German counterpart of EnglishHelp, with the same order of usage lines, introduction, options
// and closing pointer, but broken into lines independently, so the two cannot be matched by index.
// The usage lines are indented by eight spaces instead of seven, because "Aufruf: " is one
// character longer than "Usage: ". Umlauts and ß take two bytes in UTF-8 but one column, so
// measure a line's width in characters, not bytes. The number nine stands in three places here, as
// in the English text, and the error numbers 104 and 106 are plain text too: no constant updates
// them.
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
    "  --check     vorher prüfen, ohne eine Datei zu ändern: ob die Konversion",
    "              gelänge oder mit welcher Fehlernummer sie enden würde",
    "  --verify    nachher nachprüfen, ohne etwas zu schreiben, ob die neuen",
    "              Dateien stimmen: 0, wenn alle neun stimmen, 104, wenn eine",
    "              fehlt oder abweicht",
    "  --export    Einträge, Notizen und beide Indexe der neuen Dateien als",
    "              Tabellendateien (CSV) in den Ordner Export des Archivordners",
    "              schreiben, ohne eine alte oder neue Datei zu ändern",
    "  --overwrite neu konvertieren, wo neue Dateien Daten enthalten, die die alten",
    "              nicht ergeben (Arbeit mit Velt 5.1): jede solche Datei wird",
    "              zuerst in einen Sicherungsordner Sicherung-... im Archivordner",
    "              verschoben; mit --check die Dateien nennen, die verschoben",
    "              würden; mit --export Exportdateien mit anderen Daten ebenso",
#ifdef _WIN32
    "              verschieben (auch /overwrite)",
#else
    "              verschieben",
#endif
    "  --help, -h  diesen Text zeigen",
    "  --version   die Version zeigen",
    "",
#ifdef _WIN32
    "Alles Weitere steht in LIESMICH.txt neben dem Programm (englisch: README.txt).",
#else
    "Alles Weitere steht in der Handbuchseite: man veltconv",
#endif
};

// "veltconv 1.0.0": the version is the project's (CMakeLists.txt), which only texts.cpp is given.
extern const char VersionLine[];
// The text comes from a macro because the Windows version resource shows the same string and its
// compiler reads only #define strings. An edit to the macro therefore changes both places. It has
// to remain a string literal, as a char array can be initialised from nothing else of that kind.
inline constexpr char EnglishCopyrightLine[] = VELT_TEXT_COPYRIGHT;
inline constexpr char GermanCopyrightLine[] = VELT_TEXT_GERMAN_COPYRIGHT;
// Two console lines, laid out like the help: one element each, no line end, no null after the
// last. The warranty sentence is an element of its own, so printing only the first element would
// drop it.
inline constexpr const char* EnglishLicence[] = {
    "Licence MIT <https://opensource.org/licenses/MIT>: free software.",
    "There is NO WARRANTY, to the extent permitted by law.",
};
// The same two statements in the same order as EnglishLicence; a change to the licence has to be
// made in both. The text is UTF-8, not plain ASCII.
inline constexpr const char* GermanLicence[] = {
    "Lizenz MIT <https://opensource.org/licenses/MIT>: freie Software.",
    "Es gibt KEINE GARANTIE, soweit das Gesetz es zulässt.",
};

}  // namespace velt::texts
