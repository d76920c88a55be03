// The export of the Windows program under wine: the rows of tests/export_cases.cpp, with its
// lines in the console bytes of the Windows program, its paths with backslashes, and the same
// spreadsheet files, byte for byte, as the Linux program writes.
#include <string>

#include <gtest/gtest.h>

#include "export_cases.h"
#include "program.h"
#include "windows_bytes.h"

namespace {

class WineExportTest : public ::testing::TestWithParam<export_cases::ExportCase> {};

TEST_P(WineExportTest, EndsAsOnLinux) { export_cases::runExportCase(GetParam(), windows_bytes::fromLinux, '\\'); }

INSTANTIATE_TEST_SUITE_P(Program, WineExportTest, ::testing::ValuesIn(export_cases::exportCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WineExportRows, MoreThanASpreadsheetShowsAreWrittenWholeAndSaidSo) {
  export_cases::runRowLimitCases(windows_bytes::fromLinux);
}

// The slash form of the option, as Windows programs take them, does what --export does.
TEST(WineExportSlash, SlashExportExports) {
  program::TempDir directory;
  sample::writeOldFiles(directory.path(), sample::smallSizes());
  ASSERT_EQ(program::run(directory.path()).status, 0);
  program::Options options;
  options.arguments = {"/export"};
  const program::Outcome outcome = program::run(directory.path(), options);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::string lines;
  for (const auto& [name, records] : {std::pair{"Eintr\xC3\xA4ge.csv", 23}, {"Notizen.csv", 31}, {"Index.csv", 57}, {"Speicherindex.csv", 45}})
    lines += export_cases::fileLine(name, records);
  EXPECT_EQ(outcome.out, windows_bytes::fromLinux(lines + export_cases::NotExportedLine + export_cases::EndLine));
  const export_cases::ExportFile& index = export_cases::ExportFiles[2];
  EXPECT_EQ(export_cases::readCsv(program::readFile(directory / "Export" / index.name)),
            export_cases::expectedRows(index, program::readFile(directory / index.newName)));
}

// The last line names the export folder from where the program was started, with the
// separator of Windows paths.
TEST(WineExportSlash, EndLineNamesTheFolderAsWindowsWritesIt) {
  program::TempDir directory;
  std::filesystem::create_directory(directory / "Archiv");
  sample::writeOldFiles(directory / "Archiv", sample::smallSizes());
  ASSERT_EQ(program::run(directory / "Archiv").status, 0);
  program::Options options;
  options.arguments = {"--export", "Archiv\\"};
  const program::Outcome outcome = program::run(directory.path(), options);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_TRUE(outcome.out.ends_with("\r\nExport abgeschlossen: Archiv\\Export\r\n")) << outcome.out;
}

}  // namespace
