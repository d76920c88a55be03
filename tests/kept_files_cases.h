// New files that hold other data, kept by the Linux program and by the Windows program under
// wine alike: --overwrite moves them into a Sicherung- folder at their steps, a file changed or
// appearing after the comparison stops the run at its step's create, the check tells what a run
// that ends with 106 leaves unwritten, and a 106 names the file as the folder holds it.
// "console" turns text as the Linux program writes it into the bytes of the program under test.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace kept_files {

using Console = std::string (*)(const std::string&);

// The one folder of the archive folder whose name is Sicherung- and a moment
// (JJJJ-MM-TT-hhmmss, with a suffix -2, -3, ...); empty, with a test failure, where there is no
// such folder or several.
std::string keepFolderIn(const std::filesystem::path& directory);

// What a fresh conversion of the small archive leaves in a folder, as program::snapshot() shows it.
std::map<std::string, std::string> freshConversion();

// --overwrite over new files of each kind: other data, a prefix of the conversion's own, a name
// in lower case, files the step refuses, a move that fails (Linux only: the fault library).
void expectOverwriteMoves(Console console, bool withFailingMove);

// A new file changed, replaced or appearing after the comparison, with and without --overwrite:
// 106 at its step's create, the file as it was left, the steps before done.
void expectChangesAfterComparisonKept(Console console);

// The check of a folder whose conversion ends with 106, and with --overwrite.
void expectCheckTellsTheTruth(Console console);

// The 106 over a new file in lower case names it so.
void expectNameAsFound(Console console);

}  // namespace kept_files
