// The working directory on Windows: entering it, the run lock (a named mutex that exists while a
// run holds the directory, so that no lock file is ever created), flushing, and names in any
// case.
#include <windows.h>

#include <cwchar>

#include "os/os.h"
#include "os/windows/host.h"

namespace velt::os {

using windows::lastError;
using windows::wide;

namespace {

// The mutex of this folder's run lock, or none.
HANDLE runLock = nullptr;

}  // namespace

Error lockDirectory() {
  const HANDLE directory = CreateFileW(L".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return {};
  FileIdentity identity;
  const Error unidentified = windows::identityOf(directory, identity);
  CloseHandle(directory);
  if (unidentified) return {};
  // The same directory reached by another path or drive letter has the same name here. Global:
  // runs of other users and sessions see it too.
  wchar_t name[64];
  std::swprintf(name, sizeof name / sizeof name[0], L"Global\\veltconv-%08llx-%016llx",
                static_cast<unsigned long long>(identity.volume), static_cast<unsigned long long>(identity.index));
  // Kept open until the folder's run ends (or the process); the mutex is gone with the last run
  // that holds it.
  const HANDLE lock = CreateMutexW(nullptr, FALSE, name);
  // Access denied: another user's run created it.
  if (lock == nullptr) return GetLastError() == ERROR_ACCESS_DENIED ? Error{HeldByAnotherRun, 0} : Error{};
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(lock);
    return {HeldByAnotherRun, 0};
  }
  runLock = lock;
  return {};
}

void unlockDirectory() {
  if (runLock == nullptr) return;
  CloseHandle(runLock);
  runLock = nullptr;
}

// Windows has no identity to take on: a program runs with the rights of whoever started it.
Error takeOnDirectoryOwner() { return {}; }

Error returnToOwnIdentity() { return {}; }

Error flushDirectory(const char*) {
  // Nothing to do here: Windows has no call that brings a directory's entries to the disk for a
  // program without administrator rights, and NTFS commits them with its journal, which the
  // flush of each new file has written.
  return {};
}

// The exact name is every case variant here.
void visitNamesIgnoringCase(const char*, void (*)(const char*, void*), void*) {}

NameMatch findIgnoringCase(const char*, char*, std::size_t) {
  // The file systems of Windows ignore letter case already: a name that differs in case only has
  // been found by the open itself.
  return NameMatch::None;
}

}  // namespace velt::os
