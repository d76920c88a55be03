#include "run/arguments.h"

#include <cstring>
#include <string>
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

// On Windows every option has its slash form, the custom there: /WORD in any letter case, where
// WORD is an option's name (/check, /Verify, /H, /help). It is read as that option's spelling
// with dashes; the rest of the line decides whether that is an option. A slash argument that
// names no option stays what it was, a folder.
std::string dashedForm(const char* argument) {
#ifdef _WIN32
  const std::string_view given = argument;
  if (given.size() < 2 || given[0] != '/') return argument;
  std::string dashed = given.size() == 2 ? "-" : "--";
  for (const char c : given.substr(1)) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return argument;
    dashed += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return dashed;
#else
  return argument;
#endif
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
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string spelled = dashedForm(argv[i]);
    const std::string_view argument = spelled;
    const bool slashForm = argv[i][0] == '/';
    if (optionsEnded) {
      arguments.folders.push_back(argv[i]);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (isHelp(argument)) {
      help = true;
    } else if (argument == "--version") {
      version = true;
    } else if (argument == "--check") {
      check = true;
    } else if (argument == "--verify") {
      verify = true;
    } else if (argument.starts_with('-') && !slashForm) {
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
