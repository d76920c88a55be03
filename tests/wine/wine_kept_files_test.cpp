// The Windows program under wine over new files that hold other data: --overwrite moves them into
// a Sicherung- folder, a file changed after the comparison is kept at its step, the check tells
// what a run that ends with 106 leaves unwritten, and a 106 names the file as the folder holds it.
#include <gtest/gtest.h>

#include "kept_files_cases.h"
#include "windows_bytes.h"

namespace {

using windows_bytes::fromLinux;

TEST(WineKept, OverwriteMovesThemIntoASicherungFolder) { kept_files::expectOverwriteMoves(fromLinux, false); }
TEST(WineKept, ChangedAfterTheComparisonIsKeptAtItsStep) { kept_files::expectChangesAfterComparisonKept(fromLinux); }
TEST(WineKept, CheckOfARunThatEndsWith106) { kept_files::expectCheckTellsTheTruth(fromLinux); }
TEST(WineKept, ReportNamesTheFileAsFound) { kept_files::expectNameAsFound(fromLinux); }

}  // namespace
