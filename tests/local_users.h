// Real users and groups of this host's user database for a test, made as root with groupadd and
// useradd and removed again when the test ends, so that the host is left as it was found.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace local_users {

// Why users cannot be made here (not root, no useradd); empty where they can.
std::string whyUnavailable();

class Users {
 public:
  Users() = default;
  ~Users();
  Users(const Users&) = delete;
  Users& operator=(const Users&) = delete;
  // A new group, and a new user with this primary group and these supplementary ones.
  gid_t addGroup(const std::string& tag);
  uid_t addUser(const std::string& tag, gid_t primary, const std::vector<gid_t>& supplementary = {});

 private:
  std::string unique(const std::string& tag) const;
  std::vector<std::string> users_;
  std::vector<std::string> groups_;
};

}  // namespace local_users
