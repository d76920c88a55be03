// The working directory on Windows: the run lock (a file opened without sharing, deleted when
// it is closed), flushing, and names in any case.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "os/os.h"
#include "os/windows/host.h"

namespace velt::os {

using windows::lastError;
using windows::wide;

namespace {

HANDLE heldLock = INVALID_HANDLE_VALUE;

}  // namespace

Error lockDirectory() {
  // A file in the folder, opened without sharing: a second open fails while a run holds it, and
  // the system deletes it when its handle closes, however the process ends. (A named mutex could
  // be taken first by any user.) A link or a directory at the name is not opened.
  const std::wstring name = wide(LockFileName);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0)
    return {HeldByAnotherRun, 0, Detail::NotRegularFile};
  const HANDLE lock = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (lock == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_SHARING_VIOLATION) return {HeldByAnotherRun, 0};
    // A file that exists and may not be opened is another user's; where none can be created
    // (no right to write the folder, a write-protected medium) the run goes on without the lock.
    if (GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return {HeldByAnotherRun, 0, Detail::OtherUsersFile};
    return {};
  }
  unlockDirectory();
  heldLock = lock;
  return {};
}

// The owner of a file another program holds open is not asked: the report says "another user".
void refusedLockFileOwner(char* text, std::size_t room) {
  if (room > 0) text[0] = '\0';
}

void currentFolderPath(char* text, std::size_t room) {
  if (room == 0) return;
  std::snprintf(text, room, ".");
  wchar_t path[32768];
  const DWORD length = GetCurrentDirectoryW(sizeof path / sizeof path[0], path);
  if (length == 0 || length >= sizeof path / sizeof path[0]) return;
  // The prefix of a long path is the system's, not a name the user gave.
  const wchar_t* shown = std::wcsncmp(path, L"\\\\?\\", 4) == 0 ? path + 4 : path;
  const int written = WideCharToMultiByte(CP_UTF8, 0, shown, -1, text, static_cast<int>(room), nullptr, nullptr);
  // Too long for the room: as much as fits, cut before a character.
  if (written == 0) {
    const int needed = WideCharToMultiByte(CP_UTF8, 0, shown, -1, nullptr, 0, nullptr, nullptr);
    std::string whole(static_cast<std::size_t>(needed > 0 ? needed : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, shown, -1, whole.data(), needed, nullptr, nullptr);
    std::size_t cut = room - 1;
    while (cut > 0 && (static_cast<unsigned char>(whole[cut]) & 0xC0) == 0x80) --cut;
    std::memcpy(text, whole.data(), cut);
    text[cut] = '\0';
  }
}

void unlockDirectory() {
  if (heldLock == INVALID_HANDLE_VALUE) return;
  CloseHandle(heldLock);
  heldLock = INVALID_HANDLE_VALUE;
}

// The rule for shared folders rests on POSIX rights and links; Windows keeps its own.
void judgeWorkingDirectory() {}
bool workingDirectoryShared() { return false; }

// Windows has no identity to take on: a program runs with the rights of whoever started it.
Error runAsDirectoryOwner(int (*)(const void*), const void*, int&, bool& ran) {
  ran = false;
  return {};
}

Error flushDirectory(const char*) {
  // Nothing to do here: Windows has no call that brings a directory's entries to the disk for a
  // program without administrator rights, and NTFS commits them with its journal, which the
  // flush of each new file has written.
  return {};
}

// The exact name is every case variant here.
void visitNamesIgnoringCase(const char* const*, std::size_t, void (*)(const char*, void*), void*) {}

NameMatch findIgnoringCase(const char*, char*, std::size_t) {
  // The file systems of Windows ignore letter case already: a name that differs in case only has
  // been found by the open itself.
  return NameMatch::None;
}

}  // namespace velt::os
