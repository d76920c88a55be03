// The handler of console control events, which Windows calls on a thread of its own: Ctrl+C and
// Ctrl+Break set the pending break; the console window closing, log-off and shut-down end the run
// at once with status 255. While the run's last wait (the failure box, the key at the end) is
// shown, any of them ends that wait, and the process with the run's status.
#pragma once

#include <windows.h>

namespace velt::os::windows {

BOOL WINAPI onControlEvent(DWORD event);

}  // namespace velt::os::windows
