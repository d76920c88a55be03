// The look at an old name, the same on every platform but for what the platform's open refuses
// (os/posix/old_names.cpp, os/windows/old_names.cpp).
#include <cstring>

#include "os/os.h"

namespace velt::os {

namespace {

void copyInto(char (&to)[sizeof OldNameLook::name], const char* from) {
  std::size_t length = 0;
  while (length < sizeof to - 1 && from[length] != '\0') ++length;
  std::memcpy(to, from, length);
  to[length] = '\0';
}

}  // namespace

Error lookAtOldName(const char* name, OldNameLook& look) {
  look = OldNameLook{};
  copyInto(look.name, name);
  if (const Error error = kindOfName(name, look.kind)) return error;
  if (look.kind == FileKind::Missing) {
    // An archive copied from a system that ignores letter case may hold its names in another case.
    char variant[sizeof look.name];
    if (findIgnoringCase(name, variant, sizeof variant) != NameMatch::One) return {};
    copyInto(look.name, variant);
    if (const Error error = kindOfName(look.name, look.kind)) return error;
  }
  look.refusedByOpen = openRefusesOldFile(look.kind);
  return {};
}

}  // namespace velt::os
