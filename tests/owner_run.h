// What the tests of the administrator's run for a folder's owner share: the owner's folder, and
// the child that does her work as the kernel shows it in /proc.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include <sys/types.h>

#include "local_users.h"
#include "program.h"

namespace owner_run {

// A folder of its owner's, whose archive a keeper lets her read through a group.
struct OwnersFolder {
  local_users::Users users;
  gid_t ownGroup = users.addGroup("own");
  gid_t archivists = users.addGroup("arch");
  uid_t owner = users.addUser("owner", ownGroup, {archivists});
  uid_t keeper = users.addUser("keeper", archivists);
  program::TempDir parent;
  std::filesystem::path archive = parent / "archive";

  explicit OwnersFolder(const sample::Sizes& sizes);
  void removeNewFiles() const;
};

// The process that does the owner's work, as the process the program was started as waits for
// it; -1 where none appears within two seconds.
pid_t workingChildOf(pid_t parent);

// What follows "key:" in the process's status lines, such as "Uid" or "CapEff".
std::string statusLine(pid_t pid, const std::string& key);

// Whether a process has ended: no longer there, or dead and waiting to be reaped.
bool hasEnded(pid_t pid);

// Waits up to `limit` for the process's end; true where it ended.
bool endsWithin(pid_t pid, std::chrono::milliseconds limit);

}  // namespace owner_run
