// The one decision on what is done with a new name, the same on every platform: each platform
// gathers the facts of what the name leads to, by the name or through the handle its open gave,
// and carries the plan out. A fact that a platform does not have stays false there (no devices
// that reach nobody and no shared folders on Windows, no read-only attribute on a POSIX host).
#pragma once

#include "os/os.h"

namespace velt::os {

struct NewNameFacts {
  // Something is at the name, a symbolic link that leads nowhere too.
  bool exists = false;
  // The entry at the name is a symbolic link (or, on Windows, a junction).
  bool link = false;
  // The rest is what the name leads to: the entry, or what a link at it leads to (where that is
  // found). identity.onDisk: a regular file on a disk.
  FileIdentity identity{};
  bool directory = false;
  // The null or the full device, known by its numbers, whatever name leads to it: writing it
  // reaches nobody.
  bool harmlessDevice = false;
  // Any other device, a terminal above all: it may belong to someone else.
  bool otherDevice = false;
  // The name lies in a folder that others may write.
  bool shared = false;
  // Who else reaches the content of a regular file: through another name of it, as its owner, or
  // by read access that a file made from the same old file would not grant.
  bool otherNames = false;
  bool otherOwner = false;
  bool widerReadAccess = false;
  // What the host will refuse, where it was asked (a plan made by the name; an open has asked
  // it itself): writing the file at the name, and creating a file in its folder, for a name that
  // is missing or a file that is replaced.
  Error writeRefused{};
  Error createRefused{};
};

NewNamePlan decideNewName(const NewNameFacts& facts);

}  // namespace velt::os
