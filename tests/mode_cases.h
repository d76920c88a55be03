// The check before a conversion and the verification after it, for the Linux program
// (tests/check_verify_test.cpp) and the Windows program under wine (tests/wine/wine_mode_test.cpp):
// the rows both hold, and what a runner needs to read a check's or a verification's lines.
//
// A check row's program runs --check in a generated archive, changed by the row: its report,
// line for line but the space line, which depends on the file system, its status, the folder
// with every file's time as it was, and then the conversion ending with the same status. A
// verification row's program runs --verify after a conversion and the row's change: its lines,
// its status and the folder as it was. Rows that hold on Linux alone stay in
// tests/check_verify_test.cpp.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "program.h"

namespace mode_cases {

using sample::Bytes;

inline constexpr const char* Datasets = " Datens\xC3\xA4tze";
inline constexpr const char* Created = "wird angelegt";
inline constexpr const char* Overwritten = "wird \xC3\xBC" "berschrieben";
inline constexpr const char* NotReached = "wird nicht geschrieben (die Konversion endet vorher)";
// Every new name but the kept ones of a conversion that ends with 106 before its first step.
inline constexpr const char* NotWrittenBefore106 = "wird nicht geschrieben (die Konversion endet vorher mit 106)";
// An existing new file that the conversion's own output is: complete, or a prefix of it.
inline constexpr const char* OwnOutput = "wird \xC3\xBC" "berschrieben (stammt aus dieser Konversion)";
inline constexpr const char* Possible = "Konversion m\xC3\xB6glich";

// The check's line for an existing new file that holds other data from this place on
// ("Datensatz 5, Byte 803", "Byte 100"), which the conversion keeps.
std::string keptBecauseOtherFrom(const std::string& place);

// "1 Byte", "2 Bytes": the number with the word for one or for many.
std::string count(std::uint64_t n, const char* one, const char* many);
// The check's verdict for a conversion that would end with this status.
std::string endsWith(int number);

// Every entry of a folder with its kind, size, modification time and content: a check or a
// verification must leave all of it as it was.
std::map<std::string, std::string> listing(const std::filesystem::path& directory);

// The folder "archiv" in directory, holding the old files, in which no file can be created
// (mode 0555): returns its path. The test gives it back mode 0755 before it ends.
std::filesystem::path archiveThatRefusesNewFiles(const std::filesystem::path& directory, const sample::Sizes& sizes);

void appendBytes(const std::filesystem::path& path, const Bytes& more);
void changeByte(const std::filesystem::path& path, std::size_t offset);
// Changes a byte behind the text of the first note that leaves room behind it.
void changeBehindText(const std::filesystem::path& path);

// The numbers, counted from 1, of the records whose text length byte is above its room, and
// the check's words for them.
std::vector<std::uint64_t> overlongEntries(const sample::Sizes& sizes);
std::vector<std::uint64_t> overlongNotes(const sample::Sizes& sizes);
std::string mendedPart(const std::vector<std::uint64_t>& numbers);

// The lines of a text, without their line ends.
std::vector<std::string> linesOf(const std::string& text);

// The check's whole report but its space line: the old files' lines, then the new names', with
// the lines a case changes (by old or new name) put in. Where the status is a failure, the names
// after the first changed step are not reached.
std::vector<std::string> checkReport(const sample::Sizes& sizes, const std::map<std::string, std::string>& changed,
                                     const std::string& newState, const std::string& verdict, int status);

// The verification's lines, with the lines a case changes (by new name) put in.
std::string verifyReport(const sample::Sizes& sizes, const std::map<std::string, std::string>& changed);

struct CheckCase {
  const char* name;
  std::function<void(const std::filesystem::path&, sample::Sizes&)> prepare = nullptr;
  bool unprivileged = false;
  bool converted = false;  // the conversion ran before the check
  std::map<std::string, std::string> changed = {};
  std::string verdict = Possible;
  int status = 0;
  // The conversion would wait for a FIFO's other end: it is not run after the check.
  bool conversionWaits = false;
  // Run by the administrator in a folder that the prepare gives to another user.
  bool asAdministrator = false;
  // The check and the conversion after it with --overwrite.
  bool overwrite = false;
};

struct VerifyCase {
  const char* name;
  // Applied after the conversion.
  std::function<void(const std::filesystem::path&)> change = nullptr;
  std::map<std::string, std::string> changed = {};
  int status = 0;
  // A verification that ends in a failure report writes no line of its own.
  std::string err = "";
};

void PrintTo(const CheckCase& c, std::ostream* out);
void PrintTo(const VerifyCase& c, std::ostream* out);

// Runs a row and checks everything it says; "console" turns text as the Linux program writes it
// into the bytes of the program under test.
void runCheckCase(const CheckCase& c, std::string (*console)(const std::string&));
void runVerifyCase(const VerifyCase& c, std::string (*console)(const std::string&));

std::span<const CheckCase> checkCases();
std::span<const VerifyCase> verifyCases();

}  // namespace mode_cases
