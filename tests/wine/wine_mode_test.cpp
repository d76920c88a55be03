// The check and the verification of the Windows program under wine: the rows of their tables
// (mode_cases.h), with their lines in the console bytes of the Windows program, their statuses,
// and the folder as it was.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "mode_cases.h"
#include "windows_bytes.h"

namespace {

using windows_bytes::fromLinux;

class WineCheckTest : public ::testing::TestWithParam<mode_cases::CheckCase> {};

TEST_P(WineCheckTest, EndsAsOnLinux) { mode_cases::runCheckCase(GetParam(), fromLinux); }

INSTANTIATE_TEST_SUITE_P(Program, WineCheckTest, ::testing::ValuesIn(mode_cases::checkCases()),
                         [](const auto& info) { return std::string(info.param.name); });

class WineVerifyTest : public ::testing::TestWithParam<mode_cases::VerifyCase> {};

TEST_P(WineVerifyTest, EndsAsOnLinux) { mode_cases::runVerifyCase(GetParam(), fromLinux); }

INSTANTIATE_TEST_SUITE_P(Program, WineVerifyTest, ::testing::ValuesIn(mode_cases::verifyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
