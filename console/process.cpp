/*
 * Sets up descriptors and signals for the run: an interrupt or quit only raises a flag that
 * breakPending reports, while a hangup or termination ends the process inside its handler.
 */
#include "console/process.h"

#include <csignal>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

#include "console/console.h"

namespace velt {

namespace {

volatile std::sig_atomic_t breakArrived = 0;

void noteBreak(int) { breakArrived = 1; }

// _exit is async-signal-safe; exit would run cleanup in the middle of interrupted code.
void endAtOnce(int) { _exit(console::BreakStatus); }

void handle(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the file layer retries interrupted calls itself
  sigaction(signalNumber, &action, nullptr);
}

void keepStandardHandleOpen(int handle) {
  if (fcntl(handle, F_GETFD) != -1) return;
  const int opened = ::open("/dev/null", O_RDWR);
  // If only 2 is closed, open returns 2 itself, which must stay open.
  if (opened >= 0 && opened != handle) {
    dup2(opened, handle);
    ::close(opened);
  }
}

}  // namespace

void prepareProcess() {
  for (int handle : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) keepStandardHandleOpen(handle);
  sigset_t ours;
  sigemptyset(&ours);
  for (int signalNumber : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&ours, signalNumber);
  // A blocked mask survives exec, so the parent's could hold these signals back.
  sigprocmask(SIG_UNBLOCK, &ours, nullptr);
  handle(SIGINT, noteBreak);
  handle(SIGQUIT, noteBreak);
  handle(SIGHUP, endAtOnce);
  handle(SIGTERM, endAtOnce);
  // Ignored, a write to a closed pipe fails with EPIPE instead of killing the process.
  handle(SIGPIPE, SIG_IGN);
  handle(SIGXFSZ, SIG_IGN);
}

bool breakPending() { return breakArrived != 0; }

}  // namespace velt
