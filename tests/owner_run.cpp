/*
 * Builds an archive that its folder's owner can read only through a group, and watches a run's
 * processes through /proc. A pid that workingChildOf finds can go to statusLine, hasEnded or
 * endsWithin, which polls hasEnded. Nothing here reaps a process, so a zombie counts as ended.
 */
#include "owner_run.h"

#include <cstdio>
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "expected.h"

namespace owner_run {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

OwnersFolder::OwnersFolder(const sample::Sizes& sizes) {
  fs::create_directory(archive);
  sample::writeOldFiles(archive, sizes);
  for (const auto& entry : fs::directory_iterator(archive)) {
    EXPECT_EQ(chown(entry.path().c_str(), keeper, archivists), 0);
    // The owner is not the files' user but is in archivists, so 0640 lets her read them and not
    // write them.
    EXPECT_EQ(chmod(entry.path().c_str(), 0640), 0);
  }
  EXPECT_EQ(chown(archive.c_str(), owner, ownGroup), 0);
  EXPECT_EQ(chmod(archive.c_str(), 0700), 0);
}

void OwnersFolder::removeNewFiles() const {
  for (const auto& file : expected::NewFiles) fs::remove(archive / file.name);
}

pid_t workingChildOf(pid_t parent) {
  for (int tries = 0; tries < 200; ++tries) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      // The command name may itself hold spaces or parentheses, so the fields are counted from the
      // last ')'.
      const auto end = line.rfind(')');
      if (end == std::string::npos) continue;
      char state = 0;
      int ppid = 0;
      if (std::sscanf(line.c_str() + end + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
        return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
    }
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

std::string statusLine(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // The tab that the kernel writes after the colon stays in the result.
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

bool hasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const auto end = line.rfind(')');
  return end == std::string::npos || line.size() < end + 3 || line[end + 2] == 'Z' || line[end + 2] == 'X';
}

bool endsWithin(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!hasEnded(pid) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  // Asked once more, so that an end during the last sleep still counts.
  return hasEnded(pid);
}

}  // namespace owner_run
