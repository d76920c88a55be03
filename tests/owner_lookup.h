// Whether the tests of root's work for a folder's owner can run on this host.
#pragma once

#include <string>

namespace owner_lookup {

// Why root's work as a folder's owner cannot be run here, or "": the program asks the user
// database whole, and refuses every owner with 5 where a source that nsswitch.conf names for
// users or groups cannot be asked (a system root made for another processor, as under an
// emulator, lacks some lookup modules). Asked through the program's own look, in this process.
std::string whyOwnersCannotBeLookedUp();

}  // namespace owner_lookup
