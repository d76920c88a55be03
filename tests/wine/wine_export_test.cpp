// The export of the Windows program under wine: the rows of tests/export_cases.cpp, with its
// lines in the console bytes of the Windows program, its paths with backslashes, and the same
// spreadsheet files, byte for byte, as the Linux program writes.
#include <string>

#include <gtest/gtest.h>

#include "export_cases.h"
#include "windows_bytes.h"

namespace {

class WineExportTest : public ::testing::TestWithParam<export_cases::ExportCase> {};

TEST_P(WineExportTest, EndsAsOnLinux) { export_cases::runExportCase(GetParam(), windows_bytes::fromLinux, '\\'); }

INSTANTIATE_TEST_SUITE_P(Program, WineExportTest, ::testing::ValuesIn(export_cases::exportCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
