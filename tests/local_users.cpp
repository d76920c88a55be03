/*
 * Gives a test real accounts by running the system's account tools as root, then looks each new
 * name up to learn its id. A name is recorded between the two, so the destructor deletes the
 * account even where the lookup throws.
 */
#include "local_users.h"

#include <cstdlib>
#include <stdexcept>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "owner_lookup.h"

namespace local_users {

namespace {

bool quietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

std::string whyUnavailable() {
  if (geteuid() != 0) return "making users and groups needs root";
  if (access("/usr/sbin/useradd", X_OK) != 0 || access("/usr/sbin/groupadd", X_OK) != 0)
    return "useradd and groupadd are missing";
  return owner_lookup::whyOwnersCannotBeLookedUp();
}

Users::~Users() {
  // Users go first: groupdel refuses a group that is still a user's primary group.
  for (const std::string& user : users_) quietly("/usr/sbin/userdel " + user);
  for (const std::string& group : groups_) quietly("/usr/sbin/groupdel " + group);
}

std::string Users::unique(const std::string& tag) const {
  // The pid part keeps parallel test processes apart, the count two calls with one tag: process
  // 1234567 with two names made turns tag "a" into "vta345672".
  return "vt" + tag + std::to_string(getpid() % 100000) + std::to_string(users_.size() + groups_.size());
}

gid_t Users::addGroup(const std::string& tag) {
  const std::string name = unique(tag);
  if (!quietly("/usr/sbin/groupadd " + name)) throw std::runtime_error("groupadd " + name);
  groups_.push_back(name);
  const group* entry = getgrnam(name.c_str());
  if (entry == nullptr) throw std::runtime_error("no group " + name);
  return entry->gr_gid;
}

uid_t Users::addUser(const std::string& tag, gid_t primary, const std::vector<gid_t>& supplementary) {
  const std::string name = unique(tag);
  // -N keeps useradd from making a group of the user's own, which groups_ would not know of.
  std::string command = "/usr/sbin/useradd -M -N -d /nonexistent -s /usr/sbin/nologin -g " + std::to_string(primary);
  if (!supplementary.empty()) {
    command += " -G ";
    for (std::size_t i = 0; i < supplementary.size(); ++i) command += (i > 0 ? "," : "") + std::to_string(supplementary[i]);
  }
  if (!quietly(command + " " + name)) throw std::runtime_error("useradd " + name);
  users_.push_back(name);
  const passwd* entry = getpwnam(name.c_str());
  if (entry == nullptr) throw std::runtime_error("no user " + name);
  return entry->pw_uid;
}

}  // namespace local_users
