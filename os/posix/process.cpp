// The process on a POSIX host: standard handles, signals, console lines on standard output, and
// the ends of the run.
//
//   SIGINT, SIGQUIT   the user's break: it takes effect when the next console line is ended, or
//                     at once when a data-file call is waiting; during the failure report's
//                     wait it ends the wait
//   SIGHUP, SIGTERM   the run ends at once with status 255; during the failure report's wait,
//                     with the failure's status
//                     (while a child does a folder's work, these four are passed on to it)
//   SIGPIPE           ignored: a console line never fails
//   SIGXFSZ           ignored: a write past the file-size limit fails with EFBIG instead
// A signal that was ignored when the program started (nohup, a background job of a
// non-interactive shell) stays ignored.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/os.h"
#include "os/posix/answer.h"
#include "os/posix/errors.h"

namespace velt::os {

namespace {


volatile std::sig_atomic_t breakArrived = 0;
// Set while the failure report waits: the status that any of the signals above ends it with.
volatile std::sig_atomic_t reportStatus = 0;
volatile std::sig_atomic_t reportWaiting = 0;
// Set while a data-file call that can wait for ever is under way.
volatile std::sig_atomic_t waitingCall = 0;
// The program's words for the wait.
EndTexts endTexts;
// Standard output and standard error: set where the stream leads to an old file.
bool muted[2] = {false, false};

[[noreturn]] void exitAtOnce(int status) {
  posix::removeLockFile();
  _exit(status);
}

// The child that does a folder's work, while it runs, and whether a break or a termination
// request was passed on to it.
volatile std::sig_atomic_t workingChild = 0;
volatile std::sig_atomic_t childEndAsked = 0;

// True where the signal was the working child's to act on.
bool passedOn(int signalNumber) {
  if (workingChild == 0) return false;
  ::kill(static_cast<pid_t>(workingChild), signalNumber);
  childEndAsked = 1;
  return true;
}

void noteBreak(int signalNumber) {
  if (passedOn(signalNumber)) return;
  breakArrived = 1;
  if (reportWaiting) exitAtOnce(reportStatus);
  if (waitingCall) exitAtOnce(BreakStatus);
}

void endAtOnce(int signalNumber) {
  if (passedOn(signalNumber)) return;
  exitAtOnce(reportWaiting ? reportStatus : BreakStatus);
}

void handle(int signalNumber, void (*handler)(int)) {
  struct sigaction current {};
  if (sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a waiting data-file call must see the break
  sigaction(signalNumber, &action, nullptr);
}

void keepStandardHandleOpen(int handle) {
  if (fcntl(handle, F_GETFD) != -1) return;
  const int opened = ::open("/dev/null", O_RDWR);
  if (opened >= 0 && opened != handle) {
    dup2(opened, handle);
    ::close(opened);
  }
}

int descriptorOf(Stream stream) { return stream == Stream::Output ? STDOUT_FILENO : STDERR_FILENO; }

// Writes all bytes, going on after partial writes and interruptions; a line that cannot be
// written is lost, never a reason to stop.
void writeAll(int handle, const char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t written = ::write(handle, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

// A person at the terminal can answer: standard input and standard error are a terminal, and
// this program is not a background job of it (which reading would stop).
bool personAtTerminal() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDERR_FILENO)) return false;
  const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
  return foreground == -1 || foreground == ::getpgrp();
}

// Standard error is read by a person: a terminal, and not muted.
bool personReadsErrors() { return !muted[1] && ::isatty(STDERR_FILENO); }

void writeAdvice(const char* advice) {
  if (advice != nullptr && personReadsErrors()) writeLine(Stream::Error, advice, std::strlen(advice));
}

// Enter alone ends the wait, whether the terminal hands over whole lines or single keys (where
// Enter is a carriage return); other keys and an end of input typed (Ctrl+D) do not. A terminal
// that has gone ends it.
void waitForEnter() {
  char key = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &key, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return;
    if (got == 1 && (key == '\n' || key == '\r')) return;
    if (got == 0) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      while (::poll(&input, 1, -1) < 0 && errno == EINTR) {
      }
      if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return;
    }
  }
}

}  // namespace

void handleBreakOffSignals() {
  handle(SIGINT, noteBreak);
  handle(SIGQUIT, noteBreak);
  handle(SIGHUP, endAtOnce);
  handle(SIGTERM, endAtOnce);
}

