// The command line's folder cases, one row per way a list of folders can go, for the Linux
// program (tests/arguments_test.cpp) and the Windows program under wine
// (tests/wine/wine_arguments_test.cpp): a start directory with archive folders, the program run
// there with the row's arguments, and then its standard output and standard error byte for
// byte, its exit status, the folders it converted and the folders it left as they were.
//
// A row names its fields (designated initializers); what it leaves out is the plain case: no
// change to the start directory, nothing on standard output or standard error, status 0, and a
// row that holds on both platforms. A row that cannot hold on one of them says why in notOnLinux
// or notUnderWine; that runner skips it with the reason.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "program.h"

namespace folder_cases {

using Snapshot = std::map<std::string, std::string>;

// A folder name beyond ASCII, with a blank.
inline constexpr const char* AnotherName = "Archiv M\xC3\xBCller";

// A start directory holding the archive folders a, b, c and "Archiv Müller"; the start
// directory holds an archive of its own, which no run given folders may touch.
struct Start {
  program::TempDir directory;
  sample::Sizes sizes = sample::smallSizes();
  Start();
  // Each folder's entries, and "." for the start directory's.
  std::map<std::string, Snapshot> snapshots() const;
  // Whether the folder's nine new files are there and complete.
  bool converted(const char* name) const;
};

// Standard output of one folder's run among several: its folder line, then its report.
std::string runOf(const std::string& folder, const std::string& report);

struct Case {
  const char* name;
  std::vector<std::string> arguments = {};
  // For rows of the Windows program alone, in place of the arguments: the command line after
  // the program's name as cmd passes it on.
  std::string commandLine = "";
  // Applied to the start directory before the run.
  std::function<void(const std::filesystem::path&)> prepare = nullptr;
  // Standard output, as the Linux program writes it, from the complete report of one folder.
  std::function<std::string(const std::string&)> out = [](const std::string&) { return std::string(); };
  std::string err = "";
  int status = 0;
  std::vector<const char*> converted = {};  // folders whose nine new files are complete
  std::vector<const char*> untouched = {};  // folders (and "." for the start directory) left as they were
  // Why the row does not hold for the Linux program, or for the Windows program under wine.
  const char* notOnLinux = nullptr;
  const char* notUnderWine = nullptr;
};

void PrintTo(const Case& c, std::ostream* out);

// Runs a row and checks everything it says; "console" turns text as the Linux program writes it
// into the bytes of the program under test.
void runCase(const Case& c, std::string (*console)(const std::string&));

std::span<const Case> folderCases();

}  // namespace folder_cases
