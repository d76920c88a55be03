#include "run/arguments.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "console/texts.h"
#include "os/os.h"
#include "run/refusal.h"

namespace velt {

namespace {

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

// Its slash form, /overwrite in any letter case, comes through dashedForm().
bool isOverwrite(std::string_view argument) { return argument == "--overwrite"; }

// Its slash form, /export in any letter case, comes through dashedForm() too.
bool isExport(std::string_view argument) { return argument == "--export"; }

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

// The options of the command line as given, before one of them decides the action.
struct GivenModes {
  bool help = false;
  bool version = false;
  bool check = false;
  bool verify = false;
  // Where the first --export and the first --check or --verify stand.
  int exportAt = 0;
  int otherModeAt = 0;
};

// Reads every argument in turn: the folders, the first unknown option, --overwrite and the
// pair of options refused together go into arguments, the modes asked for into the result.
GivenModes readEachArgument(int argc, const char* const argv[], Arguments& arguments) {
  GivenModes given;
  const char* verifyOption = nullptr;
  const char* overwriteOption = nullptr;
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
      given.help = true;
    } else if (argument == "--version") {
      given.version = true;
    } else if (argument == "--check") {
      given.check = true;
      if (given.otherModeAt == 0) given.otherModeAt = i;
    } else if (argument == "--verify") {
      if (given.otherModeAt == 0) given.otherModeAt = i;
      given.verify = true;
      verifyOption = argv[i];
      // The later of the two is the one refused.
      if (overwriteOption != nullptr) {
        arguments.laterOption = argv[i];
        arguments.earlierOption = overwriteOption;
      }
    } else if (isOverwrite(argument)) {
      arguments.options.overwrite = true;
      overwriteOption = argv[i];
      if (verifyOption != nullptr) {
        arguments.laterOption = argv[i];
        arguments.earlierOption = verifyOption;
      }
    } else if (isExport(argument)) {
      if (given.exportAt == 0) given.exportAt = i;
    } else if (argument.starts_with('-') && !slashForm) {
      if (arguments.unknownOption == nullptr) arguments.unknownOption = argv[i];
    } else {
      arguments.folders.push_back(argv[i]);
    }
  }
  return given;
}

}  // namespace

Arguments readArguments(int argc, const char* const argv[]) {
  Arguments arguments;
  const GivenModes given = readEachArgument(argc, argv, arguments);
  if (given.help) {
    arguments.action = Action::ShowHelp;
  } else if (given.version) {
    arguments.action = Action::ShowVersion;
  } else if (arguments.unknownOption != nullptr) {
    arguments.action = Action::RefuseOption;
  } else if (given.check && given.verify) {
    arguments.action = Action::RefuseModes;
  } else if (given.exportAt != 0 && given.otherModeAt != 0) {
    arguments.action = Action::RefuseExportWithMode;
    arguments.earlierOption = argv[std::min(given.exportAt, given.otherModeAt)];
    arguments.laterOption = argv[std::max(given.exportAt, given.otherModeAt)];
  } else if (given.exportAt != 0) {
    arguments.action = Action::Export;
  } else if (given.verify && arguments.options.overwrite) {
    arguments.action = Action::RefuseOverwrite;
  } else if (given.check) {
    arguments.action = Action::Check;
  } else if (given.verify) {
    arguments.action = Action::Verify;
  }
  return arguments;
}

void showHelp() {
  if (os::userReadsGerman()) {
    writeAnswer(texts::GermanHelp);
  } else {
    writeAnswer(texts::EnglishHelp);
  }
  endAnswer();
}

void showVersion() {
  writeAnswer(texts::VersionLine);
  if (os::userReadsGerman()) {
    writeAnswer(texts::GermanCopyrightLine);
    writeAnswer(texts::GermanLicence);
  } else {
    writeAnswer(texts::EnglishCopyrightLine);
    writeAnswer(texts::EnglishLicence);
  }
  endAnswer();
}

}  // namespace velt
