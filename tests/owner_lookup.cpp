/*
 * Probes with the unprivileged test user's id; a lookup error other than an unreachable database
 * also gives "", so the tests still run.
 */
#include "owner_lookup.h"

#include "os/posix/user_database.h"
#include "program.h"

namespace owner_lookup {

std::string whyOwnersCannotBeLookedUp() {
  velt::os::posix::Owner owner;
  const velt::os::Error error = velt::os::posix::lookUpOwner(program::unprivilegedUid(), owner);
  if (error.detail == velt::os::Detail::UserDatabaseUnreachable)
    return "the user database cannot be asked whole here (a source that nsswitch.conf names is missing)";
  return "";
}

}  // namespace owner_lookup