void prepareProcess(const EndTexts& texts) {
  endTexts = texts;
  // The handlers first, and only then the signals let through: a break that came with the
  // program's start (one that waited, blocked, for it) is a break like any other.
  handleBreakOffSignals();
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  sigset_t ours;
  sigemptyset(&ours);
  for (int signalNumber : {SIGINT, SIGQUIT, SIGHUP, SIGTERM}) sigaddset(&ours, signalNumber);
  sigprocmask(SIG_UNBLOCK, &ours, nullptr);
  for (int handle : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) keepStandardHandleOpen(handle);
}

bool breakPending() { return breakArrived != 0; }

void posix::forwardSignalsTo(int child) {
  childEndAsked = 0;
  workingChild = child;
}

bool posix::childEndWasAsked() { return childEndAsked != 0; }

void posix::beginWaitingCall() {
  waitingCall = 1;
  if (breakArrived) exitAtOnce(BreakStatus);
}

void posix::endWaitingCall() { waitingCall = 0; }

Error identifyStream(Stream stream, FileIdentity& identity) {
  struct stat status {};
  if (::fstat(descriptorOf(stream), &status) != 0) return posix::lastError();
  identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
              S_ISREG(status.st_mode), S_ISCHR(status.st_mode)};
  return {};
}

void muteStream(Stream stream) { muted[stream == Stream::Output ? 0 : 1] = true; }

void writeLine(Stream stream, const char* text, std::size_t length) {
  if (muted[stream == Stream::Output ? 0 : 1]) return;
  // One write for the whole line where it fits, so that lines never interleave with others.
  char line[512];
  if (length < sizeof line) {
    std::memcpy(line, text, length);
    line[length] = '\n';
    writeAll(descriptorOf(stream), line, length + 1);
  } else {
    writeAll(descriptorOf(stream), text, length);
    writeAll(descriptorOf(stream), "\n", 1);
  }
}

Error writeAnswerLine(const char* text, std::size_t length) {
  const char* bytes = text;
  std::size_t left = length;
  bool lineEnded = false;
  while (left > 0 || !lineEnded) {
    if (left == 0) {
      bytes = "\n";
      left = 1;
      lineEnded = true;
    }
    const ssize_t written = ::write(STDOUT_FILENO, bytes, left);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return posix::lastError();
    if (written == 0) return {InputOutputError, 0};
    bytes += written;
    left -= static_cast<std::size_t>(written);
  }
  return {};
}

Error closeAnswer() {
  if (::close(STDOUT_FILENO) != 0 && errno != EINTR) return posix::lastError();
  return {};
}

bool userReadsGerman() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value[0] == 'd' && value[1] == 'e';
  }
  return false;
}

// The console line before the report names the folder already.
void nameFolderOfRun(const char*) {}

void endRun(int status) {
  unlockDirectory();
  std::exit(status);
}

void writeForPerson(const char* line) { writeAdvice(line); }

void endWithReport(const char* firstLine, const char* secondLine, int status, const char* advice) {
  const Stream stream = muted[1] ? Stream::Output : Stream::Error;
  writeLine(stream, firstLine, std::strlen(firstLine));
  writeLine(stream, secondLine, std::strlen(secondLine));
  writeAdvice(advice);
  // The folder is free while the report waits for its reader.
  unlockDirectory();
  if (personAtTerminal()) {
    reportStatus = status;
    reportWaiting = 1;
    if (!breakPending()) {
      writeLine(Stream::Error, endTexts.waitPrompt, std::strlen(endTexts.waitPrompt));
      waitForEnter();
    }
  }
  std::exit(status);
}

bool askAfterReport(const char* firstLine, const char* secondLine, int status, const Question& question,
                    const char* advice) {
  if (muted[1] || !personAtTerminal() || breakPending()) endWithReport(firstLine, secondLine, status, advice);
  writeLine(Stream::Error, firstLine, std::strlen(firstLine));
  writeLine(Stream::Error, secondLine, std::strlen(secondLine));
  unlockDirectory();
  reportStatus = status;
  reportWaiting = 1;
  // A break while the report was written, after the look above, asks nothing either.
  if (breakPending()) std::exit(status);
  // Keys typed while the run went on answer no question.
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  writeAll(STDERR_FILENO, question.consoleLine, std::strlen(question.consoleLine));
  writeAll(STDERR_FILENO, " ", 1);
  const bool yes = posix::readAnswer(STDIN_FILENO);
  reportWaiting = 0;
  if (!yes) std::exit(status);
  return true;
}

void endWithRefusal(const char* firstLine, const char* secondLine, int status, const char* advice) {
  writeLine(Stream::Error, firstLine, std::strlen(firstLine));
  writeLine(Stream::Error, secondLine, std::strlen(secondLine));
  writeAdvice(advice);
  std::exit(status);
}

}  // namespace velt::os
