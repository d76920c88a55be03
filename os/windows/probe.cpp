// What a check of a conversion looks at on Windows: kinds of names and the space of the volume.
#include <windows.h>

#include "os/os.h"
#include "os/windows/host.h"

namespace velt::os {

using windows::lastError;
using windows::wide;

// Windows sets no limit on the size of a file.
bool fileSizeLimit(std::uint64_t&) { return false; }

// Wine shows Linux links as plain files, and the check of a Windows link is the open's.
void linkTarget(const char*, char* target, std::size_t room) {
  if (room > 0) target[0] = '\0';
}

Error kindOfName(const char* name, FileKind& kind) {
  const DWORD attributes = GetFileAttributesW(wide(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const Error error = lastError();
    if (error.number != NoSuchFile) return error;
    kind = FileKind::Missing;
    return {};
  }
  kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Regular;
  return {};
}

// Windows has no device that takes nothing as a full disk.
Error leadsToFullDevice(const char*, bool& full) {
  full = false;
  return {};
}

Error freeSpace(Space& space) {
  ULARGE_INTEGER available{}, total{}, free{};
  if (!GetDiskFreeSpaceExW(L".", &available, &total, &free)) return lastError();
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  // The volume of the working directory, for its cluster size.
  if (!GetDiskFreeSpaceW(nullptr, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) return lastError();
  space.blockBytes = static_cast<std::uint64_t>(sectorsPerCluster) * bytesPerSector;
  if (space.blockBytes == 0) space.blockBytes = 4096;
  space.freeBlocks = available.QuadPart / space.blockBytes;
  return {};
}

Error storedSize(const char* name, Stored& stored) {
  const HANDLE handle = CreateFileW(wide(name).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastError();
  BY_HANDLE_FILE_INFORMATION information{};
  const BOOL known = GetFileInformationByHandle(handle, &information);
  const Error error = known ? Error{} : lastError();
  CloseHandle(handle);
  if (error) return error;
  // The size in bytes; the caller counts it in whole clusters.
  stored.bytes = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
  stored.soleName = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && information.nNumberOfLinks == 1;
  return {};
}

}  // namespace velt::os
