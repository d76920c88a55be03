#include "held_run.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace held_run {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t PipeSize = 4096;

std::string linkOf(const std::string& path) {
  char target[256];
  const ssize_t length = readlink(path.c_str(), target, sizeof target);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "";
}

// True once the process sleeps in a write to the pipe (whatever its handle number there). Under an
// emulator the call's number is the host's, unknown here: a call that sleeps on the pipe is taken.
bool blockedWritingItself(pid_t pid, const std::string& pipe) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string number, handle;
  in >> number >> handle;
  if (number == "running" || (number != std::to_string(SYS_write) && !program::emulated()) || handle.empty())
    return false;
  return linkOf("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(std::stoul(handle, nullptr, 16))) == pipe;
}

// The process or a child of it that writes for it (the administrator's run in another user's
// folder is done by a child).
bool blockedWriting(pid_t pid, const std::string& pipe) {
  if (blockedWritingItself(pid, pipe)) return true;
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  for (pid_t child = 0; children >> child;)
    if (blockedWritingItself(child, pipe)) return true;
  return false;
}

Released finish(Held& held, bool endFirst) {
  Released released;
  if (endFirst) released.outcome = program::finish(held.child);
  released.out = readAll(held.reader);
  close(held.reader);
  if (!endFirst) released.outcome = program::finish(held.child);
  EXPECT_EQ(released.out.find_first_not_of('#'), released.out.size() > held.fillerSize ? held.fillerSize : std::string::npos);
  released.out.erase(0, held.fillerSize);
  return released;
}

}  // namespace

Held holdAt(const std::filesystem::path& directory, std::size_t bytesBefore, program::Options options) {
  int ends[2];
  EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
  EXPECT_EQ(fcntl(ends[1], F_SETPIPE_SZ, PipeSize), static_cast<int>(PipeSize));
  const std::string filler(PipeSize - bytesBefore, '#');
  EXPECT_EQ(write(ends[1], filler.data(), filler.size()), static_cast<ssize_t>(filler.size()));
  const std::string pipe = linkOf("/proc/self/fd/" + std::to_string(ends[1]));
  options.standardOutput = ends[1];
  Held held{program::start(directory, options), ends[0], filler.size()};
  close(ends[1]);
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!blockedWriting(held.child.pid, pipe) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(100us);
  EXPECT_TRUE(blockedWriting(held.child.pid, pipe)) << "the program never waited after byte " << bytesBefore;
  return held;
}

Released release(Held& held) { return finish(held, false); }

Released releaseAfterEnd(Held& held) { return finish(held, true); }

std::string readAll(int handle) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(handle, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

}  // namespace held_run
