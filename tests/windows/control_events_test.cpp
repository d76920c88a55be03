// Console control events, by calling the handler as Windows would: Ctrl+Break and the window
// closing cannot be produced under wine, and the Ctrl+C of a test of the real program arrives at
// one moment only. Each case runs in a child process, as each ends the process one way or another.
#include <windows.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "console/console.h"
#include "os/os.h"
#include "os/windows/control.h"

namespace velt {
namespace {

class ControlEvents : public ::testing::TestWithParam<DWORD> {};

// Ctrl+C and Ctrl+Break: the handler takes the event and the run goes on to the end of the
// current line, then stops with 255.
TEST_P(ControlEvents, BreakTakesEffectAtTheNextLineEnd) {
  const DWORD event = GetParam();
  EXPECT_EXIT(
      {
        if (!os::windows::onControlEvent(event)) std::exit(1);
        if (!os::breakPending()) std::exit(2);
        console::writeText("the line in progress");
        console::endLine();
        std::exit(0);
      },
      ::testing::ExitedWithCode(255), "");
}

INSTANTIATE_TEST_SUITE_P(Break, ControlEvents, ::testing::Values(DWORD{CTRL_C_EVENT}, DWORD{CTRL_BREAK_EVENT}));

class EndingEvents : public ::testing::TestWithParam<DWORD> {};

// The console window closing, log-off and shut-down end the run at once.
TEST_P(EndingEvents, EndTheRunAtOnce) {
  const DWORD event = GetParam();
  EXPECT_EXIT(
      {
        os::windows::onControlEvent(event);
        std::exit(0);
      },
      ::testing::ExitedWithCode(255), "");
}

INSTANTIATE_TEST_SUITE_P(End, EndingEvents,
                         ::testing::Values(DWORD{CTRL_CLOSE_EVENT}, DWORD{CTRL_LOGOFF_EVENT}, DWORD{CTRL_SHUTDOWN_EVENT}));

}  // namespace
}  // namespace velt
