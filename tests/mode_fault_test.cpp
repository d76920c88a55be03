// Every file-system call of a check and of a verification fails in turn with EIO, through the
// preloaded library. Whatever call fails, the mode either ends with the failure report right
// there, or the failure changes nothing it reports; never a "möglich" or "stimmt" that a
// failed call put in the place of what the files hold.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/records.h"
#include "block_sizes.h"
#include "expected.h"
#include "fault_log.h"
#include "run/step_frame.h"
#include "program.h"

namespace {

using fault_log::Call;
using fault_log::readLog;

program::Options withShim(const std::string& mode, std::vector<std::string> settings) {
  program::Options options;
  options.arguments = {mode};
  options.environment = std::move(settings);
  options.environment.push_back(std::string("LD_PRELOAD=") + FAULT_SHIM_PATH);
  options.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  return options;
}

std::string withoutLine(const std::string& text, int line) {
  std::string result;
  int number = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    if (++number != line) result += text.substr(start, end + 1 - start);
  return result;
}

// The free blocks of the space line change with whatever else the machine writes: only the
// blocks needed are compared.
std::string withSpaceNeeded(const std::string& text) {
  const std::string start = "\nSpeicherplatz: ", needed = " n\xC3\xB6tig";
  const std::size_t line = text.find(start);
  if (line == std::string::npos) return text;
  const std::size_t cut = text.find(needed, line);
  const std::size_t end = text.find('\n', line + 1);
  if (cut == std::string::npos || end == std::string::npos || cut > end) return text;
  return text.substr(0, cut + needed.size()) + text.substr(end);
}

int linesBefore(const std::vector<Call>& calls, const Call& call) {
  int lines = 0;
  for (const Call& earlier : calls) lines += earlier.number < call.number && earlier.name == "write" && earlier.handle == 1;
  return lines;
}

// The report's first line with the error number of EIO and a place, then a name and the cause.
bool isInputOutputReport(const std::string& err) {
  const std::string start = "Runtime error 005 at 0001:0";
  const std::string end = ": " + std::string(expected::InputOutput) + "\n";
  return err.rfind(start, 0) == 0 && err.size() > end.size() && err.compare(err.size() - end.size(), end.size(), end) == 0 &&
         expected::lineCount(err) == 2;
}

struct Mode {
  const char* name;
  const char* argument;
  bool converted;  // the new files exist
};

void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.name; }

class ModeFaultTest : public ::testing::TestWithParam<Mode> {};

TEST_P(ModeFaultTest, EveryCallFailingEndsInAReportOrChangesNothing) {
  const Mode& mode = GetParam();
  // Over more than one block, so that reads in the middle fail too.
  const sample::Sizes sizes = block_sizes::overSeveralBlocks();
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  if (mode.converted) {
    ASSERT_EQ(program::run(directory.path()).status, 0);
  }
  const auto files = program::snapshot(directory.path());
  const auto log = directory.path().parent_path() / (directory.path().filename().string() + ".log");
  const program::Outcome good = program::run(directory.path(), withShim(mode.argument, {"FAULT_LOG=" + log.string()}));
  ASSERT_EQ(good.status, 0);
  ASSERT_EQ(good.err, "");
  const std::vector<Call> calls = readLog(log);
  std::filesystem::remove(log);
  ASSERT_GT(calls.size(), 20u);
  for (const Call& call : calls) {
    SCOPED_TRACE("call " + std::to_string(call.number) + ": " + call.name + " " + std::to_string(call.handle) + " " + call.file);
    const program::Outcome outcome =
        program::run(directory.path(), withShim(mode.argument, {"FAULT_AT=" + std::to_string(call.number)}));
    if (outcome.status == 0 && outcome.err.empty()) {
      // A console line lost is the only difference a failed call may make to a good verdict.
      if (call.name == "write" && call.handle == 1) {
        EXPECT_EQ(withSpaceNeeded(outcome.out), withSpaceNeeded(withoutLine(good.out, linesBefore(calls, call) + 1)));
      } else {
        EXPECT_EQ(withSpaceNeeded(outcome.out), withSpaceNeeded(good.out));
      }
    } else {
      EXPECT_EQ(outcome.status, 5);
      EXPECT_TRUE(isInputOutputReport(outcome.err)) << outcome.err;
      // It stops there: what came before, and no verdict.
      const std::string before = withSpaceNeeded(outcome.out), complete = withSpaceNeeded(good.out);
      EXPECT_LT(before.size(), complete.size());
      EXPECT_EQ(complete.compare(0, before.size(), before), 0) << outcome.out;
    }
    EXPECT_EQ(program::snapshot(directory.path()), files);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Program, ModeFaultTest,
                         ::testing::Values(Mode{"CheckBefore", "--check", false}, Mode{"CheckAfter", "--check", true},
                                           Mode{"Verify", "--verify", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
