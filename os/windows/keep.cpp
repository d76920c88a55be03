// The folder that keeps the files a run moves aside, on Windows: made beside them, opened as
// itself (a link or a junction at its name is not followed), and filled by renames of the very
// file that was looked at, through its handle, so that a moved file keeps its bytes, attributes
// and times.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "os/kept_files.h"
#include "os/os.h"
#include "os/windows/host.h"

namespace velt::os {

namespace {

constexpr DWORD AnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD AsItself = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// The name's entry, not what a link at it leads to; INVALID_HANDLE_VALUE where it cannot be opened.
HANDLE openEntry(const char* name, DWORD access) {
  return CreateFileW(windows::wide(name).c_str(), access, AnySharing, nullptr, OPEN_EXISTING, AsItself, nullptr);
}

Error stateOfHandle(HANDLE handle, NameState& state) {
  state = {};
  if (const Error error = windows::identityOf(handle, state.identity)) return error;
  FILE_STANDARD_INFO standard{};
  FILE_BASIC_INFO basic{};
  if (!GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
    return windows::lastError();
  state.present = true;
  state.stamp = {standard.EndOfFile.QuadPart, basic.LastWriteTime.QuadPart, basic.ChangeTime.QuadPart,
                 state.identity.onDisk};
  return {};
}

const char* lastPart(const char* name) {
  const char* part = name;
  for (const char* at = name; *at != '\0'; ++at)
    if (*at == '\\' || *at == '/') part = at + 1;
  return part;
}

std::wstring fullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  full.resize(length < needed ? length : 0);
  return full.empty() ? path : full;
}

// Gives the file of the handle the new name, never over an existing one.
Error renameHandle(HANDLE handle, const std::wstring& target) {
  const std::wstring full = fullPath(target);
  std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + full.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(full.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, full.data(), full.size() * sizeof(wchar_t));
  if (!SetFileInformationByHandle(handle, FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
    return windows::lastError();
  return {};
}

bool sameMovedFile(const NameState& now, const NameState& expected) {
  return now.present && sameFile(now.identity, expected.identity) && now.stamp.size == expected.stamp.size &&
         now.stamp.modified == expected.stamp.modified;
}

}  // namespace

Error stateOfName(const char* name, NameState& state) {
  state = {};
  const HANDLE handle = openEntry(name, FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) {
    const Error error = windows::lastError();
    return error.number == NoSuchFile ? Error{} : error;
  }
  const Error error = stateOfHandle(handle, state);
  CloseHandle(handle);
  return error;
}

void nameAsFound(const char* name, char* found, std::size_t room) {
  if (room == 0) return;
  std::snprintf(found, room, "%s", name);
  // A pattern would find another name.
  if (std::strpbrk(name, "*?") != nullptr) return;
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW(windows::wide(name).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  FindClose(search);
  char leaf[MAX_PATH * 3];
  if (WideCharToMultiByte(CP_UTF8, 0, entry.cFileName, -1, leaf, sizeof leaf, nullptr, nullptr) == 0) return;
  // The folders before the name stay as they were given.
  const std::size_t folders = static_cast<std::size_t>(lastPart(name) - name);
  if (folders + std::strlen(leaf) + 1 > room) return;
  std::snprintf(found + folders, room - folders, "%s", leaf);
}

LocalTime localTimeNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

// The folder inherits the rights of the one it is made in: Windows keeps no mode to narrow.
Error makeKeepFolder(const char* parent, const char* prefix, const LocalTime& at, KeepFolder& folder) {
  folder = {};
  char base[sizeof folder.name - 8];
  std::snprintf(base, sizeof base, "%s%04d-%02d-%02d-%02d%02d%02d", prefix, at.year, at.month, at.day, at.hour,
                at.minute, at.second);
  for (int suffix = 1;; ++suffix) {
    if (suffix == 1) {
      std::snprintf(folder.name, sizeof folder.name, "%s", base);
    } else {
      std::snprintf(folder.name, sizeof folder.name, "%s-%d", base, suffix);
    }
    if (std::strcmp(parent, ".") == 0) {
      std::snprintf(folder.path, sizeof folder.path, "%s", folder.name);
    } else {
      std::snprintf(folder.path, sizeof folder.path, "%s\\%s", parent, folder.name);
    }
    if (CreateDirectoryW(windows::wide(folder.path).c_str(), nullptr)) break;
    if (GetLastError() == ERROR_ALREADY_EXISTS && suffix < 1000) continue;
    return windows::lastError();
  }
  // Held open, so that the folder can be neither renamed nor removed while the run fills it:
  // without sharing the right to delete, and with a right that takes part in sharing (the
  // attributes alone do not).
  const HANDLE handle = CreateFileW(windows::wide(folder.path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, AsItself, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return windows::lastError();
  if (windows::isLink(handle)) {
    CloseHandle(handle);
    return {SymbolicLink, 0};
  }
  folder.value = reinterpret_cast<std::intptr_t>(handle);
  return {};
}

Error moveIntoKeepFolder(const char* name, const NameState& expected, const KeepFolder& folder, bool& moved) {
  moved = false;
  const HANDLE handle = openEntry(name, DELETE | FILE_READ_ATTRIBUTES);
  if (handle == INVALID_HANDLE_VALUE) {
    const Error error = windows::lastError();
    return error.number == NoSuchFile ? Error{} : error;
  }
  NameState now;
  Error error = stateOfHandle(handle, now);
  // The file that was looked at is the one the handle holds: it alone is moved.
  if (!error && sameMovedFile(now, expected)) {
    error = renameHandle(handle, windows::wide(folder.path) + L"\\" + windows::wide(lastPart(name)));
    moved = !error;
  }
  CloseHandle(handle);
  return error;
}

void closeKeepFolder(KeepFolder& folder) {
  if (folder.value != -1) CloseHandle(reinterpret_cast<HANDLE>(folder.value));
  folder.value = -1;
}

}  // namespace velt::os
