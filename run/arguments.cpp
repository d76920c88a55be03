#include "run/arguments.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "os/os.h"
#include "run/refusal.h"

namespace velt {

namespace {

// The texts are UTF-8; the console seam writes them as the host's reader expects.
constexpr const char* EnglishHelp[] = {
    "Usage: veltconv [--] [FOLDER...]",
#ifdef _WIN32
    "       veltconv --help | -h | /?",
#else
    "       veltconv --help | -h",
#endif
    "       veltconv --check | --verify [--] [FOLDER...]",
    "       veltconv --export [--overwrite] [--] [FOLDER...]",
    "       veltconv --version",
    "",
    "Converts the nine data files of a Velt archive (D-VELT.INX, D-VELT.DAT and the",
    "others) into the nine files that release 5.1 of Velt reads (VELTINX.DAT and the",
    "others): in each FOLDER in turn, or in the current directory when none is given.",
    "Work in a copy of the archive folder. Old names are found in any letter case.",
    "The old files are only read; new files of the same names are overwritten",
    "without asking. Every stage is reported on the console.",
    "",
    "  FOLDER      an archive folder; all folders are checked before the first is",
    "              converted, and a name that leads to no folder ends the program",
    "              at once, touching nothing",
    "  --          every argument after it is a folder, even one that begins with -",
    "  --check     say what a conversion would meet and with which status it would",
    "              end, changing no file",
    "  --verify    compare the new files with what the old files give: 0 when all",
    "              nine agree, 104 when one differs or is missing; writes nothing",
#ifdef _WIN32
    "  --export, /export",
    "              write the entries, notes and both indexes of the new files as",
#else
    "  --export    write the entries, notes and both indexes of the new files as",
#endif
    "              spreadsheet files (CSV) into the folder Export of the archive",
    "              folder, changing no old or new file",
    "  --overwrite with --export: replace export files that hold other data (a",
    "              spreadsheet saved over them); without it they are kept (106)",
    "  --help, -h  show this text and end, touching no file",
    "  --version   show the version and end, touching no file",
    "",
#ifdef _WIN32
    "README.txt beside the program tells all (in German: LIESMICH.txt).",
#else
    "The manual page tells all: man veltconv",
#endif
};

constexpr const char* GermanHelp[] = {
    "Aufruf: veltconv [--] [ORDNER...]",
#ifdef _WIN32
    "        veltconv --help | -h | /?",
#else
    "        veltconv --help | -h",
#endif
    "        veltconv --check | --verify [--] [ORDNER...]",
    "        veltconv --export [--overwrite] [--] [ORDNER...]",
    "        veltconv --version",
    "",
    "Wandelt die neun Datendateien eines Velt-Archivs (D-VELT.INX, D-VELT.DAT und",
    "die \xC3\xBC" "brigen) in die neun Dateien um, die Version 5.1 von Velt liest",
    "(VELTINX.DAT und die \xC3\xBC" "brigen): in jedem ORDNER nacheinander, ohne ORDNER",
    "im aktuellen Verzeichnis. Am besten in einer Kopie des Archivordners arbeiten.",
    "Alte Namen werden in jeder Gro\xC3\x9F- und Kleinschreibung gefunden. Die alten",
    "Dateien werden nur gelesen; neue Dateien gleichen Namens werden ohne R\xC3\xBC" "ckfrage",
    "\xC3\xBC" "berschrieben. Jeder Schritt wird auf der Konsole gemeldet.",
    "",
    "  ORDNER      ein Archivordner; alle Ordner werden gepr\xC3\xBC" "ft, bevor der erste",
    "              umgewandelt wird, und ein Name, der zu keinem Ordner f\xC3\xBChrt,",
    "              beendet das Programm sofort, ohne etwas anzufassen",
    "  --          jedes Argument danach ist ein Ordner, auch eines, das mit -",
    "              beginnt",
    "  --check     sagen, was eine Umwandlung vorf\xC3\xA4nde und mit welchem Status sie",
    "              enden w\xC3\xBCrde, ohne eine Datei zu \xC3\xA4ndern",
    "  --verify    die neuen Dateien mit dem vergleichen, was die alten ergeben: 0,",
    "              wenn alle neun stimmen, 104, wenn eine abweicht oder fehlt;",
    "              schreibt nichts",
#ifdef _WIN32
    "  --export, /export",
    "              Eintr\xC3\xA4ge, Notizen und beide Indexe der neuen Dateien als",
#else
    "  --export    Eintr\xC3\xA4ge, Notizen und beide Indexe der neuen Dateien als",
#endif
    "              Tabellendateien (CSV) in den Ordner Export des Archivordners",
    "              schreiben, ohne eine alte oder neue Datei zu \xC3\xA4ndern",
    "  --overwrite mit --export: Exportdateien ersetzen, die andere Daten enthalten",
    "              (eine dar\xC3\xBC" "ber gespeicherte Tabelle); ohne bleiben sie (106)",
    "  --help, -h  diesen Text zeigen und enden, ohne eine Datei anzufassen",
    "  --version   die Version zeigen und enden, ohne eine Datei anzufassen",
    "",
#ifdef _WIN32
    "Alles Weitere steht in LIESMICH.txt neben dem Programm (englisch: README.txt).",
#else
    "Alles Weitere steht in der Handbuchseite: man veltconv",
#endif
};

constexpr const char* VersionLine = "veltconv " VELTCONV_VERSION;
constexpr const char* CopyrightLine = "Copyright 2026 the veltconv authors";
constexpr const char* EnglishLicence[] = {
    "Licence MIT <https://opensource.org/licenses/MIT>: free software.",
    "There is NO WARRANTY, to the extent permitted by law.",
};
constexpr const char* GermanLicence[] = {
    "Lizenz MIT <https://opensource.org/licenses/MIT>: freie Software.",
    "Es gibt KEINE GARANTIE, soweit das Gesetz es zul\xC3\xA4sst.",
};

bool isExport(std::string_view argument) {
#ifdef _WIN32
  if (argument == "/export") return true;
#endif
  return argument == "--export";
}

bool isHelp(std::string_view argument) {
#ifdef _WIN32
  if (argument == "/?") return true;
#endif
  return argument == "--help" || argument == "-h";
}

// A reader that has gone wants no more: the answer ends there, quietly.
void writeAnswer(const char* line) {
  const os::Error error = os::writeAnswerLine(line, std::strlen(line));
  if (error.number == BrokenPipe && error.hostCode == 0) os::endRun(CompleteStatus);
  if (error) refuseAnswer(error);
}

template <std::size_t Count>
void writeAnswer(const char* const (&lines)[Count]) {
  for (const char* line : lines) writeAnswer(line);
}

[[noreturn]] void endAnswer() {
  const os::Error error = os::closeAnswer();
  if (error && !(error.number == BrokenPipe && error.hostCode == 0)) refuseAnswer(error);
  os::endRun(CompleteStatus);
}

}  // namespace

Arguments readArguments(int argc, const char* const argv[]) {
  Arguments arguments;
  bool help = false;
  bool version = false;
  bool check = false;
  bool verify = false;
  // Where the first --export and the first --check or --verify stand.
  int exportAt = 0;
  int otherModeAt = 0;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (optionsEnded) {
      arguments.folders.push_back(argv[i]);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (isHelp(argument)) {
      help = true;
    } else if (argument == "--version") {
      version = true;
    } else if (argument == "--check" || argument == "--verify") {
      (argument == "--check" ? check : verify) = true;
      if (otherModeAt == 0) otherModeAt = i;
    } else if (isExport(argument)) {
      if (exportAt == 0) exportAt = i;
    } else if (argument == "--overwrite") {
      arguments.overwrite = true;
    } else if (argument.starts_with('-')) {
      if (arguments.unknownOption == nullptr) arguments.unknownOption = argv[i];
    } else {
      arguments.folders.push_back(argv[i]);
    }
  }
  if (help) {
    arguments.action = Action::ShowHelp;
  } else if (version) {
    arguments.action = Action::ShowVersion;
  } else if (arguments.unknownOption != nullptr) {
    arguments.action = Action::RefuseOption;
  } else if (check && verify) {
    arguments.action = Action::RefuseModes;
  } else if (exportAt != 0 && otherModeAt != 0) {
    arguments.action = Action::RefuseExportWithMode;
    arguments.earlierMode = argv[std::min(exportAt, otherModeAt)];
    arguments.laterMode = argv[std::max(exportAt, otherModeAt)];
  } else if (exportAt != 0) {
    arguments.action = Action::Export;
  } else if (check) {
    arguments.action = Action::Check;
  } else if (verify) {
    arguments.action = Action::Verify;
  }
  return arguments;
}

void showHelp() {
  if (os::userReadsGerman()) {
    writeAnswer(GermanHelp);
  } else {
    writeAnswer(EnglishHelp);
  }
  endAnswer();
}

void showVersion() {
  writeAnswer(VersionLine);
  writeAnswer(CopyrightLine);
  if (os::userReadsGerman()) {
    writeAnswer(GermanLicence);
  } else {
    writeAnswer(EnglishLicence);
  }
  endAnswer();
}

}  // namespace velt
