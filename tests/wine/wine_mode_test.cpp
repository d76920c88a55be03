// The check and the verification of the Windows program under wine: the rows of their tables
// (mode_cases.h), with their lines in the console bytes of the Windows program, their statuses,
// and the folder as it was.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "expected.h"
#include "mode_cases.h"
#include "windows_bytes.h"

namespace {

namespace fs = std::filesystem;
using windows_bytes::fromLinux;

// The check's lines without the space line, in the Windows program's bytes.
std::vector<std::string> withoutSpaceLine(const std::string& out) {
  std::vector<std::string> lines = mode_cases::linesOf(out);
  if (lines.size() >= 2) lines.erase(lines.end() - 2);
  return lines;
}

std::vector<std::string> inWindowsBytes(const std::vector<std::string>& lines) {
  std::vector<std::string> converted;
  for (const std::string& line : lines) {
    std::string bytes = fromLinux(line + "\n");
    converted.push_back(bytes.substr(0, bytes.size() - 1));
  }
  return converted;
}

// A file held open by another Windows program (hold_file.exe), sharing nothing, until release().
struct Holder {
  pid_t pid = -1;
  int input = -1;
};

Holder hold(const fs::path& file) {
  int input[2];
  int output[2];
  if (pipe(input) != 0 || pipe(output) != 0) throw std::runtime_error("pipe");
  std::string windowsPath = "Z:" + file.string();
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    close(input[1]);
    close(output[0]);
    execl(VELTCONV_LAUNCHER, VELTCONV_LAUNCHER, VELT_HOLD_FILE, windowsPath.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  close(output[1]);
  std::string said;
  char buffer[16];
  for (ssize_t got; said.find('\n') == std::string::npos && (got = read(output[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(got));
  close(output[0]);
  EXPECT_EQ(said, "held\n") << "hold_file did not hold " << file;
  return {pid, input[1]};
}

void release(Holder& holder) {
  close(holder.input);
  int status = 0;
  waitpid(holder.pid, &status, 0);
}

// A file another program holds open: the check predicts the 13 that the conversion then meets,
// and changes nothing.
struct HeldCase {
  const char* name;
  const char* held;
  bool converted;  // the new files are there already
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

const HeldCase HeldCases[] = {
    {"OldFile", "D-VELT.TEX", false},
    {"NewFile", "VELTTEXT.DAT", true},
};

class WineCheckHeldTest : public ::testing::TestWithParam<HeldCase> {};

TEST_P(WineCheckHeldTest, PredictsTheConversionsAccessDenied) {
  const HeldCase& c = GetParam();
  const sample::Sizes sizes = sample::smallSizes();
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sizes);
  if (c.converted) {
    ASSERT_EQ(program::run(directory.path()).status, 0);
  }
  const auto before = mode_cases::listing(directory.path());
  Holder holder = hold(directory / c.held);
  program::Options options;
  options.arguments = {"--check"};
  const program::Outcome check = program::run(directory.path(), options);
  const program::Outcome conversion = program::run(directory.path());
  release(holder);
  EXPECT_EQ(check.status, 13) << check.out;
  EXPECT_EQ(check.err, "");
  const std::map<std::string, std::string> changed = {{c.held, "  " + std::string(c.held) + ": " + expected::NoAccess}};
  EXPECT_EQ(withoutSpaceLine(check.out),
            inWindowsBytes(mode_cases::checkReport(sizes, changed, c.converted ? mode_cases::OwnOutput : mode_cases::Created,
                                                   mode_cases::endsWith(13), 13)))
      << check.out;
  EXPECT_EQ(conversion.status, 13) << conversion.out << conversion.err;
  if (!c.converted) {
    EXPECT_EQ(mode_cases::listing(directory.path()).size(), before.size() + 2) << "the conversion's first two new files";
  }
}

INSTANTIATE_TEST_SUITE_P(Program, WineCheckHeldTest, ::testing::ValuesIn(HeldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder in which no file can be created: every new name is refused, as its create would be,
// the user's right to add files asked of the system. Wine reads that right off the mode, also
// for root, who may create files there all the same: the conversion is compared for other users.
TEST(WineCheckFolder, FolderThatRefusesNewFiles) {
  const sample::Sizes sizes = sample::smallSizes();
  program::TempDir directory;
  const fs::path archive = mode_cases::archiveThatRefusesNewFiles(directory.path(), sizes);
  const auto before = mode_cases::listing(archive);
  program::Options options;
  options.arguments = {"--check", "archiv"};
  const program::Outcome check = program::run(directory.path(), options);
  program::Options conversion;
  conversion.arguments = {"archiv"};
  const int converted = program::run(directory.path(), conversion).status;
  chmod(archive.c_str(), 0755);
  EXPECT_EQ(check.status, 13) << check.out;
  // The first new name names the folder as the cause; the conversion reaches no later one.
  const std::map<std::string, std::string> changed = {{"VELTINX.DAT", "  VELTINX.DAT: " + std::string(expected::FolderNotWritable)}};
  EXPECT_EQ(withoutSpaceLine(check.out), inWindowsBytes(mode_cases::checkReport(sizes, changed, "", mode_cases::endsWith(13), 13)))
      << check.out;
  if (geteuid() != 0) {
    EXPECT_EQ(converted, 13);
    EXPECT_EQ(mode_cases::listing(archive), before);
  }
}

class WineCheckTest : public ::testing::TestWithParam<mode_cases::CheckCase> {};

TEST_P(WineCheckTest, EndsAsOnLinux) { mode_cases::runCheckCase(GetParam(), fromLinux); }

INSTANTIATE_TEST_SUITE_P(Program, WineCheckTest, ::testing::ValuesIn(mode_cases::checkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class WineVerifyTest : public ::testing::TestWithParam<mode_cases::VerifyCase> {};

TEST_P(WineVerifyTest, EndsAsOnLinux) { mode_cases::runVerifyCase(GetParam(), fromLinux); }

INSTANTIATE_TEST_SUITE_P(Program, WineVerifyTest, ::testing::ValuesIn(mode_cases::verifyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
