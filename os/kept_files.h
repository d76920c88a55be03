// The part of the seam to the operating system (os/os.h) for the files a run moves aside instead
// of writing over them: the state of a name, the folder of one run that keeps them, the move
// into it by a rename, and names in the letter case the folder holds them in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "os/os.h"

namespace velt::os {

// The name of the entry a name in the working directory leads to, in the letter case the
// directory holds it in: on Windows, whose names ignore case, "veltdata.dat" for VELTDATA.DAT;
// elsewhere, and where there is no such entry, the name as it is (room bytes, NUL-terminated).
void nameAsFound(const char* name, char* found, std::size_t room);

// The files a run moves aside instead of writing over them.
//
// What a name holds at one moment, the name itself (a link at it not followed), relative to the
// working directory (a name in the program's own folder through that folder's handle): nothing,
// or an entry with its identity and stamp.
struct NameState {
  bool present = false;
  FileIdentity identity;
  FileStamp stamp;
};
Error stateOfName(const char* name, NameState& state);
// The same entry, unchanged since: a name that is missing both times is the same too.
inline bool sameState(const NameState& a, const NameState& b) {
  if (a.present != b.present) return false;
  return !a.present || (sameFile(a.identity, b.identity) && sameStamp(a.stamp, b.stamp));
}
// A moment of the local time, to the second.
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
LocalTime localTimeNow();
// The folder of one run that keeps the files moved aside: PREFIX followed by the local time as
// JJJJ-MM-TT-hhmmss (`at`), made inside `parent` ("." the working directory, or the program's
// own folder there) under the first name that does not exist yet (the plain one, then -2, -3,
// ...), never over an existing name and entered without following a link. Mode 0700 where
// `parent` is shared, else the mode of `parent` itself (Windows: inherited rights). Its name,
// relative to the working directory, goes to `path`.
struct KeepFolder {
  std::intptr_t value = -1;
  char name[64] = {};
  char path[128] = {};
};
Error makeKeepFolder(const char* parent, const char* prefix, const LocalTime& at, KeepFolder& folder);
// Moves the file of a name (relative to the working directory) into the folder by a rename, under
// the last part of its name: its bytes, mode and times stay as they are. The entry moved must be
// the one `expected` describes: where another took its place at the last moment, it is put back
// and `moved` is false, with no failure.
Error moveIntoKeepFolder(const char* name, const NameState& expected, const KeepFolder& folder, bool& moved);
void closeKeepFolder(KeepFolder& folder);

}  // namespace velt::os
