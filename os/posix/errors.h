// Shared by the POSIX side of the seam: errno as the program's error number, and calls retried
// when a signal interrupts them.
#pragma once

#include <cerrno>

#include "os/os.h"

namespace velt::os::posix {

// errno is the error number, but for EPERM: an immutable or append-only file refuses a write
// with it, which means "no access" here; status 1 is the early abort's alone.
inline Error fromErrno(int number) { return Error{number == EPERM ? AccessDenied : number, 0}; }

inline Error lastError() { return fromErrno(errno); }

// Retries a data-file call that a signal interrupted; a call interrupted by the user's break
// ends the run at once, so that a call that waits (a FIFO without a writer) cannot hold it.
template <typename Call>
auto retried(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
    if (breakPending()) endRun(BreakStatus);
  }
}

// Around a call that can wait for ever: a break that arrives while it is marked ends the run at
// once, in the signal handler, and one that arrived before ends it right here, so that no break
// falls between the last look and the call.
void beginWaitingCall();
void endWaitingCall();

// While a child does a folder's work (pid 0: none): the user's break, a termination request
// and a hang-up are passed on to it, and then childEndWasAsked() is true.
void forwardSignalsTo(int child);
bool childEndWasAsked();

// Removes the run lock's file where this process holds it; safe in a signal handler, for the
// ends that a signal makes at once.
void removeLockFile();

template <typename Call>
auto waited(bool mayWait, Call call) {
  if (!mayWait) return retried(call);
  beginWaitingCall();
  auto result = retried(call);
  endWaitingCall();
  return result;
}

}  // namespace velt::os::posix
