// The archive folders of the command line on Windows: each is resolved to its full path when it
// is checked, while the working directory is still the one the program was started in, and a
// handle to it is kept open, so that it can be neither renamed nor removed meanwhile.
#include <windows.h>

#include <string>
#include <vector>

#include "os/os.h"
#include "os/windows/host.h"

namespace velt::os {

namespace {

std::vector<std::wstring> folderPaths;

std::wstring fullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

std::wstring currentDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
}

// Whether the folder can be entered, tried by entering it and going back at once: the right to
// traverse it is checked by nothing else.
Error tryEntering(const std::wstring& full) {
  const std::wstring start = currentDirectory();
  if (start.empty()) return {};
  if (!SetCurrentDirectoryW(full.c_str())) return windows::lastError();
  SetCurrentDirectoryW(start.c_str());
  return {};
}

}  // namespace

// The folder inherits the rights of the one it is made in: Windows keeps no mode to narrow.
Error openSubfolder(const char* name, const File*, std::size_t, FileIdentity& identity, bool& created) {
  const std::wstring wideName = windows::wide(name);
  created = CreateDirectoryW(wideName.c_str(), nullptr) != 0;
  if (!created && GetLastError() != ERROR_ALREADY_EXISTS) return windows::lastError();
  // The name itself, a link or a junction at it not followed.
  const HANDLE handle = CreateFileW(wideName.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return windows::lastError();
  Error error;
  FILE_BASIC_INFO basic{};
  if (windows::isLink(handle)) {
    error = {SymbolicLink, 0};
  } else if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    error = windows::lastError();
  } else if ((basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    error = {NotADirectory, 0};
  } else {
    error = windows::identityOf(handle, identity);
  }
  CloseHandle(handle);
  return error;
}

// As flushDirectory(): NTFS commits the entries with its journal.
Error flushSubfolder(const char*) { return {}; }

Error openFolder(const char* path, Folder& folder) {
  const std::wstring full = fullPath(windows::wide(path));
  const HANDLE handle = CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return windows::lastError();
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    const Error error = windows::lastError();
    CloseHandle(handle);
    return error;
  }
  if ((basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    CloseHandle(handle);
    return {NotADirectory, 0};
  }
  // The directory's own identity; identityOf marks it as no file on a disk, which is right here.
  Error error = windows::identityOf(handle, folder.identity);
  if (!error) error = tryEntering(full);
  if (error) {
    CloseHandle(handle);
    return error;
  }
  folder.value = static_cast<std::intptr_t>(folderPaths.size());
  folderPaths.push_back(full);
  return {};
}

Error enterFolder(const Folder& folder) {
  const std::wstring& path = folderPaths.at(static_cast<std::size_t>(folder.value));
  if (SetCurrentDirectoryW(path.c_str())) return {};
  return windows::lastError();
}

// The handle that keeps the folder in place stays until the end: Windows sets no limit on a
// process's handles that a folder named many times could reach.
void closeFolder(Folder& folder) { folder.value = -1; }

void allowHeldFolders(std::size_t) {}

}  // namespace velt::os
