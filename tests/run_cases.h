// The whole-program cases, one row per way a run can go, for the Linux program
// (tests/run_test.cpp) and the Windows program under wine (tests/wine/wine_run_test.cpp): a
// generated archive, changed by the row, the program run in it, and then its standard output
// and standard error byte for byte, its exit status, every new file and the old files unchanged.
//
// A row names its fields (designated initializers); what it leaves out is the plain case: no
// change to the archive, no option, nothing after the report's lines, nothing on standard
// error, status 0, no file that ends part-way, and a row that holds on both platforms. A row
// that cannot hold on one of them says why in notOnLinux or notUnderWine; that runner skips it
// with the reason.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "program.h"

namespace run_cases {

using sample::Bytes;

struct Case {
  const char* name;
  // Applied to the directory after the sample archive is written.
  std::function<void(const std::filesystem::path&, sample::Sizes&)> prepare = nullptr;
  // Modes given to entries of the directory once its state before the run is taken, and taken
  // back before its state after the run is: the test itself reads what the program may not.
  std::map<std::string, mode_t> modes = {};
  program::Options options = {};
  int reportLines = 0;       // how many lines of the complete report come out
  std::string moreOut = "";  // what follows them on standard output, as the Linux program writes it
  std::string err = "";
  // Where the Windows program under wine says otherwise on standard error (wine shows a Linux
  // symbolic link as the file it leads to).
  std::optional<std::string> errUnderWine = std::nullopt;
  int status = 0;
  int completeFiles = 0;  // the first this many new files are complete
  // New files that end part-way: the expected content from the complete content.
  std::map<std::string, std::function<Bytes(const Bytes&)>> partial = {};
  // --overwrite: the new files moved into the Sicherung- folder, in step order, each announced on
  // a line after the banner; the folder holds them as they were, and nothing else.
  std::vector<std::string> moved = {};
  // Why the row does not hold for the Linux program, or for the Windows program under wine.
  const char* notOnLinux = nullptr;
  const char* notUnderWine = nullptr;
};

void PrintTo(const Case& c, std::ostream* out);

// Options that give the program these arguments.
program::Options withArguments(std::vector<std::string> arguments, program::Options options = {});

// Runs a row and checks everything it says; "console" turns text as the Linux program writes it
// into the bytes of the program under test.
enum class Runner { Linux, Wine };
void runCase(const Case& c, Runner runner, std::string (*console)(const std::string&));

// Small archives, and archives whose files span several blocks of the record loop.
std::span<const Case> programCases();
std::span<const Case> blockCases();

}  // namespace run_cases
