// Every file-system call of an export fails in turn, with EIO and, for every write, as a short
// write, through the preloaded library: the export either ends with the failure report right
// there, or the failure changes nothing but a console line; no old or new file changes, and
// every export file is complete, the start of its complete form, or as it was.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/records.h"
#include "expected.h"
#include "export_cases.h"
#include "fault_log.h"
#include "program.h"
#include "run/step_frame.h"

namespace {

namespace fs = std::filesystem;
using fault_log::Call;

program::Options withShim(std::vector<std::string> settings, std::vector<std::string> arguments) {
  program::Options options;
  options.arguments = std::move(arguments);
  options.environment = std::move(settings);
  options.environment.push_back(std::string("LD_PRELOAD=") + FAULT_SHIM_PATH);
  options.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  return options;
}

std::map<std::string, sample::Bytes> exportFiles(const fs::path& directory) {
  std::map<std::string, sample::Bytes> files;
  for (const auto& file : export_cases::ExportFiles)
    if (fs::exists(directory / "Export" / file.name)) files[file.name] = program::readFile(directory / "Export" / file.name);
  return files;
}

bool isStartOf(const sample::Bytes& part, const sample::Bytes& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}


// The open that gave the handle of this call.
const Call* openerOf(const std::vector<Call>& calls, const Call& call) {
  const Call* opened = nullptr;
  for (const Call& earlier : calls)
    if (earlier.number < call.number && earlier.name == "open" && earlier.handle == call.handle) opened = &earlier;
  return opened;
}

// Whether the file of this open is opened again later in the run.
bool opensAgain(const std::vector<Call>& calls, const Call& call) {
  for (const Call& later : calls)
    if (later.number > call.number && later.name == "open" && later.file == call.file) return true;
  return false;
}

struct Round {
  const char* name;
  // An export ran before: its files are there to be compared with.
  bool exportedBefore;
  bool overwrite;
};

void PrintTo(const Round& round, std::ostream* out) { *out << round.name; }

class ExportFaultTest : public ::testing::TestWithParam<std::tuple<Round, bool>> {};

TEST_P(ExportFaultTest, EveryCallFailingEndsInAReportAndKeepsWhatWasWritten) {
  const auto& [round, shortWrites] = GetParam();
  sample::Sizes sizes = sample::smallSizes();
  // Entries and notes over more than one block of the record loop.
  sizes.entries = velt::BlockBytes / velt::EntryRecords.newSize + 23;
  sizes.notes = velt::BlockBytes / velt::NoteRecords.newSize + 5;
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  ASSERT_EQ(program::run(directory.path()).status, 0);
  std::vector<std::string> arguments = {"--export"};
  if (round.overwrite) arguments.push_back("--overwrite");
  program::Options plain;
  plain.arguments = {"--export"};
  ASSERT_EQ(program::run(directory.path(), plain).status, 0);
  const auto complete = exportFiles(directory.path());
  if (!round.exportedBefore) fs::remove_all(directory / "Export");
  auto files = program::snapshot(directory.path());
  files.erase("Export");

  const auto log = directory.path().parent_path() / (directory.path().filename().string() + ".log");
  const program::Outcome good = program::run(directory.path(), withShim({"FAULT_LOG=" + log.string()}, arguments));
  ASSERT_EQ(good.status, 0) << good.err;
  const std::vector<Call> calls = fault_log::readLog(log);
  fs::remove(log);
  ASSERT_GT(calls.size(), 20u);
  for (const Call& call : calls) {
    if (shortWrites && call.name != "write") continue;
    SCOPED_TRACE("call " + std::to_string(call.number) + ": " + call.name + " " + std::to_string(call.handle) + " " + call.file);
    if (!round.exportedBefore) fs::remove_all(directory / "Export");
    std::vector<std::string> settings = {"FAULT_AT=" + std::to_string(call.number)};
    if (shortWrites) settings.push_back("FAULT_SHORT=1");
    const program::Outcome outcome = program::run(directory.path(), withShim(settings, arguments));
    if (outcome.status == 0 && outcome.err.empty()) {
      // As in a conversion, only these fail without a report: a console line, which is lost; the
      // run lock and the look at the directory's owner, without which the directory is worked in
      // as it is; and the first look at a standard stream, which every create looks at again.
      const bool consoleLine = call.name == "write" && call.handle == 1;
      const bool directoryLook = (call.file == "." && call.name != "fsync") || (call.name == "close" && openerOf(calls, call) != nullptr && openerOf(calls, call)->file == ".");
      // The plan of a new name looks into an existing file before the open that writes it (an
      // append-only file refuses writing); where it cannot, the create itself tells.
      const Call* opened = call.name == "open" ? &call : openerOf(calls, call);
      const bool planLook = opened != nullptr && opened->file.starts_with("Export/") && opensAgain(calls, *opened);
      const bool streamLook = call.name == "fstat" && (call.handle == 1 || call.handle == 2) && outcome.out == good.out;
      // An old name that cannot be looked at is no old file this run could reach by it; the run
      // lock's file and a file of the system (the user database) are looked at as in a
      // conversion, which runs without what they cannot tell.
      const bool oldNameLook = call.name == "stat" && (call.file.starts_with("D-VELT") || call.file.starts_with("VELT"));
      const bool lockOrSystem = call.file == "VELTCONV.LCK" || call.file.starts_with("/") ||
                                (opened != nullptr && (opened->file == "VELTCONV.LCK" || opened->file.starts_with("/"))) ||
                                (call.name == "close" && opened == nullptr);
      // The close of a look at a file that is opened again right after it.
      const bool closesLook = call.name == "close" && opened != nullptr &&
                              std::any_of(calls.begin(), calls.end(), [&](const Call& next) {
                                return next.number == call.number + 1 && next.name == "open" && next.file == opened->file;
                              });
      EXPECT_TRUE(consoleLine || directoryLook || streamLook || planLook || oldNameLook || lockOrSystem || closesLook)
          << "a failed call went unreported";
    } else {
      // The report of the call that failed, at a place of the export or of the run lock.
      const int number = shortWrites ? 101 : 5;
      EXPECT_EQ(outcome.status, number) << outcome.err;
      EXPECT_EQ(outcome.err.rfind("Runtime error " + std::string(number == 5 ? "005" : "101") + " at 0001:0", 0), 0u) << outcome.err;
      EXPECT_EQ(expected::lineCount(outcome.err), 2) << outcome.err;
      EXPECT_LT(outcome.out.size(), good.out.size());
      EXPECT_EQ(good.out.compare(0, outcome.out.size(), outcome.out), 0) << outcome.out;
    }
    auto now = program::snapshot(directory.path());
    now.erase("Export");
    EXPECT_EQ(now == files, true) << "an old or new file changed";
    for (const auto& [name, bytes] : exportFiles(directory.path())) EXPECT_TRUE(isStartOf(bytes, complete.at(name))) << name;
    if (HasFailure()) {
      ADD_FAILURE() << outcome.status << "\n" << outcome.out << outcome.err;
      return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Program, ExportFaultTest,
                         ::testing::Combine(::testing::Values(Round{"IntoAFreshFolder", false, false},
                                                              Round{"OverAnEarlierExport", true, false},
                                                              Round{"WithOverwrite", true, true}),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "ShortWrites" : "Errors");
                         });

}  // namespace
