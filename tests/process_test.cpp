// The program's process from its first moments: signals before the C++ runtime has started, and
// the folder names it shows.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "expected.h"
#include "fault_library.h"
#include "program.h"

namespace {

namespace fs = std::filesystem;

// A signal that arrives before any of the program's constructors and the C++ runtime's own
// start (here: sent by the preloaded fault library as it starts, which comes after the
// program's .preinit_array) is a break or a termination request like any other: status 255,
// never the end by the signal itself.
TEST(Start, ASignalBeforeTheRuntimeStartsEndsWith255) {
  if (program::emulated()) GTEST_SKIP() << "the fault library cannot be preloaded into an emulator";
  program::TempDir parent;
  const fs::path archive = parent / "archive";
  fs::create_directory(archive);
  const sample::Sizes sizes = sample::smallSizes();
  sample::writeOldFiles(archive, sizes);
  for (int signalNumber : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signalNumber);
    const auto outcome =
        program::run(archive, fault_library::preloaded({}, {"FAULT_SIGNAL_AT_START=" + std::to_string(signalNumber)}));
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.err, "");
    EXPECT_FALSE(fs::exists(archive / "VELTCONV.LCK"));
    for (const auto& file : expected::NewFiles) EXPECT_FALSE(fs::exists(archive / file.name)) << file.name;
  }
}

// Characters that show as nothing (the byte order mark, the word joiner, the invisible
// operators) never reach the terminal in a folder's name: each shows as "?".
TEST(ShownNames, InvisibleCharactersInAFolderNameShowAsQuestionMarks) {
  program::TempDir parent;
  const sample::Sizes sizes = sample::smallSizes();
  const std::string marked = "\xEF\xBB\xBF" "a\xE2\x81\xA0" "b";
  const std::string operators = "c\xE2\x81\xA1\xE2\x81\xA4" "d\xEF\xBB\xBF";
  for (const std::string& name : {marked, operators}) {
    fs::create_directory(parent / name);
    sample::writeOldFiles(parent / name, sizes);
  }
  program::Options options;
  options.arguments = {marked, operators};
  const auto outcome = program::run(parent.path(), options);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string report = expected::completeReport(sizes);
  EXPECT_EQ(outcome.out, "Ordner: ?a?b\n" + report + "\nOrdner: c??d?\n" + report);
  options.arguments = {"m\xEF\xBB\xBFissing"};
  const auto refused = program::run(parent.path(), options);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, expected::failureReport(2, "0403", "m?issing", expected::FolderNotFound));
}

}  // namespace
