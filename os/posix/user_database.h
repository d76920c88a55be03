// The owner of a folder as the user database tells it (os/posix/user_database.cpp), asked
// before the child that works as the owner is made: the user and every group a login gives.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include "os/os.h"

namespace velt::os::posix {

struct Owner {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
  // The supplementary groups a login gives, the primary one among them.
  std::vector<gid_t> groups;
};

// 13 with the detail UnknownOwner where the database says there is no such user; 5 with
// UserDatabaseUnreachable where it cannot be asked whole: a lookup that fails otherwise, or a
// source that nsswitch.conf names for users or groups that cannot be asked (its module missing,
// its file unreadable), so that the owner may have groups it does not tell.
Error lookUpOwner(uid_t uid, Owner& owner);

}  // namespace velt::os::posix
